#pragma once
// Drop-down choices whose entries have a fixed key and an untranslated
// label: the control shows the labels translated (or, for units, as unit
// labels of a unit system) while the program and the project detail work
// with the untranslated label (dvChoice) or the key (dvChoiceAdv).
//
// Showing a detail never writes it: a detail that is empty, or holds a label
// or key that no entry has, shows no selection and stays as it is until the
// user chooses an entry (or the program calls SetDefault or
// SetStringSelectionFromUnlocalized). Details are not owned. GUI thread only.
#include <aquagui/aquagui_export.h>
#include <aquagui/controls/dv_detail_container.h>

#include <wx/choice.h>

#include <string>
#include <utility>
#include <vector>

class DetailData;
class wxMouseEvent;

/// A choice over (id, untranslated label) items, bound to a string detail
/// that holds the untranslated label of the selected entry. Choosing an
/// entry writes the label into the detail, marks the detail changed and
/// posts dvCHANGE_EVENT to the choice itself (own id, 0, empty text), which
/// reaches the panel as a command event.
class AQUAGUI_EXPORT dvChoice : public wxChoice, public DetailContainerWindow {
public:
    using Items = std::vector<std::pair<long, wxString>>;

    /// Shows the detail (TransferDetailToWindow) when there is one.
    dvChoice(const Items& items, DetailData* detail, wxWindow* parent, int id, const wxPoint& pos = wxDefaultPosition,
             const wxSize& size = wxDefaultSize, long style = 0, const wxValidator& validator = wxDefaultValidator,
             const wxString& name = wxChoiceNameStr);
    dvChoice(const Items& items, wxWindow* parent, int id, const wxPoint& pos = wxDefaultPosition,
             const wxSize& size = wxDefaultSize, long style = 0, const wxValidator& validator = wxDefaultValidator,
             const wxString& name = wxChoiceNameStr);
    ~dvChoice() override;

    /// The id of the selected entry; std::out_of_range when nothing is selected.
    long GetID() const;
    /// The selected item, or the first item when nothing is selected;
    /// std::out_of_range when there are no items.
    std::pair<long, wxString> GetSelectedData();
    /// The untranslated label of the selected entry; std::out_of_range when
    /// nothing is selected.
    wxString GetStringUnlocalized() const;
    /// Selects the first entry with that id, or clears the selection when
    /// none has it; a selection is written into the detail.
    void SetDefault(long id);
    /// Selects the first entry with that untranslated label (case-sensitive),
    /// else the first entry, and writes it into the detail;
    /// std::out_of_range when there are no items.
    void SetStringSelectionFromUnlocalized(const wxString& label);
    /// Replaces the items and the entries; the selection is not restored.
    void Set(const Items& items);
    const Items& GetItems() const { return m_items; }
    void Localize(const std::string& unitSystem);

    /// Selects the entry whose label the detail holds; an empty detail or a
    /// label no entry has shows no selection. Writes nothing.
    void TransferDetailToWindow() override;
    void UpdateUnit(const std::string& unitSystem) override;

    void EnableMouseWheelScrolling() { m_mouseWheelScrolling = true; }
    void DisableMouseWheelScrolling() { m_mouseWheelScrolling = false; }
    bool IsMouseWheelScrollingEnabled() const { return m_mouseWheelScrolling; }

protected:
    /// Refills the entries from the kept items (already replaced; the
    /// argument is not read): their translated labels, in order.
    virtual void DoSetItems(const Items& items);
    /// Re-labels the entries in place: the translated labels.
    virtual void DoLocalizeItems(const std::string& unitSystem);
    /// Entry n's item (id and untranslated label); null beyond the items.
    void* DoGetItemClientData(unsigned int n) const override;

    /// The detail's string value holds `label` afterwards; marked changed
    /// when it differed.
    void WriteSelectionToDetail();

    Items m_items;

private:
    void Init();
    void OnChoice(wxCommandEvent& event);
    void OnMouseWheel(wxMouseEvent& event);
    /// Index of the selected entry within the items, or -1.
    int SelectedIndex() const;

    bool m_mouseWheelScrolling = true;
    DetailData* m_detail = nullptr;
};

/// A dvChoice whose labels are ISO unit identifiers, shown as the labels of
/// a unit system (UnitSystemManager::GetUnit); entries show the translated
/// identifiers until the first Localize or Set.
class AQUAGUI_EXPORT dvUnitChoice : public dvChoice {
public:
    dvUnitChoice(wxWindow* parent, const Items& items, DetailData* detail, int id,
                 const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize, long style = 0,
                 const wxValidator& validator = wxDefaultValidator, const wxString& name = wxChoiceNameStr);
    dvUnitChoice(wxWindow* parent, int id, const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                 long style = 0, const wxValidator& validator = wxDefaultValidator,
                 const wxString& name = wxChoiceNameStr);

protected:
    /// The labels of the unit system "iso".
    void DoSetItems(const Items& items) override;
    void DoLocalizeItems(const std::string& unitSystem) override;
};

/// A dvChoice over the catalogue's offered resins of a module type, process,
/// resin type and kind whose maximum temperature is at least
/// `minTemperature`, by name; items are numbered 1, 2, 3 ... An empty
/// detail stays empty and shows no selection. A catalogue failure (no
/// database connection) passes out of the constructor, before any window is
/// made.
class AQUAGUI_EXPORT dvResinChoice : public dvChoice {
public:
    /// The detail is required (std::invalid_argument without one).
    dvResinChoice(const wxString& resinType, const wxString& resinKind, const wxString& moduleType,
                  const wxString& processId, double minTemperature, DetailData* detail, wxWindow* parent, int id,
                  const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize, long style = 0,
                  const wxValidator& validator = wxDefaultValidator, const wxString& name = wxChoiceNameStr);
};

/// A choice over (key, untranslated label) items bound to a string detail
/// that holds the key of the selected entry. Choosing writes the key; no
/// dvCHANGE_EVENT is posted.
class AQUAGUI_EXPORT dvChoiceAdv : public wxChoice {
public:
    struct Item {
        wxString id;
        wxString label;
    };

    /// Selects from the detail when there is one.
    dvChoiceAdv(const std::vector<Item>& items, wxWindow* parent, int id, DetailData* detail = nullptr,
                const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize, long style = 0,
                const wxValidator& validator = wxDefaultValidator, const wxString& name = wxChoiceNameStr);

    /// The key of the selected entry; std::out_of_range when nothing is selected.
    wxString GetID() const;
    /// Replaces the items, localises and selects from the detail.
    void Set(const std::vector<Item>& items);
    /// Selects the first entry with that key (case-sensitive), or clears the
    /// selection when none has it.
    void SetDefault(const std::string& id);
    /// Selects the entry at `index`; an index beyond the entries clears the
    /// selection.
    void SetDefault(long index);
    void Localize(const std::string& unitSystem);

private:
    void SelectFromDetail();
    void OnChoice(wxCommandEvent& event);

    std::vector<Item> m_items;
    DetailData* m_detail = nullptr;
};
