#pragma once
// The compound editor: a modal dialog in which the user defines or changes
// one user compound (name, category, formula, valency, pKa, acid/base type,
// ionic-charge class, common oxidation number) and sees what the compound
// derives from them (Ka, pKb, Kb, molecular weight, the base element's mass
// fraction and oxidation numbers, the formula's elements).
//
//   Compound compound = ...;  // outlives the dialog
//   CompoundEditorDialog dialog(compound, parent, wxID_ANY, _("Compound editor"));
//   if (dialog.ShowModal() == wxID_SAVE) { /* compound holds the saved values */ }
//
// The editor never talks to a database. Texts pass as UTF-8 both ways. A
// compound whose acid/base code lies outside 0..4 or whose ionic-charge code
// lies outside 0..2 shows that choice without a selection and keeps its code
// until the user picks an entry. A formula longer than
// DBObjects::kMaxCompoundFormulaLength (bytes of UTF-8) is refused with a
// message and the previous formula stays.
// GUI thread only.
#include <aquagui/aquagui_export.h>

#include <aquashared/compound.h>

#include <wx/dialog.h>
#include <wx/listctrl.h>
#include <wx/panel.h>

#include <memory>
#include <utility>
#include <vector>

class wxBoxSizer;
class wxButton;
class wxGridSizer;
class wxTextCtrl;
class dvChoice;
class CompoundEditorPanelController;

/// The virtual list of a compound's elements with their periodic-system data.
class AQUAGUI_EXPORT CompoundElementListCtrl : public wxListView {
public:
    CompoundElementListCtrl(wxWindow* parent, int id);

    /// Replaces all rows by `rows` (never appends); returns the row count.
    long InsertRows(const std::vector<Compound::CompoundElement>& rows);
    /// Appends one row; returns the row count.
    long InsertRow(const Compound::CompoundElement& row);
    void ClearList();
    /// A copy of row `row`; std::out_of_range at or beyond the row count.
    Compound::CompoundElement GetItem(unsigned row) const;
    /// Every column as wide as its header and texts; the list's minimum
    /// width then holds them all.
    void AutoSizeHeaders();

protected:
    wxString OnGetItemText(long row, long column) const override;

private:
    void AddColumns();

    std::vector<Compound::CompoundElement> m_rows;
};

/// The editor's form: the fields bound to a Data record, the Save and Clear
/// buttons and the element list. User actions become the editor's update,
/// save and clear notifications, which the controller handles.
class AQUAGUI_EXPORT CompoundEditorPanel : public wxPanel {
public:
    enum controIds {
        ID_NAME = 6111,
        ID_FORMULA = 6112,
        ID_OXIDATION_NR_COMMON = 6113,
        ID_VALENCY = 6114,
        ID_PKA = 6115,
        ID_KA = 6116,
        ID_PKB = 6117,
        ID_KB = 6118,
        ID_ACID_BASE = 6119,
        ID_IONIC_CHARGE = 6120,
        ID_MOLECULAR_WEIGHT = 6121,
        ID_BASE_ELEMENT_FRACTION = 6122,
        ID_OXIDATION_NUMBERS = 6123,
        ID_SAVE = 6124,
        ID_CLEAR = 6125,
        ID_CATEGORY = 6126,
    };

    struct Data {
        wxString name;
        wxString formula;
        long oxidationNrCommon = 0;
        long valency = 0;
        double pKa = 0.0;
        double Ka = 0.0;
        double pKb = 0.0;
        double Kb = 0.0;
        long acidBase = 0;
        long ionicCharge = 0;
        double molecularWeight = 0.0;
        double baseElementFraction = 0.0;
        wxString oxidationNumbers;
        wxString category;
        std::vector<Compound::CompoundElement> elements;
        /// No unsaved change: Save is enabled exactly when this is false.
        bool saved = false;
    };

    CompoundEditorPanel(wxWindow* parent, int id = wxID_ANY, const wxPoint& pos = wxDefaultPosition,
                        const wxSize& size = wxDefaultSize, long style = wxTAB_TRAVERSAL);
    ~CompoundEditorPanel() override;

    Data GetData() const { return m_data; }
    /// Copies every field and shows them.
    void SetData(const Data& data);

    CompoundElementListCtrl* GetElementList() const { return m_elementList; }
    wxButton* GetSaveButton() const { return m_saveButton; }
    wxButton* GetClearButton() const { return m_clearButton; }
    wxTextCtrl* GetTextControl(controIds id) const;
    /// The acid/base or ionic-charge choice; null for any other id.
    dvChoice* GetChoiceControl(controIds id) const;
    /// The window the panel is laid out in (by its sizer) grows to what the
    /// panel needs when it is smaller; it never shrinks.
    void GrowWindowToContent();

private:
    void CreateControls();
    void CreateMainSizer();
    void AddButtons();
    void AddHeaderFields();
    void AddListControl();
    void AddLabelTextCombo(const wxString& label, int id, const wxValidator& validator, long style);
    dvChoice* AddLabelSelectionBoxCombo(const wxString& label, int id,
                                        const std::vector<std::pair<long, wxString>>& items);
    void BindEvents();
    void OnModelUpdate(wxCommandEvent& event);
    void OnSaveClick(wxCommandEvent& event);
    void OnClearClick(wxCommandEvent& event);
    void PostUICallbackUpdateEvent();
    void PostUICallbackSaveEvent();
    void PostUICallbackClearEvent();
    bool TransferSelectionDataFromWindow();
    void UpdateDisplay();
    void UpdateSelectionBoxes();
    void UpdateButtons();
    void UpdateElementList();
    void SetSelectionBoxValue(controIds id, long value);

    wxBoxSizer* m_mainSizer = nullptr;
    CompoundElementListCtrl* m_elementList = nullptr;
    wxGridSizer* m_headerGrid = nullptr;
    Data m_data;
    /// The formula last shown: a refused one is replaced by it.
    wxString m_shownFormula;
    wxButton* m_saveButton = nullptr;
    wxButton* m_clearButton = nullptr;
    dvChoice* m_acidBaseChoice = nullptr;
    dvChoice* m_ionicChargeChoice = nullptr;
};

/// The modal compound editor. ShowModal returns wxID_SAVE when the user
/// saved (the compound then holds the saved values and keeps its id), else
/// wxID_CANCEL; closing without saving leaves the compound as it was at the
/// last save, or as it came in. Closing with unsaved changes asks first.
class AQUAGUI_EXPORT CompoundEditorDialog : public wxDialog {
public:
    /// `compound` must outlive the dialog.
    CompoundEditorDialog(Compound& compound, wxWindow* parent, int id = wxID_ANY, const wxString& title = wxString(),
                         const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                         long style = wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxMINIMIZE_BOX);
    ~CompoundEditorDialog() override;

    CompoundEditorPanel* GetPanel() const { return m_panel; }
    /// false while the editor holds a change that was not saved.
    bool IsSaved() const;

private:
    void Create(Compound& compound);
    void BindEvents();
    void OnCloseWindow(wxCloseEvent& event);
    void OnSaveClick(wxCommandEvent& event);

    wxBoxSizer* m_sizer = nullptr;
    CompoundEditorPanel* m_panel = nullptr;
    std::unique_ptr<CompoundEditorPanelController> m_controller;
};
