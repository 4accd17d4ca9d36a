#pragma once
// The window in which a user builds a feed from chemical compounds: the feed
// medium at the top, a filterable and searchable list of the user's
// compounds, and a notebook with the feed composition grid and its totals
// on one page and the effluent composition grid and its totals on the other.
//
// The panel only shows what it is given and reports what the user does: it
// posts events of its own to itself, which the feed composition controller
// (feed_composition_controller.h) binds; the controller changes the
// composition, the project and the user compounds and calls the operations
// below to show the result. Whenever the composition may have changed the
// panel also sends dvCHANGE_EVENT to its parent. Enter in the emptied search
// field posts the search's cancel event (the toolkit starts no search for an
// empty text), so the list is no longer narrowed by a text gone from the
// field. Numbers show in full: fields and grid columns are as wide as their
// texts, and a window narrower than the panel scrolls it rather than
// squeezing the controls. Showing the panel changes nothing. GUI thread only.
#include <aquagui/aquagui_export.h>
#include <aquagui/controls/dv_detail_container.h>

#include <aquadata/dbobjects.h>
#include <aquashared/feed_medium.h>

#include <wx/dynarray.h>
#include <wx/panel.h>
#include <wx/scrolwin.h>

#include <array>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class Compound;
class DvButton;
class DvCheckBox;
class DvEnablingGroup;
class DvNotebook;
class DvSearchControl;
class DvStaticBoxSizer;
class DvStaticText;
class DvTextCtrl;
class EffluentCompositionGrid;
class FeedComposition;
class FeedCompositionGrid;
class FeedMediumBox;
class dvChoice;
class wxBoxSizer;
class wxButton;
class wxCheckBox;
class wxChoice;
class wxGrid;
class wxListEvent;
class wxListView;
class wxSearchCtrl;
class wxShowEvent;
class wxStatusBar;
class wxTextCtrl;
class wxValidator;

class AQUAGUI_EXPORT FeedCompositionPanel : public wxScrolled<wxPanel> {
public:
    using Items = std::vector<std::pair<long, wxString>>;
    /// Seven values in the order mg/l, mmol/l, meq/l, mg/kg, µeq/l, ppb, ppt.
    using Totals = std::array<double, 7>;

    /// Window ids of the controls.
    enum Ids : int {
        kCompoundList = 6001,
        kFilter = 6002, ///< both filters; also the id of the element filter's choice event
        kNew = 6003,
        kEdit = 6004,
        kDelete = 6005,
        kFeedGrid = 6006,
        kEffluentGrid = 6007,
        kAdjustPh = 6008,
        kPh = 6009,
        kImport = 6010,
        kExport = 6011,
        kUseEffluent = 6012,
        kSearch = 6013,
        kCategoryChoiceEvent = 6014, ///< id of the category filter's choice event
    };

    /// The user compound shown as selected.
    struct CompoundDetails {
        wxString name;
        wxString formula;
        int oxidationNrCommon = 0;
        int valency = 1;
        double pKa = 0.0;
        double Ka = 0.0;
        double pKb = 0.0;
        double Kb = 0.0;
        wxString acidBase;
        wxString ionicCharge;
        double molecularWeight = 0.0;
        double baseElementFraction = 0.0;
        wxString oxidationNumbers;
        wxString category;
    };

    /// Everything the panel shows and returns.
    struct Data {
        Totals feedTotal{};
        Totals effluentTotal{};
        double pH = 0.0;
        bool adjustPh = false;
        CompoundDetails selectedCompound;
        FeedMedium::Data feedMedium;
        bool useEffluent = false;
    };

    /// An imported compound that already exists by name and formula.
    struct DuplicateEntry {
        DBObjects::Compound incoming;
        DBObjects::Compound existing;
        int index = 0; ///< position in the imported list
    };

    /// Decision codes of the duplicate dialog.
    enum Decision : int { kSkip = 0, kReplace = 1, kKeepBoth = 2 };

    struct DuplicateResolutionResult {
        bool cancelled = false;
        bool applyToAll = false;
        int decisionForAll = kSkip;
        std::vector<int> decisions; ///< one per duplicate, in order, unless applyToAll
    };

    struct LabelTextComboRetVal {
        DvStaticText* label = nullptr;
        DvTextCtrl* text = nullptr;
    };
    struct LabelCheckBoxComboRetVal {
        DvStaticText* label = nullptr;
        DvCheckBox* checkBox = nullptr;
    };

    FeedCompositionPanel(wxWindow* parent, wxWindowID id, wxStatusBar* statusBar,
                         const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                         long style = wxTAB_TRAVERSAL);
    ~FeedCompositionPanel() override;

    Data GetData() const { return m_data; }
    /// Every localisable control again, then the element filter's choice event.
    void Localize(const std::string& unitSystem);

    void CancelTextSearch() const;
    wxString GetElementSearchString() const;
    /// Shown text of the filter's selection; empty without one.
    wxString GetSelectedElement() const;
    wxString GetSelectedCategory() const;
    /// Position of the filter's selection; -1 without one.
    int GetSelectedElementID() const;
    int GetSelectedCategoryID() const;

    /// The filter's items; the item with id -1 selected; a choice event
    /// (kFilter, resp. kCategoryChoiceEvent) posted.
    void SetElementSelection(const Items& items);
    void SetCategorySelection(const Items& items);
    /// Selects the element item shown as `element` (any case; unchanged when
    /// none is) and posts the element filter's choice event.
    void SelectElement(const wxString& element);
    void SetMediumSelection(const Items& items) const;
    void SetTemperatureUnitSelection(const Items& items) const;

    /// The compound list anew.
    void SetCompoundSelection(const std::vector<Compound>& compounds);
    void SelectCompound(const CompoundDetails& details);
    void UnSelectedCompound();

    /// Medium, totals, both grids, pH mode, effluent input, then the fields.
    void SetComposition(const FeedComposition& composition);
    void SetMedium(const FeedComposition& composition);
    void SetTotalCompositionResults(const FeedComposition& composition);
    /// Posts the composition-changed event without a cell, then sends
    /// dvCHANGE_EVENT to the parent.
    void PostCompositionChangedEvent();

    DuplicateResolutionResult ShowDuplicateResolutionDialog(const std::vector<DuplicateEntry>& duplicates);
    /// The chosen positions and the file path; both empty when cancelled.
    std::pair<wxArrayInt, wxString> ShowExportCompoundDialog(int count, const wxString* names);
    /// The chosen positions; empty when cancelled.
    wxArrayInt ShowImportCompoundDialog(int count, const wxString* names);
    /// (wxID_OK, path) or (wxID_CANCEL, "").
    std::pair<int, wxString> ShowImportFileDialog();
    /// To the toolkit's log (error, info level), never as a format.
    void ShowErrorMessage(const wxString& message) const;
    void ShowInfoMessage(const wxString& message) const;

    // The controls, for the host's tests.
    wxGrid* GetFeedGrid() const;
    wxGrid* GetEffluentGrid() const;
    wxListView* GetCompoundList() const { return m_compoundList; }
    wxChoice* GetElementFilter() const;
    wxChoice* GetCategoryFilter() const;
    wxSearchCtrl* GetSearchControl() const;
    wxTextCtrl* GetPhField() const;
    wxCheckBox* GetAdjustPhBox() const;
    wxCheckBox* GetUseEffluentBox() const;
    wxButton* GetNewButton() const;
    wxButton* GetEditButton() const;
    wxButton* GetDeleteButton() const;
    /// The feed medium box (its controls have the ids of the medium box).
    wxWindow* GetMediumBox() const;
    /// The seven total fields of a page.
    const std::vector<DvTextCtrl*>& GetFeedTotalFields() const { return m_feedTotalFields; }
    const std::vector<DvTextCtrl*>& GetEffluentTotalFields() const { return m_effluentTotalFields; }

private:
    void CreateControls();
    void BuildTotalsPage(wxWindow* page, wxBoxSizer* pageSizer, bool feed);
    LabelTextComboRetVal AddLabelTextCombo(wxWindow* parent, wxSizer* sizer, const wxString& label, int id,
                                           const wxValidator& validator, long style);
    LabelCheckBoxComboRetVal AddLabelCheckboxCombo(wxWindow* parent, wxSizer* sizer, const wxString& label, int id,
                                                   const wxValidator& validator, long style);
    template <class Ctrl>
    void Keep(Ctrl* ctrl);
    void TransferToFields();
    void TransferFromFields();
    void EnableEditAndDeleteCompoundButtons();
    void UpdateTotalPhInputMode(bool adjustPh);
    std::vector<int> SelectedCompoundIds() const;
    void PostCompoundEvent(wxEventType type, int id);

    void OnDeleteCompoundClick(wxCommandEvent& event);
    void OnEditCompoundClick(wxCommandEvent& event);
    void OnCompoundSelected(wxListEvent& event);
    void OnCompoundAddedToComposition(wxListEvent& event);
    void OnAdjustPhChecked(wxCommandEvent& event);
    void OnUseEffluentChecked(wxCommandEvent& event);
    void OnTotalPhEnter(wxCommandEvent& event);
    void OnSearchEnter(wxCommandEvent& event);
    void OnFeedMediumChanged(wxCommandEvent& event);
    void OnShow(wxShowEvent& event);
    void OnCompoundListCtrlKeyDown(wxKeyEvent& event);
    /// Widens a totals field whose text no longer fits (the concentrations
    /// have no upper limit); none is ever narrower than it was made.
    void FitTotalsToValues();

    FeedCompositionGrid* m_feedGrid = nullptr;
    dvChoice* m_elementFilter = nullptr;
    dvChoice* m_categoryFilter = nullptr;
    wxListView* m_compoundList = nullptr;
    DvStaticBoxSizer* m_compositionBox = nullptr;
    std::vector<std::shared_ptr<LocalizeableCtrl::LocalizableTrait>> m_localizable;
    wxStatusBar* m_statusBar = nullptr;
    Data m_data;
    FeedMediumBox* m_mediumBox = nullptr;
    DvNotebook* m_notebook = nullptr;
    wxPanel* m_feedPage = nullptr;
    wxPanel* m_effluentPage = nullptr;
    EffluentCompositionGrid* m_effluentGrid = nullptr;
    DvCheckBox* m_adjustPhBox = nullptr;
    DvEnablingGroup* m_useEffluentBox = nullptr;
    DvTextCtrl* m_phField = nullptr;
    DvButton* m_newButton = nullptr;
    DvButton* m_editButton = nullptr;
    DvButton* m_deleteButton = nullptr;
    DvSearchControl* m_search = nullptr;
    std::vector<DvTextCtrl*> m_feedTotalFields;
    std::vector<DvTextCtrl*> m_effluentTotalFields;
    /// Every control with a validator on m_data, for the transfers.
    std::vector<wxWindow*> m_validated;
    /// The room a text field takes beside its text.
    int m_fieldMargins = 0;
};
