#pragma once
// Check boxes bound to boolean details and a date picker bound to a date
// detail. They write their detail the moment the user changes them and tell
// the panel with dvCHANGE_EVENT (own id, 0, empty text). Showing a detail
// (construction, TransferDetailToWindow) never writes it. Details are not
// owned. GUI thread only.
#include <aquagui/aquagui_export.h>
#include <aquagui/controls/dv_detail_container.h>
#include <aquagui/controls/dv_transfer_detail.h>

#include <aquadata/dbobjects.h>

#include <wx/checkbox.h>
#include <wx/datectrl.h>
#include <wx/dateevt.h>
#include <wx/font.h>

#include <string>
#include <vector>

class DetailData;

/// A check box with a translated label followed by a suffix (such as ":")
/// bound to a boolean detail. Without a detail it works as a plain check
/// box that still posts dvCHANGE_EVENT. A click writes the detail, marks it
/// changed and posts dvCHANGE_EVENT to the box itself once.
class AQUAGUI_EXPORT DvCheckBox : public wxCheckBox, public DetailContainerWindow {
public:
    DvCheckBox(wxWindow* parent, int id, const wxString& label, const wxPoint& pos = wxDefaultPosition,
               const wxSize& size = wxDefaultSize, long style = 0, const wxValidator& validator = wxDefaultValidator,
               const wxString& name = wxCheckBoxNameStr, DetailData* detail = nullptr,
               const wxString& suffix = wxString());
    ~DvCheckBox() override;

    /// Binds wxEVT_CHECKBOX on the box to the click handler; the
    /// constructor calls it once.
    virtual void BindCheckEvent();

    /// Label := translated label + suffix; the unit system is not used.
    void Localize(const std::string& unitSystem);
    /// The same, then the check from the detail.
    void Localize();
    /// The check from the detail's value (the toolkit's setter: a
    /// subclass's SetValue does not run).
    void TransferDetailToWindow() override;
    void UpdateUnit(const std::string& unitSystem) override;
    /// Writes `value` into the detail when there is one.
    void SetDetailValue(bool value) const;
    /// Replaces the detail; nothing is transferred.
    void SetValueDetail(DetailData* detail);
    void SetFontWeight(wxFontWeight weight);

protected:
    DetailData* GetValueDetail() const { return m_detail; }

private:
    void OnCheck(wxCommandEvent& event);

    wxString m_label;
    DetailData* m_detail;
    wxString m_suffix;
};

/// A check box that enables the windows added to it while it is checked.
class AQUAGUI_EXPORT DvEnablingGroup : public DvCheckBox {
public:
    DvEnablingGroup(wxWindow* parent, int id, const wxString& label, const wxPoint& pos = wxDefaultPosition,
                    const wxSize& size = wxDefaultSize, long style = 0,
                    const wxValidator& validator = wxDefaultValidator, const wxString& name = wxCheckBoxNameStr,
                    DetailData* detail = nullptr, const wxString& suffix = wxString());

    /// Enables the window when the box is checked, disables it otherwise,
    /// and keeps it (not owned).
    void Add(wxWindow* window);
    /// Enables or disables the group, writes the value into the detail and
    /// sets the check.
    void SetValue(bool value) override;

private:
    void OnGroupCheck(wxCommandEvent& event);

    std::vector<wxWindow*> m_group;
};

/// A check box shown, enabled and, when it is not changeable, forced to a
/// value by an option; Enable does nothing.
class AQUAGUI_EXPORT DvOptionCheckBox : public DvCheckBox {
public:
    struct Option {
        bool allowed = true;       ///< the box is shown
        bool changeable = true;    ///< the box is enabled
        bool defaultvalue = false; ///< the value forced when not changeable
    };

    /// Shows and enables the box by the option; the detail is not written
    /// here (see UpdateOption).
    DvOptionCheckBox(wxWindow* parent, int id, const wxString& label, const Option& option, DetailData* detail,
                     const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize, long style = 0,
                     const wxValidator& validator = wxDefaultValidator, const wxString& name = wxCheckBoxNameStr);

    /// Stores and applies the option: shown, enabled, and a box that is not
    /// changeable writes the forced value into its detail; the check shows
    /// the detail from the next TransferDetailToWindow.
    void UpdateOption(const Option& option);
    /// False; only the option enables or disables the box.
    bool Enable(bool enable = true) override;

private:
    void Apply(bool forceValue);

    Option m_option;
};

/// As DvOptionCheckBox with a catalogue process option.
class AQUAGUI_EXPORT DvProcessOptionCheckBox : public DvCheckBox {
public:
    /// Shows and enables the box by the option and shows the detail; the
    /// detail is not written here (see UpdateOption).
    DvProcessOptionCheckBox(wxWindow* parent, int id, const wxString& label, const DBObjects::ProcessOption& option,
                            DetailData* detail, const wxPoint& pos = wxDefaultPosition,
                            const wxSize& size = wxDefaultSize, long style = 0,
                            const wxValidator& validator = wxDefaultValidator,
                            const wxString& name = wxCheckBoxNameStr);

    /// Stores and applies the option: shown, enabled, and a box that is not
    /// changeable and differs from the forced value writes it into its
    /// detail and shows it; then shows the detail.
    void UpdateOption(const DBObjects::ProcessOption& option);
    /// False; only the option enables or disables the box.
    bool Enable(bool enable = true) override;

private:
    void Apply(bool forceValue);

    DBObjects::ProcessOption m_option;
};

/// A date picker bound to a date detail. A picked date later than now is
/// stored as now: a date in the future is never stored. The change posts
/// dvCHANGE_EVENT (picker's id) to the window given as parent.
class AQUAGUI_EXPORT DvDatePickerCtrl : public wxDatePickerCtrl {
public:
    /// The detail is required (std::invalid_argument without one, before any
    /// window is made).
    DvDatePickerCtrl(DetailData* detail, wxWindow* parent, int id, const wxDateTime& date = wxDefaultDateTime,
                     const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                     long style = wxDP_DEFAULT | wxDP_SHOWCENTURY, const wxValidator& validator = wxDefaultValidator,
                     const wxString& name = wxDatePickerCtrlNameStr);

    /// The detail's date into the picker. An invalid date leaves the picker
    /// as it is unless the picker allows no date.
    void TransferDetailToWindow();

private:
    void OnDateChanged(wxDateEvent& event);

    wxWindow* m_notifyWindow;
    TransferDetailT<wxDateTime> m_transfer;
    wxDateTime m_date;
    DetailData* m_detail;
};
