#include <aquagui/widgets/dv_auinotebook.h>

#include <wx/aui/framemanager.h>
#include <wx/aui/tabart.h>
#include <wx/version.h>
#include <wx/wupdlock.h>

#include <algorithm>
#include <set>
#include <vector>

namespace {

const wxString kDummyPane = wxS("dummy");

// The window that carries one tab control as a pane of the notebook's docking
// manager. The toolkit treats every pane window of its notebook as its own,
// unpublished tab frame and reads and writes these members in place, so the
// members and their order are those of that frame in wxWidgets 3.2: check
// them again before building against another minor version.
static_assert(wxCHECK_VERSION(3, 2, 0) && !wxCHECK_VERSION(3, 3, 0),
              "TabFrame mirrors the notebook's tab frame of wxWidgets 3.2");

class TabFrame : public wxWindow {
public:
    TabFrame() {
        m_rect = wxRect(wxPoint(0, 0), FromDIP(wxSize(200, 200)));
        m_tabCtrlHeight = FromDIP(20);
    }
    ~TabFrame() override { delete m_tabs; }

    void SetTabCtrlHeight(int height) { m_tabCtrlHeight = height; }
    void SetTabCtrl(wxAuiTabCtrl* tabs) { m_tabs = tabs; }

    bool Show(bool = true) override { return false; }
    void Update() override {}

    void DoSizing() {
        if (m_tabs == nullptr || m_tabs->IsFrozen() || m_tabs->GetParent()->IsFrozen()) return;
        const bool bottom = (m_tabs->GetFlags() & wxAUI_NB_BOTTOM) != 0;
        const int tabY = bottom ? m_rect.y + m_rect.height - m_tabCtrlHeight : m_rect.y;
        m_tabRect = wxRect(m_rect.x, tabY, m_rect.width, m_tabCtrlHeight);
        m_tabs->SetSize(m_tabRect);
        m_tabs->SetRect(wxRect(0, 0, m_rect.width, m_tabCtrlHeight));
        m_tabs->Refresh();
        m_tabs->Update();

        wxAuiNotebookPageArray& pages = m_tabs->GetPages();
        for (size_t i = 0; i < pages.GetCount(); ++i) {
            wxAuiNotebookPage& page = pages.Item(i);
            const int border = m_tabs->GetArtProvider()->GetAdditionalBorderSpace(page.window);
            const int width = std::max(0, m_rect.width - 2 * border);
            const int height = std::max(0, m_rect.height - m_tabCtrlHeight - border);
            page.window->SetSize(m_rect.x + border, bottom ? m_rect.y + border : m_rect.y + m_tabCtrlHeight, width,
                                 height);
        }
    }

protected:
    void DoSetSize(int x, int y, int width, int height, int = wxSIZE_AUTO) override {
        m_rect = wxRect(x, y, width, height);
        DoSizing();
    }
    void DoGetSize(int* width, int* height) const override {
        if (width != nullptr) *width = m_rect.width;
        if (height != nullptr) *height = m_rect.height;
    }
    void DoGetClientSize(int* width, int* height) const override { DoGetSize(width, height); }

private:
    wxRect m_rect;
    wxRect m_tabRect;
    wxAuiTabCtrl* m_tabs = nullptr;
    int m_tabCtrlHeight = 0;
};

// One tab control of a perspective text: its pane name and the notebook
// indices of its pages with their marks.
struct TabEntry {
    wxString name;
    struct Page {
        size_t index;
        wxUniChar mark;
    };
    std::vector<Page> pages;
};

// Decimal integer at the start of the text, as the C library reads it; a
// text that is no number reads as 0.
long ReadIndex(const wxString& text) {
    long value = 0;
    size_t i = 0;
    bool negative = false;
    if (i < text.length() && (text[i] == '-' || text[i] == '+')) {
        negative = text[i] == '-';
        ++i;
    }
    for (; i < text.length() && text[i] >= '0' && text[i] <= '9'; ++i) {
        if (value > 100000000) return -1; // far beyond any page count
        value = value * 10 + (text[i] - '0');
    }
    return negative ? -value : value;
}

// The tab part: entries until the first empty one. References to pages the
// notebook does not have, and second references to a page, are dropped.
std::vector<TabEntry> ParseTabPart(wxString tabPart, size_t pageCount) {
    std::vector<TabEntry> entries;
    std::set<size_t> placed;
    for (;;) {
        const wxString entryText = tabPart.BeforeFirst('|');
        if (entryText.empty()) break;
        tabPart = tabPart.AfterFirst('|');

        TabEntry entry;
        entry.name = entryText.BeforeFirst('=');
        wxString refs = entryText.AfterFirst('=');
        for (;;) {
            wxString ref = refs.BeforeFirst(',');
            if (ref.empty()) break;
            refs = refs.AfterFirst(',');
            const wxUniChar mark = ref[0];
            if (mark == '*' || mark == '+') ref.Remove(0, 1);
            const long index = ReadIndex(ref);
            if (index < 0 || static_cast<size_t>(index) >= pageCount) continue;
            if (!placed.insert(static_cast<size_t>(index)).second) continue;
            entry.pages.push_back({static_cast<size_t>(index), mark});
        }
        entries.push_back(std::move(entry));
    }
    return entries;
}

} // namespace

AuiNotebook::AuiNotebook() = default;

AuiNotebook::AuiNotebook(wxWindow* parent, int id, const wxPoint& pos, const wxSize& size, long style)
    : wxAuiNotebook(parent, id, pos, size, style) {}

wxString AuiNotebook::SavePerspective() {
    // The tab controls are children of the notebook; the toolkit tells
    // which pane frame carries each.
    std::vector<std::pair<wxWindow*, wxAuiTabCtrl*>> frames;
    for (wxWindow* child : GetChildren())
        if (auto* tabs = dynamic_cast<wxAuiTabCtrl*>(child))
            if (wxWindow* frame = GetTabFrameFromTabCtrl(tabs)) frames.emplace_back(frame, tabs);

    wxString tabPart;
    const wxAuiPaneInfoArray& panes = m_mgr.GetAllPanes();
    for (size_t p = 0; p < panes.GetCount(); ++p) {
        const wxAuiPaneInfo& pane = panes.Item(p);
        if (pane.name == kDummyPane) continue;
        if (!tabPart.empty()) tabPart += '|';
        tabPart += pane.name + '=';

        wxAuiTabCtrl* tabs = nullptr;
        for (const auto& [frame, ctrl] : frames)
            if (frame == pane.window) tabs = ctrl;
        if (tabs == nullptr) continue;

        const int selection = GetSelection();
        const int active = tabs->GetActivePage();
        for (size_t i = 0; i < tabs->GetPageCount(); ++i) {
            const int index = m_tabs.GetIdxFromWindow(tabs->GetWindowFromIdx(i));
            if (i > 0) tabPart += ',';
            if (index == selection)
                tabPart += '*';
            else if (static_cast<int>(i) == active)
                tabPart += '+';
            tabPart += wxString::Format(wxS("%d"), index);
        }
    }
    return tabPart + '@' + m_mgr.SavePerspective();
}

bool AuiNotebook::LoadPerspective(const wxString& layout) {
    const size_t pageCount = GetPageCount();
    const std::vector<TabEntry> entries = ParseTabPart(layout.BeforeFirst('@'), pageCount);

    // Everything that could stop the load is checked before anything moves,
    // so a text that fails leaves every page where it was.
    std::vector<wxAuiTabCtrl*> owners(pageCount, nullptr);
    for (size_t i = 0; i < pageCount; ++i) {
        int at = 0;
        if (!FindTab(GetPage(i), &owners[i], &at)) return false;
    }
    if (entries.empty() && pageCount > 0) return false;
    std::set<wxString> names;
    for (const TabEntry& entry : entries)
        if (entry.name == kDummyPane || !names.insert(entry.name).second) return false;

    wxWindowUpdateLocker freeze(this);

    for (size_t i = 0; i < pageCount; ++i) owners[i]->RemovePage(GetPage(i));
    RemoveEmptyTabFrames();

    std::vector<bool> placed(pageCount, false);
    std::vector<wxAuiTabCtrl*> controls;
    size_t selection = 0;
    for (const TabEntry& entry : entries) {
        auto* frame = new TabFrame;
        frame->SetTabCtrlHeight(m_tabCtrlHeight);
        auto* tabs =
            new wxAuiTabCtrl(this, m_tabIdCounter++, wxDefaultPosition, wxDefaultSize, wxNO_BORDER | wxWANTS_CHARS);
        tabs->SetArtProvider(m_tabs.GetArtProvider()->Clone());
        tabs->SetFlags(m_flags);
        frame->SetTabCtrl(tabs);
        m_mgr.AddPane(frame, wxAuiPaneInfo().Name(entry.name).Bottom().CaptionVisible(false));

        for (const TabEntry::Page& page : entry.pages) {
            wxAuiNotebookPage info = m_tabs.GetPage(page.index);
            info.active = false;
            tabs->AddPage(info.window, info);
            placed[page.index] = true;
            if (page.mark == '+') tabs->SetActivePage(tabs->GetPageCount() - 1);
            if (page.mark == '*') selection = page.index;
        }
        controls.push_back(tabs);
    }
    // Pages the text does not know (a notebook that gained a page since)
    // join the first tab control instead of disappearing.
    for (size_t i = 0; i < pageCount; ++i) {
        if (placed[i]) continue;
        wxAuiNotebookPage info = m_tabs.GetPage(i);
        info.active = false;
        controls.front()->AddPage(info.window, info);
    }
    for (wxAuiTabCtrl* tabs : controls) {
        if (tabs->GetPageCount() > 0 && tabs->GetActivePage() < 0) tabs->SetActivePage(static_cast<size_t>(0));
        tabs->DoShowHide();
    }
    if (pageCount > 0) RemoveEmptyTabFrames();

    m_mgr.LoadPerspective(layout.AfterFirst('@'), false);
    // Whatever the manager's part said, every tab control stays docked and
    // visible, one of them in the centre, and the placeholder stays hidden.
    wxAuiPaneInfoArray& panes = m_mgr.GetAllPanes();
    wxAuiPaneInfo* first = nullptr;
    bool centre = false;
    for (size_t p = 0; p < panes.GetCount(); ++p) {
        wxAuiPaneInfo& pane = panes.Item(p);
        if (pane.name == kDummyPane) {
            pane.Hide();
            continue;
        }
        pane.Dock().Show();
        if (pane.dock_direction == wxAUI_DOCK_CENTRE) centre = true;
        if (first == nullptr) first = &pane;
    }
    if (!centre && first != nullptr) first->Centre();
    m_mgr.Update();

    if (pageCount > 0) {
        m_curPage = -1; // so that the selection is applied in full
        SetSelection(selection);
    }
    return true;
}
