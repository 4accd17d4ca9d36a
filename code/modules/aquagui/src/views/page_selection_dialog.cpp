/*
 * Lets the user choose which report, and which of its pages, go into the PDF for each module. The
 * dialog has one tab per module; a tab reads the module's reports from the master database and
 * shows a page list for each, with radio buttons that make one report active. Ticking pages
 * changes a bit mask in the page list, and nothing is written back to the database. After the
 * dialog has ended, GetActiveReports collects module, mask and style sheet from every tab.
 */
#include <aquagui/views/page_selection_dialog.h>

#include <aquagui/controls/dv_localizable_controls.h>

#include <aquadata/dbobjects.h>
#include <aquadata/masterdatabase.h>
#include <aquacommon/utf8.h>

#include <wx/checkbox.h>
#include <wx/notebook.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>
#include <wx/translation.h>

#include <algorithm>

namespace {

constexpr int kBorder = 3;
// The tabs whose texts set the dialog's minimum width.
constexpr std::size_t kMeasuredTabs = 4;
constexpr int kTabPadding = 15;

using aquacommon::FromUtf8;

// Ends a modal run with `code`; shown without one, the dialog is hidden
// with that code.
void Finish(wxDialog& dialog, int code) {
    // Set in both cases, so a caller that showed the dialog without a modal run can still read the
    // code after it is hidden.
    dialog.SetReturnCode(code);
    if (dialog.IsModal())
        dialog.EndModal(code);
    else
        dialog.Hide();
}

} // namespace

PageSelectionPanelBase::~PageSelectionPanelBase() = default;

// ---------------------------------------------------------------------------
// PageSelectionPanel

PageSelectionPanel::PageSelectionPanel(const std::vector<ReportPage>& pages, int level, wxWindow* parent, wxWindowID id,
                                       const wxPoint& pos, const wxSize& size, long style, const wxString& name)
    : wxPanel(parent, id, pos, size, style, name) {
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    // Both collect page bits for the correction after the loop. With a mask of 0b111, unavailable
    // 0b110 and available 0b011, the result is 0b001 | 0b011 = 0b011, given that kAllPages has
    // these bits: the shared middle bit survives.
    int unavailable = 0;
    int available = 0;
    // The index is also the offset of the checkbox id from kFirstPageId, which is how the handlers
    // find the mask that belongs to a box.
    for (std::size_t i = 0; i < pages.size(); ++i) {
        const ReportPage& page = pages[i];
        auto* box =
            new wxCheckBox(this, kFirstPageId + static_cast<int>(i), wxGetTranslation(FromUtf8(page.pagetitle)));
        // A page of state 2 is out of reach at level 1 and within reach at level 2. Out of reach
        // it stays visible, but unticked and disabled.
        if (page.pagestate > level) {
            box->SetValue(false);
            box->Disable();
            unavailable |= page.pagemask;
        } else {
            // A page that is not optional can't be toggled, yet its bits count as available and so
            // remain in the mask.
            box->Enable(page.optional);
            box->SetValue((m_mask & page.pagemask) != 0);
            available |= page.pagemask;
        }
        Bind(wxEVT_CHECKBOX, &PageSelectionPanel::OnPageCheck, this, box->GetId());
        // Added for unavailable pages too; leaving them out would shift the indices of all pages
        // after them.
        m_pageMasks.push_back(page.pagemask);
        sizer->Add(box, 0, wxALL, kBorder);
    }
    // Pages the user may not print are not in a fresh list; a bit that an
    // available page has too stays, since that page is checked.
    m_mask = (m_mask & ~unavailable) | (available & kAllPages);
    // Takes the id after the last page and has no entry in m_pageMasks, so it never affects the
    // mask. It is ticked and disabled, as the user has no choice about it.
    auto* disclaimer =
        new wxCheckBox(this, kFirstPageId + static_cast<int>(pages.size()), wxGetTranslation(wxS("Disclaimer")));
    disclaimer->SetValue(true);
    disclaimer->Disable();
    sizer->Add(disclaimer, 0, wxALL, kBorder);
    SetSizerAndFit(sizer);
}

void PageSelectionPanel::OnPageCheck(wxCommandEvent& event) {
    const int index = event.GetId() - kFirstPageId;
    // Ignores ids that belong to no page, such as that of the disclaimer, before the index is
    // used.
    if (index < 0 || static_cast<std::size_t>(index) >= m_pageMasks.size()) return;
    if (event.IsChecked())
        m_mask |= m_pageMasks[static_cast<std::size_t>(index)];
    else
        m_mask &= ~m_pageMasks[static_cast<std::size_t>(index)];
}

// Setting a checkbox from code sends no event, so OnPageCheck does not run and the mask has to be
// updated here alongside the box.
void PageSelectionPanel::CheckAllEnabled(bool check) {
    for (std::size_t i = 0; i < m_pageMasks.size(); ++i) {
        auto* box = dynamic_cast<wxCheckBox*>(FindWindow(kFirstPageId + static_cast<int>(i)));
        // Skips mandatory and unavailable pages, whose state is fixed. A box also counts as
        // disabled while its whole panel is, so this does nothing on the list of a report that is
        // not selected.
        if (box == nullptr || !box->IsEnabled()) continue;
        box->SetValue(check);
        if (check)
            m_mask |= m_pageMasks[i];
        else
            m_mask &= ~m_pageMasks[i];
    }
}

// ---------------------------------------------------------------------------
// SelectionPanel

SelectionPanel::SelectionPanel(const wxString& module, int level, wxWindow* parent, wxWindowID id, const wxPoint& pos,
                               const wxSize& size, long style, const wxString& name)
    : wxPanel(parent, id, pos, size, style, name), m_module(module) {
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    auto* captionRow = new wxBoxSizer(wxHORIZONTAL);
    captionRow->Add(new wxStaticText(this, wxID_STATIC,
                                     wxGetTranslation(wxS("Select pages to be included in the PDF report")) + ":"),
                    0, wxALIGN_CENTER_VERTICAL | wxALL, kBorder);
    sizer->Add(captionRow);

    auto* area = new wxBoxSizer(wxVERTICAL);
    sizer->Add(area, 1, wxEXPAND | wxALL, kBorder);
    CreatePageList(area, level);

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    auto* selectAll = new DvButton(this, kSelectAllId, wxS("Select all"));
    auto* deselectAll = new DvButton(this, kDeselectAllId, wxS("Deselect all"));
    buttons->Add(selectAll, 0, wxALIGN_CENTER_VERTICAL | wxALL, kBorder);
    buttons->Add(deselectAll, 0, wxALIGN_CENTER_VERTICAL | wxALL, kBorder);
    buttons->AddStretchSpacer();
    buttons->AddSpacer(5);
    sizer->Add(buttons, 0, wxEXPAND);
    selectAll->Bind(wxEVT_BUTTON, &SelectionPanel::OnSelectAll, this);
    deselectAll->Bind(wxEVT_BUTTON, &SelectionPanel::OnDeselectAll, this);
    SetSizerAndFit(sizer);
}

SelectionPanel::~SelectionPanel() = default;

// Builds one box per report, with the selector above an indented page list. The first report
// starts out selected, and only its list is enabled. A module without reports gets an empty area.
void SelectionPanel::CreatePageList(wxSizer* area, int level) {
    auto* list = new wxBoxSizer(wxVERTICAL);
    area->Add(list);
    const std::vector<Report> reports = MasterDatabase::GetReports(m_module.utf8_string());
    for (std::size_t i = 0; i < reports.size(); ++i) {
        const Report& report = reports[i];
        auto* box = new wxStaticBoxSizer(wxVERTICAL, this, wxString());
        list->Add(box, 0, wxEXPAND);
        // The selectors are siblings, so the toolkit keeps one of them on;
        // the handler below does the same by report id.
        auto* selector = new DvRadioButton(this, wxID_ANY, FromUtf8(report.reportname), wxDefaultPosition,
                                           wxDefaultSize, i == 0 ? wxRB_GROUP : 0);
        selector->SetValue(i == 0);
        box->Add(selector, 0, wxALL, kBorder);
        auto* row = new wxBoxSizer(wxHORIZONTAL);
        row->AddSpacer(20);
        auto* pages = new PageSelectionPanel(report.pages, level, this, wxID_ANY);
        pages->Enable(i == 0);
        row->Add(pages);
        box->Add(row);
        // The pointers are not owned: the windows belong to this panel and live as long as it
        // does.
        m_choices.push_back({report.xsltfile, pages, report.reportid, selector});
        // Copied for the handler, because `report` refers into a local vector that is gone when
        // the handler runs.
        const int reportId = report.reportid;
        selector->Bind(wxEVT_RADIOBUTTON, [this, reportId](wxCommandEvent& e) { OnSelector(e, reportId); });
    }
}

// Enables the page list of the chosen report and disables the others. Their masks are kept, so
// going back to a report brings back its earlier ticks.
void SelectionPanel::OnSelector(wxCommandEvent& event, int reportId) {
    for (const ReportChoice& choice : m_choices) {
        const bool chosen = choice.reportId == reportId;
        choice.pageList->Enable(chosen);
        if (!chosen) choice.selector->SetValue(false);
    }
    event.Skip();
}

// Acts on the selected report alone; the page lists of the others keep their ticks.
void SelectionPanel::OnSelectAll(wxCommandEvent&) {
    for (const ReportChoice& choice : m_choices)
        if (choice.selector->GetValue()) choice.pageList->CheckAllEnabled(true);
}

void SelectionPanel::OnDeselectAll(wxCommandEvent&) {
    for (const ReportChoice& choice : m_choices)
        if (choice.selector->GetValue()) choice.pageList->CheckAllEnabled(false);
}

// Returns the first report whose selector is on, or a default entry when the module has none.
ProjectDataToXmlConverter::ActiveReport SelectionPanel::GetActiveReports() const {
    for (const ReportChoice& choice : m_choices)
        if (choice.selector->GetValue()) return {m_module.utf8_string(), choice.pageList->GetMask(), choice.xsltFile};
    return {};
}

// ---------------------------------------------------------------------------
// PageSelectionDialog

wxBEGIN_EVENT_TABLE(PageSelectionDialog, wxDialog)
    EVT_BUTTON(PageSelectionDialog::kPrintId, PageSelectionDialog::OnPrint)
        EVT_BUTTON(wxID_CANCEL, PageSelectionDialog::OnCancel) wxEND_EVENT_TABLE()

            PageSelectionDialog::PageSelectionDialog(const std::vector<std::pair<wxString, int>>& modules,
                                                     wxWindow* parent, wxWindowID id, const wxString& title,
                                                     const wxPoint& pos, const wxSize& size, long style)
    : wxDialog(parent, id, title, pos, size, style) {
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    m_notebook = new wxNotebook(this, wxID_ANY);
    std::vector<wxString> tabTexts;
    for (const auto& [module, level] : modules) {
        auto* panel =
            new SelectionPanel(module, level, m_notebook, GetId(), wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL);
        // Kept in the order of the tabs, which is the order of `modules`; GetActiveReports relies
        // on it.
        m_panels.push_back(panel);
        const DBObjects::ModuleDescription description = MasterDatabase::GetModuleDescription(module.utf8_string());
        tabTexts.push_back(wxGetTranslation(FromUtf8(description.description)));
        m_notebook->AddPage(panel, tabTexts.back(), false);
    }

    // A text control of the toolkit's default look tells what a tab text
    // needs with the control's own margins.
    auto* measure = new wxTextCtrl(this, wxID_ANY);
    // Adds up what the first tabs need so that they fit side by side: two texts of 100 and 80
    // pixels give (100 + 15) + (80 + 15) = 210.
    int width = 0;
    for (std::size_t i = 0; i < std::min(kMeasuredTabs, tabTexts.size()); ++i)
        width += measure->GetSizeFromTextSize(measure->GetTextExtent(tabTexts[i])).x + kTabPadding;
    // The control served only for measuring and has to go before the dialog is laid out, or it
    // would remain as a stray field.
    measure->Destroy();
    sizer->SetMinSize(wxSize(width, -1));

    sizer->Add(m_notebook, 1, wxEXPAND | wxALL, wxSizerFlags::GetDefaultBorder());
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(new DvButton(this, kPrintId, wxS("Print to PDF")), 0, wxALIGN_CENTER_VERTICAL | wxALL, kBorder);
    buttons->Add(new DvButton(this, wxID_CANCEL, wxS("Cancel")), 0, wxALIGN_CENTER_VERTICAL | wxALL, kBorder);
    sizer->Add(buttons, 0, wxEXPAND);
    SetSizerAndFit(sizer);
}

std::vector<ProjectDataToXmlConverter::ActiveReport> PageSelectionDialog::GetActiveReports() const {
    std::vector<ProjectDataToXmlConverter::ActiveReport> reports;
    // Adds an entry for every tab, including a default one for a module without reports, so entry
    // i belongs to module i.
    for (const SelectionPanel* panel : m_panels) reports.push_back(panel->GetActiveReports());
    return reports;
}

void PageSelectionDialog::OnPrint(wxCommandEvent&) { Finish(*this, wxID_OK); }

void PageSelectionDialog::OnCancel(wxCommandEvent&) { Finish(*this, wxID_CANCEL); }
