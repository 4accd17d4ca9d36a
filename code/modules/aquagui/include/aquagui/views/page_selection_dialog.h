#pragma once
// The choice of report pages before a project's PDF report is made: a modal
// dialog with one tab per module; each tab lists the module's reports from
// the master catalogue, one selector per report with the report's pages as
// check boxes below it. The result is one chosen report per module, which
// the application hands to the report generator. GUI thread only; the
// catalogue must be open (its errors pass out of the constructors).
#include <aquagui/aquagui_export.h>

#include <aquacommon/report/project_data_to_xml_converter.h>

#include <wx/dialog.h>
#include <wx/panel.h>
#include <wx/string.h>

#include <string>
#include <utility>
#include <vector>

class DvRadioButton;
class wxNotebook;
struct ReportPage;

/// What a tab of the dialog answers.
class AQUAGUI_EXPORT PageSelectionPanelBase {
public:
    virtual ~PageSelectionPanelBase();
    virtual ProjectDataToXmlConverter::ActiveReport GetActiveReports() const = 0;
};

/// The pages of one report as check boxes (ids 11200 + index), followed by
/// the "Disclaimer" box (always checked, never enabled). A page whose
/// `pagestate` is above the user's level is not available: unchecked,
/// disabled, and its bits are not in the mask (they are printed only where
/// an available page has them too). A page with `optional` 0 is checked and
/// cannot be unchecked.
class AQUAGUI_EXPORT PageSelectionPanel : public wxPanel {
public:
    static constexpr int kFirstPageId = 11200;
    /// Every bit but the sign bit.
    static constexpr int kAllPages = 0x7FFFFFFF;

    PageSelectionPanel(const std::vector<ReportPage>& pages, int level, wxWindow* parent, wxWindowID id,
                       const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                       long style = wxTAB_TRAVERSAL, const wxString& name = wxS("pageSelectionPanel"));

    /// The chosen pages as a bit mask (the stylesheet's page list).
    int GetMask() const { return m_mask; }
    /// Checks (or unchecks) every enabled page box and adds (or removes)
    /// its bits; disabled boxes stay as they are.
    void CheckAllEnabled(bool check);

private:
    void OnPageCheck(wxCommandEvent& event);

    std::vector<int> m_pageMasks;
    int m_mask = kAllPages;
};

/// One tab: the caption, the reports of a module (the first chosen, its page
/// list enabled, the others' disabled) and the "Select all" and "Deselect
/// all" buttons, which act on the chosen report's pages.
class AQUAGUI_EXPORT SelectionPanel : public PageSelectionPanelBase, public wxPanel {
public:
    static constexpr int kSelectAllId = 11400;
    static constexpr int kDeselectAllId = 11401;

    struct ReportChoice {
        std::string xsltFile;
        PageSelectionPanel* pageList = nullptr;
        int reportId = 0;
        DvRadioButton* selector = nullptr;
    };

    SelectionPanel(const wxString& module, int level, wxWindow* parent, wxWindowID id,
                   const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                   long style = wxTAB_TRAVERSAL, const wxString& name = wxS("selectionPanel"));
    ~SelectionPanel() override;

    /// The first chosen report: the module code, its page mask and its
    /// stylesheet; the empty record (mask 0) when none is chosen.
    ProjectDataToXmlConverter::ActiveReport GetActiveReports() const override;
    const std::vector<ReportChoice>& GetChoices() const { return m_choices; }

private:
    void CreatePageList(wxSizer* area, int level);
    void OnSelector(wxCommandEvent& event, int reportId);
    void OnSelectAll(wxCommandEvent& event);
    void OnDeselectAll(wxCommandEvent& event);

    wxString m_module;
    std::vector<ReportChoice> m_choices;
};

/// The dialog: a notebook of one SelectionPanel per (module, level), tab
/// texts the translated module descriptions, and the buttons "Print to PDF"
/// (id 11500, ends with wxID_OK) and "Cancel" (ends with wxID_CANCEL).
class AQUAGUI_EXPORT PageSelectionDialog : public wxDialog {
public:
    static constexpr int kPrintId = 11500;

    PageSelectionDialog(const std::vector<std::pair<wxString, int>>& modules, wxWindow* parent, wxWindowID id,
                        const wxString& title, const wxPoint& pos = wxDefaultPosition,
                        const wxSize& size = wxDefaultSize, long style = wxDEFAULT_DIALOG_STYLE);

    /// One record per tab, in tab order (the empty record for a tab without
    /// a chosen report), read from the controls as they are now.
    std::vector<ProjectDataToXmlConverter::ActiveReport> GetActiveReports() const;
    const std::vector<SelectionPanel*>& GetPanels() const { return m_panels; }

private:
    void OnPrint(wxCommandEvent& event);
    void OnCancel(wxCommandEvent& event);

    std::vector<SelectionPanel*> m_panels;
    wxNotebook* m_notebook = nullptr;

    wxDECLARE_EVENT_TABLE();
};
