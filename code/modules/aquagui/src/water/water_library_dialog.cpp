/*
 * Shows a modal picker for stored water analyses, drawn from a read-only catalogue database and
 * from the project database with the user's own entries. Picking a tree node queries one of the
 * two for waters, which go into m_items, are sorted there and then copied to the list. Picking a
 * water loads its analysis into m_liquid and the details pane, and confirming the button sets
 * m_taken so that SelectLiquidData copies the values to the caller. Ids of the two databases
 * overlap, so an id means something only together with the user flag that tree nodes and list
 * items carry. Event handlers catch std::exception and log it, which keeps the dialog open when a
 * query throws.
 */
#include <aquagui/water/water_library_dialog.h>

#include "controls/dv_display_numbers.h"
#include "controls/dv_translate.h"
#include "water/water_library_items.h"

#include <aquagui/controls/image_loader.h>

#include <aquadata/masterdatabase.h>
#include <aquadata/projectdatabase.h>
#include <aquaproject/detail_list.h>
#include <aquaproject/project_data_group.h>
#include <aquashared/number_converter.h>

#include <wx/button.h>
#include <wx/listctrl.h>
#include <wx/menu.h>
#include <wx/msgdlg.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/treectrl.h>
#include <wx/wupdlock.h>

#include <algorithm>
#include <charconv>
#include <memory>

using aquagui_detail::Translate;
using aquagui_detail::water::FindDetailQuietly;

namespace {

// Same value as WXK_DELETE, the code that wxWidgets key events report for the Delete key.
constexpr int kDeleteKey = 127;
constexpr int kBorder = 10;

// Database texts are UTF-8.
wxString FromDb(const std::string& text) { return wxString::FromUTF8(text); }

// A value with a decimal point as the screen writes numbers (four decimals,
// grouped, trailing zeros dropped); any other text as it came.
wxString DisplayValue(const wxString& value) {
    // Whole numbers leave here too, so "1500" is shown ungrouped exactly as stored.
    if (!value.Contains(wxS("."))) return value;
    const std::string text = value.utf8_string();
    double number = 0.0;
    // std::from_chars ignores the locale and expects a point, as the stored texts have. The end
    // check demands that the whole text is a number: "12.03.2004" parses as 12.03 and stops at the
    // second point, so a date comes back unchanged, and "<0.05" fails at its first character.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    if (error != std::errc() || end != text.data() + text.size()) return value;
    return wxString::FromUTF8(aquagui_detail::DisplayNumberConverter(true).ToFixedString(number, 4, true));
}

} // namespace

// A tree node's client data: the category (level 1) or country (level 3) it
// stands for and whether it is the user's own, which only nodes read from the
// project database are.
class WaterLibTreeItemData : public wxTreeItemData {
public:
    // The tree owns these objects once they are passed to AppendItem and deletes them with their
    // nodes.
    WaterLibTreeItemData(int id, int level, bool userEntry) : m_id(id), m_level(level), m_userEntry(userEntry) {}
    int GetId() const { return m_id; }
    int GetLevel() const { return m_level; }
    bool IsUserEntry() const { return m_userEntry; }

private:
    int m_id;
    int m_level;
    bool m_userEntry;
};

// Builds no window and no controls; it only keeps the logger.
WaterLibDialog::WaterLibDialog(const LoggerRef& logger) : m_logger(logger) {}

// The controls must exist before the tree is filled, because InitDataTree works on m_tree straight
// away.
WaterLibDialog::WaterLibDialog(const LoggerRef& logger, wxWindow* parent, wxWindowID id, const wxPoint& pos)
    : wxDialog(parent, id, _("Water library"), pos, wxDefaultSize, wxDEFAULT_DIALOG_STYLE), m_logger(logger) {
    CreateControls();
    BindEvents();
    InitDataTree();
}

// The dialog owns m_liquid, which stays null until a water has been selected; the controls are
// child windows and are destroyed by wxWidgets.
WaterLibDialog::~WaterLibDialog() { delete m_liquid; }

// Whether a water was taken is read from m_taken, not from the result of ShowModal, since the
// dialog ends through Close in either case. On false the caller's liquid is untouched; on true it
// receives the values while m_liquid stays with the dialog.
bool WaterLibDialog::SelectLiquidData(LiquidData* liquid) {
    ShowModal();
    if (!m_taken || m_liquid == nullptr || liquid == nullptr) return false;
    liquid->GetDetails()->CopyValues(*m_liquid->GetDetails());
    return true;
}

void WaterLibDialog::CreateControls() {
    m_tree = new wxTreeCtrl(this, kTreeId, wxDefaultPosition, wxSize(200, 300), wxTR_HAS_BUTTONS | wxTR_LINES_AT_ROOT);

    m_waterList = new wxListView(this, kWaterListId, wxDefaultPosition, wxSize(375, 300), wxLC_REPORT);
    m_waterList->AppendColumn(_("Country"));
    m_waterList->AppendColumn(_("Place"));
    m_waterList->AppendColumn(_("Water source"));
    m_waterList->SetColumnWidth(2, wxLIST_AUTOSIZE_USEHEADER);

    // Disabled until OnListItemSelected has loaded a water, so that m_liquid is filled before the
    // user can take it.
    m_useButton = new wxButton(this, kUseSelectedId, _("Use current selection as feed water"));
    m_useButton->Disable();

    m_detailsBox = new wxStaticBoxSizer(wxHORIZONTAL, this, _("Details"));
    // Controls laid out inside a wxStaticBoxSizer are created as children of its static box, hence
    // box rather than this as their parent below.
    wxStaticBox* box = m_detailsBox->GetStaticBox();
    auto* column = new wxBoxSizer(wxVERTICAL);
    // The second parameter is a reference to the member pointer, so each call also sets the member
    // that SetGeneralInformationLabels writes to later.
    const auto addPair = [&](const wxString& caption, wxStaticText*& value) {
        auto* label = new wxStaticText(box, wxID_STATIC, caption);
        label->SetFont(label->GetFont().Bold());
        column->Add(label, 0, wxTOP, kBorder);
        value = new wxStaticText(box, wxID_STATIC, wxS("-"));
        column->Add(value, 0);
    };
    addPair(_("Country"), m_countryValue);
    addPair(_("Place"), m_placeValue);
    addPair(_("Water source"), m_sourceValue);
    addPair(_("Water type"), m_typeValue);
    addPair(_("Date of sampling"), m_dateValue);
    addPair(_("Comments"), m_commentsValue);
    // Inside the box's frame: the captions and values off its edges.
    m_detailsBox->Add(column, 0, wxLEFT | wxBOTTOM, kBorder);
    m_detailsBox->AddStretchSpacer(1);
    m_detailList = new wxListView(box, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxLC_REPORT);
    m_detailList->AppendColumn(_("Name"));
    m_detailList->AppendColumn(_("Value"), wxLIST_FORMAT_RIGHT);
    m_detailList->AppendColumn(_("Unit"));
    m_detailList->SetColumnWidth(2, wxLIST_AUTOSIZE_USEHEADER);
    m_detailsBox->Add(m_detailList, 0, wxEXPAND | wxALL, kBorder);

    auto* treeColumn = new wxBoxSizer(wxVERTICAL);
    treeColumn->Add(m_tree, 1, wxEXPAND | wxALL, kBorder);
    auto* listColumn = new wxBoxSizer(wxVERTICAL);
    listColumn->Add(m_waterList, 1, wxEXPAND | wxALL, kBorder);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(treeColumn, 0, wxEXPAND);
    row->Add(listColumn, 1, wxEXPAND);

    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(row, 1, wxEXPAND);
    top->Add(m_detailsBox, 0, wxEXPAND | wxALL, kBorder);
    top->Add(m_useButton, 0, wxEXPAND | wxALL, kBorder);
    // Also makes the fitted size the minimum size of the dialog, so this comes after all sizers
    // are filled.
    SetSizerAndFit(top);
}

// The popup menus are opened on the dialog, so their commands arrive here as well. Tree and list
// have separate remove ids because each handler reads its own remembered target, m_menuNode or
// m_menuRow.
void WaterLibDialog::BindEvents() {
    Bind(wxEVT_TREE_SEL_CHANGED, &WaterLibDialog::OnTreeItemSelected, this, kTreeId);
    Bind(wxEVT_TREE_ITEM_RIGHT_CLICK, &WaterLibDialog::OnTreeItemRClicked, this, kTreeId);
    Bind(wxEVT_BUTTON, &WaterLibDialog::OnUseSelectedClick, this, kUseSelectedId);
    Bind(wxEVT_LIST_ITEM_SELECTED, &WaterLibDialog::OnListItemSelected, this, kWaterListId);
    Bind(wxEVT_LIST_ITEM_RIGHT_CLICK, &WaterLibDialog::OnListItemRClicked, this, kWaterListId);
    Bind(wxEVT_LIST_COL_CLICK, &WaterLibDialog::OnColumnClick, this, kWaterListId);
    Bind(wxEVT_MENU, &WaterLibDialog::OnTreeItemDelete, this, kTreeRemoveId);
    Bind(wxEVT_MENU, &WaterLibDialog::OnListItemDelete, this, kListRemoveId);
    Bind(wxEVT_TREE_KEY_DOWN, &WaterLibDialog::OnKeyDownTree, this, kTreeId);
    Bind(wxEVT_LIST_KEY_DOWN, &WaterLibDialog::OnKeyDownList, this, kWaterListId);
}

// Builds the root, then categories at level 1 with their countries at level 3, first from the
// catalogue and then from the project database. The root gets no client data, which is how the
// walk in OnTreeItemSelected passes over it.
void WaterLibDialog::InitDataTree() {
    m_tree->DeleteAllItems();
    const wxTreeItemId root = m_tree->AddRoot(_("Library"));
    // The catalogue's nodes are read-only whatever their rows say: only what
    // the project database holds is the user's to change.
    const auto addCategories = [&](const std::vector<DBObjects::WaterLibCategory>& categories, bool user) {
        for (const auto& category : categories) {
            const wxTreeItemId node = m_tree->AppendItem(root, Translate(FromDb(category.category)), -1, -1,
                                                         new WaterLibTreeItemData(category.id, 1, user));
            // The category id is valid only in the database it was read from, so the same flag
            // picks the query here and is stored in the nodes.
            const auto countries = user ? ProjectDatabase::WaterLib_GetUserCountries(category.id)
                                        : MasterDatabase::WaterLib_GetCountries(category.id);
            for (const auto& country : countries)
                m_tree->AppendItem(node, Translate(FromDb(country.country)), -1, -1,
                                   new WaterLibTreeItemData(country.id, 3, user));
        }
    };
    addCategories(MasterDatabase::WaterLib_GetCategories(), false);
    addCategories(ProjectDatabase::WaterLib_GetUserCategories(), true);
    m_tree->Expand(root);
}

// Replaces the model behind the list with waters of a single library, which keeps the ids within
// m_items from mixing catalogue and user entries. Pointers obtained from FindItem are invalid
// afterwards.
void WaterLibDialog::FillWaterList(const std::vector<DBObjects::WaterLibWater>& waters, bool fromUserLibrary) {
    m_items.clear();
    m_items.reserve(waters.size());
    for (const auto& water : waters)
        m_items.emplace_back(fromUserLibrary, FromDb(water.country), FromDb(water.place), FromDb(water.name), water.id);
    // A fresh list starts ascending; the sort that follows relies on it.
    m_ascending = true;
}

// Rebuilds the view from m_items in their current order, so sorting has to happen before this
// call.
void WaterLibDialog::FillWaterListView() {
    // Holds back repainting until the method returns, which avoids flicker while rows are removed
    // and added.
    const wxWindowUpdateLocker frozen(this);
    m_waterList->DeleteAllItems();
    long row = 0;
    for (const auto& item : m_items) {
        row = m_waterList->InsertItem(m_waterList->GetItemCount(), Translate(item.GetCountry()));
        m_waterList->SetItem(row, 1, Translate(item.GetPlace()));
        m_waterList->SetItem(row, 2, Translate(item.GetWaterSource()));
        // Row numbers change with each sort, so the row carries the water id, and FindItem leads
        // from there back to the entry in m_items.
        m_waterList->SetItemData(row, item.GetWaterId());
    }
    for (int column = 0; column < 3; ++column) m_waterList->SetColumnWidth(column, wxLIST_AUTOSIZE_USEHEADER);
}

// Orders m_items only; the caller refreshes the view. The direction flag is shared by the three
// columns and flips after each call: selecting a tree node sorts by country ascending and leaves
// the flag false, so the next header click sorts descending and the one after that ascending.
void WaterLibDialog::SortWaterListbyColumn(int column) {
    using Key = const wxString& (WaterLibListViewItem::*)() const;
    Key key = nullptr;
    if (column == 0) key = &WaterLibListViewItem::GetCountry;
    if (column == 1) key = &WaterLibListViewItem::GetPlace;
    if (column == 2) key = &WaterLibListViewItem::GetWaterSource;
    if (key != nullptr) {
        const bool ascending = m_ascending;
        // The stable sort keeps waters with equal texts in their previous order, so sorting by
        // place and then by country leaves the places grouped within a country. Both comparisons
        // are strict, as std::stable_sort requires.
        std::stable_sort(m_items.begin(), m_items.end(), [&](const auto& a, const auto& b) {
            const int order = (a.*key)().compare((b.*key)());
            return ascending ? order < 0 : order > 0;
        });
    }
    m_ascending = !m_ascending;
}

// Puts one attribute of the analysis into m_liquid and, if it has a label, into the details list.
// m_liquid must already have its group loaded, because the key is looked up there and an unknown
// key is dropped.
void WaterLibDialog::FillDetailList(const std::string& key, const wxString& label, wxString value,
                                    const std::string& unit) {
    // Zero entries are neither stored nor listed. The match is on the text, so "0.00" would pass.
    if (value == wxS("0") || value == wxS("0.0")) return;
    DetailData* detail = FindDetailQuietly(*m_liquid->GetDetails(), FromDb(key));
    if (detail == nullptr) return;
    // The liquid gets the unrounded text: 12.345678 is stored as such although the list shows four
    // decimals.
    detail->SetValueFromString(value);
    // An attribute without a label stays out of the list but is already stored, so
    // OnListItemSelected can still read it from m_liquid.
    if (label.empty() || label == wxS("-")) return;
    const long row = m_detailList->InsertItem(m_detailList->GetItemCount(), label);
    m_detailList->SetItem(row, 1, DisplayValue(value));
    m_detailList->SetItem(row, 2, FromDb(unit));
}

void WaterLibDialog::ClearDetails() {
    m_detailList->DeleteAllItems();
    const wxString none = wxS("-");
    SetGeneralInformationLabels(none, none, none, none, none, none);
}

// Comments come before the date here, while the pane shows them the other way round. All six
// parameters have the same type, so the compiler does not notice swapped arguments.
void WaterLibDialog::SetGeneralInformationLabels(const wxString& country, const wxString& place, const wxString& source,
                                                 const wxString& type, const wxString& comments, const wxString& date) {
    m_countryValue->SetLabel(Translate(country));
    m_placeValue->SetLabel(Translate(place));
    m_sourceValue->SetLabel(Translate(source));
    m_typeValue->SetLabel(Translate(type));
    m_commentsValue->SetLabel(Translate(comments));
    m_dateValue->SetLabel(Translate(date));
    m_detailsBox->GetStaticBox()->Layout();
    // The new texts may be wider or narrower than the old ones, so the sizers are run again.
    Layout();
}

// No is the preset button, so pressing Enter by reflex deletes nothing.
bool WaterLibDialog::ShowDeleteConfirmation() {
    return wxMessageBox(_("Do you really want to delete the selected entry?"), _("Confirm"),
                        wxYES_NO | wxNO_DEFAULT | wxICON_WARNING, this) == wxYES;
}

// True only for a country of the user's. Level 1 is refused even for a user category, because
// DeleteTreeNode passes the id on as a country id.
bool WaterLibDialog::TreeNodeisUserEntry(const wxTreeItemId& node) const {
    if (!node.IsOk()) return false;
    const auto* data = dynamic_cast<const WaterLibTreeItemData*>(m_tree->GetItemData(node));
    return data != nullptr && data->IsUserEntry() && data->GetLevel() > 1;
}

bool WaterLibDialog::ListItemIsUserEntry(long row) const {
    // Also covers -1, the value of m_menuRow after a deletion.
    if (row < 0 || row >= m_waterList->GetItemCount()) return false;
    const WaterLibListViewItem* item = FindItem(static_cast<long>(m_waterList->GetItemData(row)));
    return item != nullptr && item->IsUserEntry();
}

// Returns a pointer into m_items, or null if the id is not there. Refilling, sorting or erasing
// m_items makes the pointer stale, so use it at once and do not keep it.
const WaterLibListViewItem* WaterLibDialog::FindItem(long waterId) const {
    const auto it = std::find_if(m_items.begin(), m_items.end(),
                                 [waterId](const WaterLibListViewItem& item) { return item.GetWaterId() == waterId; });
    return it == m_items.end() ? nullptr : &*it;
}

void WaterLibDialog::LogException(const char* method, const std::exception& e) const {
    m_logger.Log(std::string("Exception in  WaterLibDialog::") + method + ": " + e.what());
}

void WaterLibDialog::OnTreeItemSelected(wxTreeEvent& event) {
    try {
        const wxTreeItemId node = event.GetItem();
        if (!node.IsOk() || node == m_tree->GetRootItem()) return;
        // (country, category) for a country, (category) for a category; the
        // category says which library the waters come from.
        std::vector<int> ids;
        bool user = false;
        // Climbs from the node to the root. A country with id 7 in category 2 gives ids {7, 2},
        // the category alone gives {2}. The flag is overwritten at each step, so the category,
        // visited last, decides it.
        for (wxTreeItemId n = node; n.IsOk(); n = m_tree->GetItemParent(n)) {
            if (const auto* data = dynamic_cast<const WaterLibTreeItemData*>(m_tree->GetItemData(n))) {
                ids.push_back(data->GetId());
                user = data->IsUserEntry();
            }
        }
        const auto waters = user ? ProjectDatabase::WaterLib_GetUserWatersByCriteria(ids)
                                 : MasterDatabase::WaterLib_GetWatersByCriteria(ids);
        // The order matters: filling resets the direction, sorting uses and flips it, and the view
        // then copies the sorted items.
        FillWaterList(waters, user);
        SortWaterListbyColumn(0);
        FillWaterListView();
    } catch (const std::exception& e) {
        LogException("OnTreeItemSelected", e);
    }
}

void WaterLibDialog::OnTreeItemRClicked(wxTreeEvent& event) {
    try {
        const wxTreeItemId node = event.GetItem();
        if (!node.IsOk() || node == m_tree->GetRootItem()) return;
        // The menu command that follows carries no tree node, so the clicked one is remembered for
        // OnTreeItemDelete.
        m_menuNode = node;
        wxMenu menu;
        auto* remove = new wxMenuItem(&menu, kTreeRemoveId, _("Remove"));
        const wxBitmap icon = ImageLoader::LoadBitmapResource(wxS("icons/i16/delete.png"));
        if (icon.IsOk()) remove->SetBitmap(icon);
        menu.Append(remove);
        // Remove stays visible but greyed out for catalogue nodes and for categories.
        menu.Enable(kTreeRemoveId, TreeNodeisUserEntry(node));
        // Returns only once the menu is closed, so the menu can live on the stack.
        PopupMenu(&menu);
    } catch (const std::exception& e) {
        LogException("OnTreeItemRClicked", e);
    }
}

void WaterLibDialog::OnUseSelectedClick(wxCommandEvent&) {
    try {
        const int answer = wxMessageBox(_("Overwrite current water analysis?"), _("Confirm"),
                                        wxYES_NO | wxNO_DEFAULT | wxICON_NONE, this);
        // No keeps the dialog open: the user may pick another water.
        if (answer == wxYES) {
            // Set before Close, because SelectLiquidData reads it as soon as ShowModal returns.
            m_taken = true;
            Close();
        }
    } catch (const std::exception& e) {
        LogException("OnUseSelectedClick", e);
    }
}

// Loads the chosen water into a new liquid, fills the list and labels from it, and enables the
// button as the last step.
void WaterLibDialog::OnListItemSelected(wxListEvent& event) {
    try {
        const wxWindowUpdateLocker frozen(this);
        // A new liquid for each selection keeps values of the previous water from lingering, which
        // matters because FillDetailList skips zeros. The unique_ptr holds it until the group is
        // loaded, so if loading throws, the former m_liquid is still in place.
        auto liquid = std::make_unique<LiquidData>(m_logger);
        liquid->GetDetails()->LoadGroup(wxS("BASE"), wxS("liquid"));
        delete m_liquid;
        m_liquid = liquid.release();
        m_detailList->DeleteAllItems();

        const long row = event.GetIndex();
        const long waterId = static_cast<long>(m_waterList->GetItemData(row));
        const WaterLibListViewItem* item = FindItem(waterId);
        const int id = static_cast<int>(waterId);
        // The item's flag selects the database, since the same id may belong to different waters
        // in the two.
        const auto analysis = item != nullptr && item->IsUserEntry() ? ProjectDatabase::WaterLib_GetUserAnalysisById(id)
                                                                     : MasterDatabase::WaterLib_GetAnalysisById(id);
        for (const auto& attr : analysis)
            FillDetailList(attr.name, Translate(FromDb(attr.label)), Translate(FromDb(attr.value)), attr.unit);
        // Whole labels and values, never cut off.
        for (int column : {0, 1}) {
            // Measures the header first, then the contents, and keeps the wider. With a header of
            // 60 pixels and contents of 45 the column goes back to 60; with contents of 90 it
            // stays at 90.
            m_detailList->SetColumnWidth(column, wxLIST_AUTOSIZE_USEHEADER);
            const int header = m_detailList->GetColumnWidth(column);
            m_detailList->SetColumnWidth(column, wxLIST_AUTOSIZE);
            if (m_detailList->GetColumnWidth(column) < header) m_detailList->SetColumnWidth(column, header);
        }
        m_detailList->SetColumnWidth(2, wxLIST_AUTOSIZE_USEHEADER);

        // Reads back what FillDetailList has just stored, so it must run after the loop over the
        // analysis. A missing detail gives an empty text.
        const auto text = [this](const char* key) {
            const DetailData* detail = FindDetailQuietly(*m_liquid->GetDetails(), wxString::FromUTF8(key));
            return detail == nullptr ? wxString() : detail->GetValueAsString();
        };
        // The liquid holds a code for the water type; the catalogue turns it into the description
        // shown, for user waters too.
        const wxString type = FromDb(MasterDatabase::GetWaterTypeDescription(text("liquid/water.type").utf8_string()));
        SetGeneralInformationLabels(m_waterList->GetItemText(row, 0), m_waterList->GetItemText(row, 1),
                                    m_waterList->GetItemText(row, 2), type, text("liquid/comments"),
                                    text("liquid/sampling.date"));
        m_useButton->Enable();
    } catch (const std::exception& e) {
        LogException("OnListItemSelected", e);
    }
}

void WaterLibDialog::OnListItemRClicked(wxListEvent& event) {
    try {
        const long row = event.GetIndex();
        if (row < 0) return;
        // Remembered for OnListItemDelete, as the menu command does not say which row was clicked.
        m_menuRow = row;
        wxMenu menu;
        auto* remove = new wxMenuItem(&menu, kListRemoveId, _("Remove"));
        const wxBitmap icon = ImageLoader::LoadBitmapResource(wxS("icons/i16/delete.png"));
        if (icon.IsOk()) remove->SetBitmap(icon);
        menu.Append(remove);
        menu.Enable(kListRemoveId, ListItemIsUserEntry(row));
        PopupMenu(&menu);
    } catch (const std::exception& e) {
        LogException("OnListItemRClicked", e);
    }
}

// Clicking the same header again reverses the order, because each sort flips the direction.
void WaterLibDialog::OnColumnClick(wxListEvent& event) {
    try {
        SortWaterListbyColumn(event.GetColumn());
        FillWaterListView();
    } catch (const std::exception& e) {
        LogException("OnColumnClick", e);
    }
}

void WaterLibDialog::OnTreeItemDelete(wxCommandEvent&) {
    try {
        DeleteTreeNode(m_menuNode);
    } catch (const std::exception& e) {
        LogException("OnTreeItemDelete", e);
    }
}

void WaterLibDialog::OnListItemDelete(wxCommandEvent&) {
    try {
        DeleteListRow(m_menuRow);
    } catch (const std::exception& e) {
        LogException("OnListItemDelete", e);
    }
}

void WaterLibDialog::OnKeyDownTree(wxTreeEvent& event) {
    if (event.GetKeyCode() != kDeleteKey) {
        // Passes other keys on, so that the tree's own keyboard handling, such as moving the
        // selection, keeps working.
        event.Skip();
        return;
    }
    try {
        const wxTreeItemId node = m_tree->GetSelection();
        // The key acts on the selected node, not on the one last right-clicked.
        if (node.IsOk() && node != m_tree->GetRootItem()) DeleteTreeNode(node);
    } catch (const std::exception& e) {
        LogException("OnKeyDownTree", e);
    }
}

void WaterLibDialog::OnKeyDownList(wxListEvent& event) {
    if (event.GetKeyCode() != kDeleteKey) {
        event.Skip();
        return;
    }
    try {
        // An index of -1, when the event names no row, is turned away by the check in
        // DeleteListRow.
        DeleteListRow(event.GetIndex());
    } catch (const std::exception& e) {
        LogException("OnKeyDownList", e);
    }
}

// Asks for confirmation only when the node may be deleted, and changes the database before the
// tree: if the user declines or the database reports failure, the tree stays as it was.
void WaterLibDialog::DeleteTreeNode(const wxTreeItemId& node) {
    // Checked again on exactly the node deleted: the catalogue's ids overlap
    // the user's, so a catalogue node would delete an unrelated user country.
    if (!TreeNodeisUserEntry(node)) return;
    const int countryId = static_cast<const WaterLibTreeItemData*>(m_tree->GetItemData(node))->GetId();
    if (!ShowDeleteConfirmation()) return;
    if (!ProjectDatabase::WaterLib_DeleteUserCountry(countryId)) return;
    const wxWindowUpdateLocker frozen(this);
    if (m_menuNode == node) m_menuNode = wxTreeItemId();
    m_tree->Delete(node);
}

void WaterLibDialog::DeleteListRow(long row) {
    // The row the user acted on, checked again: a catalogue water's id may
    // be the id of an unrelated user water.
    if (!ListItemIsUserEntry(row)) return;
    // Read before the row goes, since afterwards the same index names the next row.
    const long waterId = static_cast<long>(m_waterList->GetItemData(row));
    if (!ShowDeleteConfirmation()) return;
    if (!ProjectDatabase::WaterLib_DeleteUserWater(static_cast<int>(waterId))) return;
    const wxWindowUpdateLocker frozen(this);
    m_waterList->DeleteItem(row);
    // The model must lose the water too, otherwise the next column click would rebuild the view
    // with the deleted row in it.
    std::erase_if(m_items, [waterId](const WaterLibListViewItem& item) { return item.GetWaterId() == waterId; });
    // The remaining rows have moved up, so a remembered index could now name a different water.
    m_menuRow = -1;
    ClearDetails();
}
