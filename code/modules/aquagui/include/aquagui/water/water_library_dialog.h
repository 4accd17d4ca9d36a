#pragma once
// The water library: typical raw-water analyses filed by category and
// country and named by place and water source. The catalogue brings a fixed
// part; the user's own part lives in the project database and grows when an
// analysis is saved to it (SaveLiquidData, usable without a dialog).
//
// The dialog shows both parts as one tree (categories, then countries), the
// waters of the selected node and the analysis of the selected water, and
// hands that analysis over to a liquid of the project on request. Only the
// user's own countries and waters can be deleted; whatever the catalogue
// brings stays read-only, whatever its rows say.
//
// Both databases must be open. The dialog's handlers catch what the
// databases throw and log it through the dialog's logger; the constructor
// and the static save let it pass to the caller. GUI thread only.
#include <aquagui/aquagui_export.h>
#include <aquaproject/logger.h>

#include <wx/dialog.h>
#include <wx/treebase.h>

#include <array>
#include <exception>
#include <string>
#include <vector>

namespace DBObjects {
struct WaterLibWater;
}
class LiquidData;
class WaterLibListViewItem;
class wxButton;
class wxListEvent;
class wxListView;
class wxStaticBoxSizer;
class wxStaticText;
class wxTreeCtrl;
class wxTreeEvent;

class AQUAGUI_EXPORT WaterLibDialog : public wxDialog {
public:
    enum Ids : int {
        kTreeId = 6001,
        kWaterListId = 6002,
        kUseSelectedId = 6003,
        kTreeRemoveId = 6006,
        kListRemoveId = 6007
    };

    /// An object without a window (the static save needs none).
    explicit WaterLibDialog(const LoggerRef& logger);
    /// The dialog "Water library" with its controls and the filled tree;
    /// what the databases throw passes to the caller.
    WaterLibDialog(const LoggerRef& logger, wxWindow* parent, wxWindowID id = wxID_ANY,
                   const wxPoint& pos = wxDefaultPosition);
    ~WaterLibDialog() override;
    WaterLibDialog(const WaterLibDialog&) = delete;
    WaterLibDialog& operator=(const WaterLibDialog&) = delete;

    /// Shows the dialog modally. When the user confirmed taking a water
    /// over, `liquid`'s keys that the "liquid" group holds take the water's
    /// values (or the group's defaults where the water has none) and the
    /// answer is true; otherwise nothing changes and the answer is false.
    bool SelectLiquidData(LiquidData* liquid);

    /// Stores `liquid` in the user's library under its country, place and
    /// water source, after checking that place and source are given and
    /// asking before it overwrites the water of exactly that country, place
    /// and source. True when stored (a box says so); a write the database
    /// refuses stores nothing, shows a box with the database's reason and
    /// answers false. What the databases throw passes to the caller, with
    /// nothing stored.
    static bool SaveLiquidData(LiquidData* liquid);

    wxTreeCtrl* Tree() const { return m_tree; }
    wxListView* WaterList() const { return m_waterList; }
    wxListView* AnalysisList() const { return m_detailList; }
    wxButton* UseSelectedButton() const { return m_useButton; }
    /// Country, place, water source, water type, comments, date of sampling.
    std::array<wxStaticText*, 6> InformationLabels() const {
        return {m_countryValue, m_placeValue, m_sourceValue, m_typeValue, m_commentsValue, m_dateValue};
    }

private:
    void CreateControls();
    void BindEvents();
    void InitDataTree();
    void FillWaterList(const std::vector<DBObjects::WaterLibWater>& waters, bool fromUserLibrary);
    void FillWaterListView();
    void SortWaterListbyColumn(int column);
    void FillDetailList(const std::string& key, const wxString& label, wxString value, const std::string& unit);
    void ClearDetails();
    void SetGeneralInformationLabels(const wxString& country, const wxString& place, const wxString& source,
                                     const wxString& type, const wxString& comments, const wxString& date);
    bool ShowDeleteConfirmation();
    bool TreeNodeisUserEntry(const wxTreeItemId& node) const;
    bool ListItemIsUserEntry(long row) const;
    /// The item-list element of that water id, or null.
    const WaterLibListViewItem* FindItem(long waterId) const;

    void OnTreeItemSelected(wxTreeEvent& event);
    void OnTreeItemRClicked(wxTreeEvent& event);
    void OnUseSelectedClick(wxCommandEvent& event);
    void OnListItemSelected(wxListEvent& event);
    void OnListItemRClicked(wxListEvent& event);
    void OnColumnClick(wxListEvent& event);
    void OnTreeItemDelete(wxCommandEvent& event);
    void OnListItemDelete(wxCommandEvent& event);
    void OnKeyDownTree(wxTreeEvent& event);
    void OnKeyDownList(wxListEvent& event);
    void DeleteTreeNode(const wxTreeItemId& node);
    void DeleteListRow(long row);
    void LogException(const char* method, const std::exception& e) const;

    static bool LiquidIsSaveable(LiquidData* liquid);
    static void DisplaySaveErrors(bool placeGiven, bool sourceGiven);
    /// The error box of a write the database refused, with its reason.
    static void DisplayWriteError(const std::string& whyNot);
    static bool CheckDuplicate(LiquidData* liquid);
    /// The database writes, in one transaction; false with the database's
    /// reason in `whyNot` when one was refused.
    static bool SaveLiquid(LiquidData* liquid, std::string& whyNot);
    /// Id of the user's country of that name, created when missing; -1 with
    /// the reason in `whyNot` when that write was refused.
    static long SaveCountry(const wxString& country, std::string& whyNot);
    static wxString BuildDetailLabel(wxString name);

    wxStaticText* m_countryValue = nullptr;
    wxStaticText* m_placeValue = nullptr;
    wxStaticText* m_sourceValue = nullptr;
    wxStaticText* m_typeValue = nullptr;
    wxStaticText* m_commentsValue = nullptr;
    wxStaticText* m_dateValue = nullptr;
    wxTreeCtrl* m_tree = nullptr;
    wxListView* m_waterList = nullptr;
    wxListView* m_detailList = nullptr;
    wxButton* m_useButton = nullptr;
    LiquidData* m_liquid = nullptr;
    wxStaticBoxSizer* m_detailsBox = nullptr;
    std::vector<WaterLibListViewItem> m_items;
    bool m_ascending = true;
    bool m_taken = false;
    LoggerRef m_logger;
    /// What the open popup menu acts on: the right-clicked node or row.
    wxTreeItemId m_menuNode;
    long m_menuRow = -1;
};
