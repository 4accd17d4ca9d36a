/*
 * Shows and edits the source flow rate, running time, water volume and number of lines of a
 * project. Each value passes through a member variable: validators move it between the text field
 * and the member, and the TransferDetail objects between the member and the project's detail. The
 * two stages must run in opposite order for reading and for showing. Pressing Enter in a field
 * commits the inputs, recalculates the project and shows the values again, while
 * TransferDetailsFromWindow commits without calculating. The running time and volume rows can be
 * left out, and their control pointers are then null.
 */
#include <aquagui/compounds/feed_water_flow.h>

#include <aquagui/controls/dv_events.h>
#include <aquagui/controls/dv_text_controls.h>
#include <aquagui/controls/dv_transfer_detail.h>
#include <aquagui/controls/dv_validators.h>

#include <aquaproject/project.h>
#include <aquaproject/unit_system_manager.h>
#include <aquacommon/utf8.h>

#include <wx/frame.h>
#include <wx/intl.h>
#include <wx/log.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include <exception>

namespace {

constexpr int kTransferFlags = TransferFlags::FromWindow | TransferFlags::MarksChanged;
// The flags the inputs were specified with; bit 128 has no meaning for the
// validators and is kept only so the words read as everywhere else.
constexpr int kFlowFlags = 53;
constexpr int kRunningTimeFlags = 177;
constexpr int kVolumeFlags = 145;
constexpr int kLinesFlags = 145;
constexpr long kLinesFormat = 3;

// The constructor and UpdateUnit both build their unit texts here, so a unit reads the same at
// first display and after a change of the unit system.
wxString BracketedUnit(const char* isoUnit, const std::string& unitSystem) {
    return wxString::FromUTF8(UnitSystemManager::GetUnit(std::string(isoUnit), unitSystem, true));
}

using aquacommon::Utf8;

} // namespace

// The project is used from the first line on and must not be null. Whether the volume rows exist
// is settled here for the panel's whole life; nothing adds them later.
FeedWaterSpecification::FeedWaterSpecification(Project* project, int, wxWindow* parent, int id, const wxPoint& pos,
                                               const wxSize& size, long style, bool hideVolumeRows)
    : wxPanel(parent, id, pos, size, style), m_project(project), m_hideVolumeRows(hideVolumeRows) {
    const std::string unitSystem = Utf8(m_project->GetUnitSystemDisplay());
    m_flowRateLabel = MakeText(_("Source flow rate") + wxS(":"));
    m_flowRateUnit = MakeText(BracketedUnit("m3/h", unitSystem));
    m_linesLabel = MakeText(_("Number of lines") + wxS(":"));

    // Six columns hold two groups of label, input and unit side by side. With all four values
    // there are 12 cells in two rows: flow rate and running time, then volume and lines. With the
    // volume rows hidden, the 6 remaining cells put flow rate and lines in one row.
    auto* grid = new wxFlexGridSizer(6, 0, 0);

    // Every input is as wide as a long number in the control's font.
    wxSize inputSize;
    {
        auto* probe = new wxTextCtrl(this, wxID_ANY);
        inputSize = wxSize(probe->GetTextExtent(wxS("0.123456789101112")).GetWidth(), -1);
        // The probe only lends its font for measuring. It is removed at once so that it does not
        // stay on the panel as a stray field outside the sizer.
        probe->Destroy();
    }

    m_flowRateCtrl = MakeInput(inputSize);
    grid->Add(m_flowRateLabel, 0, wxALIGN_CENTER_VERTICAL | wxTOP | wxBOTTOM | wxLEFT, 3);
    grid->Add(m_flowRateCtrl, 0, wxALIGN_CENTER_VERTICAL | wxTOP | wxBOTTOM | wxLEFT, 3);
    grid->Add(m_flowRateUnit, 0, wxALIGN_CENTER_VERTICAL | wxALL, 3);
    AddTransfer("project/qbrutto", &m_flowRate, m_flowRateCtrl);
    // The validator works on the same member as the transfer registered above; this shared
    // variable is what connects the field to the detail. The range begins at 0, the value that
    // Check() treats as missing.
    m_flowRateCtrl->SetValidator(
        DoubleValidator(&m_flowRate, DvTextCtrlFormat::Fixed, 2, kFlowFlags, 0.0, 999999.0, 0.0));

    // With the rows hidden, no transfer is registered for them either, so a commit from this panel
    // does not touch the project's running time or water volume.
    if (!m_hideVolumeRows) {
        m_runningTimeLabel = MakeText(_("Running time") + wxS(":"));
        m_runningTimeUnit = MakeText(BracketedUnit("h", unitSystem));
        m_waterVolumeLabel = MakeText(_("Water volume") + wxS(":"));
        m_waterVolumeUnit = MakeText(BracketedUnit("m3", unitSystem));
        m_runningTimeCtrl = MakeInput(inputSize);
        m_waterVolumeCtrl = MakeInput(inputSize);
        grid->Add(m_runningTimeLabel, 0, wxALIGN_CENTER_VERTICAL | wxTOP | wxLEFT, 3);
        grid->Add(m_runningTimeCtrl, 0, wxALIGN_CENTER_VERTICAL | wxALIGN_RIGHT | wxTOP | wxLEFT | wxRIGHT, 3);
        grid->Add(m_runningTimeUnit, 0, wxALIGN_CENTER_VERTICAL | wxTOP | wxLEFT | wxRIGHT, 3);
        grid->Add(m_waterVolumeLabel, 0, wxALIGN_CENTER_VERTICAL | wxALIGN_RIGHT | wxTOP | wxLEFT, 3);
        grid->Add(m_waterVolumeCtrl, 0, wxALIGN_CENTER_VERTICAL | wxALIGN_RIGHT | wxTOP | wxLEFT | wxRIGHT, 3);
        grid->Add(m_waterVolumeUnit, 0, wxALIGN_CENTER_VERTICAL | wxTOP | wxLEFT | wxRIGHT, 3);
        AddTransfer("project/lz", &m_runningTime, m_runningTimeCtrl);
        AddTransfer("project/wbrutto", &m_waterVolume, m_waterVolumeCtrl);
        m_runningTimeCtrl->SetValidator(
            DoubleValidator(&m_runningTime, DvTextCtrlFormat::Automatic, 6, kRunningTimeFlags, 0.0, 999999.0, 0.0));
        m_waterVolumeCtrl->SetValidator(
            DoubleValidator(&m_waterVolume, DvTextCtrlFormat::Automatic, 6, kVolumeFlags, 0.0, 999999.0, 0.0));
    }

    m_linesCtrl = MakeInput(inputSize);
    auto* linesUnit = new wxStaticText(this, wxID_STATIC, wxS("[-]"));
    grid->Add(m_linesLabel, 0, wxALIGN_CENTER_VERTICAL | wxTOP | wxLEFT, 3);
    grid->Add(m_linesCtrl, 0, wxALIGN_CENTER_VERTICAL | wxALIGN_RIGHT | wxTOP | wxLEFT | wxRIGHT, 3);
    grid->Add(linesUnit, 0, wxALIGN_CENTER_VERTICAL | wxTOP | wxLEFT | wxRIGHT, 3);
    AddTransfer("project/nlines", &m_lines, m_linesCtrl);
    // Lines are whole numbers starting at 1, unlike the other inputs, whose range starts at 0.
    m_linesCtrl->SetValidator(
        IntegerValidator(&m_lines, static_cast<DvTextCtrlFormat>(kLinesFormat), kLinesFlags, 1, 999999, 0));

    // The handler sits on the panel and is bound by control id, as the Enter event travels up from
    // the field to its parent. The fields send that event only because MakeInput sets
    // wxTE_PROCESS_ENTER.
    for (DvTextCtrl* ctrl : {m_flowRateCtrl, m_runningTimeCtrl, m_waterVolumeCtrl, m_linesCtrl})
        if (ctrl != nullptr) Bind(wxEVT_TEXT_ENTER, &FeedWaterSpecification::OnFieldUpdate, this, ctrl->GetId());

    // The validators explain limits in the frame's status bar when there is one.
    if (auto* frame = wxDynamicCast(wxGetTopLevelParent(this), wxFrame); frame != nullptr)
        if (wxStatusBar* statusBar = frame->GetStatusBar(); statusBar != nullptr)
            for (DvTextCtrl* ctrl : {m_flowRateCtrl, m_runningTimeCtrl, m_waterVolumeCtrl, m_linesCtrl})
                if (ctrl != nullptr) ctrl->SetStatusBar(statusBar);

    SetSizerAndFit(grid);
    // Shown as the project holds it: no calculation here, so that showing
    // the panel leaves the project as it was.
    TransferDetailToWindow();
}

FeedWaterSpecification::~FeedWaterSpecification() = default;

DvTextCtrl* FeedWaterSpecification::MakeInput(const wxSize& size) {
    auto* ctrl = new DvTextCtrl(this, wxID_ANY, wxString(), wxDefaultPosition, size,
                                wxTE_RICH2 | wxTE_PROCESS_ENTER | wxTE_RIGHT);
    ctrl->SetBackgroundColour(wxColour(255, 248, 208));
    return ctrl;
}

wxStaticText* FeedWaterSpecification::MakeText(const wxString& text) {
    return new wxStaticText(this, wxID_STATIC, text);
}

// The variable's type is lost in the void pointer, so the compiler cannot notice a member that
// does not fit its detail. The transfer keeps the address, which is why the variables have to be
// members and not locals.
void FeedWaterSpecification::AddTransfer(const char* key, void* variable, DvTextCtrl* ctrl) {
    m_transfers.push_back(std::make_unique<TransferDetail>(
        kTransferFlags, variable, ctrl, m_project->FindDetail(wxString::FromUTF8(key), -1, -1, -1, -1)));
}

// Tests the members, thus the values of the last transfer and not a text still being typed. A flow
// rate of 12.5 with a volume of 0 fails when the volume rows are shown and passes when they are
// hidden. Running time and lines are not part of the test.
bool FeedWaterSpecification::Check() const { return m_flowRate != 0.0 && (m_hideVolumeRows || m_waterVolume != 0.0); }

void FeedWaterSpecification::EnableFlowRate(bool enable) { m_flowRateCtrl->Enable(enable); }

void FeedWaterSpecification::Localize() {
    // The colon is added after the lookup, as in the constructor, so the key in the translation
    // catalogue stays the bare text. The null test covers the labels of hidden rows.
    const auto relabel = [](wxStaticText* label, const wxString& text) {
        if (label != nullptr) label->SetLabel(wxGetTranslation(text) + wxS(":"));
    };
    relabel(m_flowRateLabel, wxS("Source flow rate"));
    relabel(m_runningTimeLabel, wxS("Running time"));
    relabel(m_waterVolumeLabel, wxS("Water volume"));
    relabel(m_linesLabel, wxS("Number of lines"));
    Layout();
}

void FeedWaterSpecification::Localize(const std::string&) { Localize(); }

bool FeedWaterSpecification::CommitInputs() {
    // The validators have to fill the members first; the transfers below would otherwise hand the
    // previous values to the project.
    wxWindow::TransferDataFromWindow();
    bool reported = false;
    const bool changed =
        TransferDetail::TransferFromWindow(m_transfers, m_project->GetUnitSystemDisplay(), reported, 1.0);
    // A commit that changed nothing leaves the project's mark alone: it may
    // stand for an earlier edit that is not saved yet.
    if (!changed) return false;
    // Mark and status are set before the event, so a listener finds the project already marked as
    // changed.
    m_project->SetChanged(true);
    m_project->SetStatus(2);
    events::SendEvent(GetParent(), dvCHANGE_EVENT, -1, 0, wxString());
    return true;
}

void FeedWaterSpecification::TransferDetailsFromWindow() { CommitInputs(); }

void FeedWaterSpecification::TransferDetailToWindow() {
    // Details to members first, then members to fields. The other way round, the fields would show
    // the values from before this call.
    TransferDetail::TransferToWindow(m_transfers, m_project->GetUnitSystemDisplay(), 1.0);
    wxWindow::TransferDataToWindow();
}

// Changes only the unit labels. The numbers are written by TransferDetailToWindow, which takes the
// unit system from the project and not from this argument.
void FeedWaterSpecification::UpdateUnit(const std::string& unitSystem) {
    m_flowRateUnit->SetLabel(BracketedUnit("m3/h", unitSystem));
    if (!m_hideVolumeRows) {
        m_runningTimeUnit->SetLabel(BracketedUnit("h", unitSystem));
        m_waterVolumeUnit->SetLabel(BracketedUnit("m3", unitSystem));
    }
    Layout();
}

void FeedWaterSpecification::OnFieldUpdate(wxCommandEvent&) {
    // An exception skips the steps that remain: if the calculation throws, the inputs are already
    // committed but the fields are not refreshed. It is logged here instead of leaving the event
    // handler.
    try {
        CommitInputs();
        // Every commit recalculates, a change or not: the results then follow
        // the inputs as they stand, and a commit that changed nothing still
        // leaves the mark and the status as they were.
        m_project->Calculate();
        TransferDetailToWindow();
    } catch (const std::exception& e) {
        wxLogError("%s",
                   wxString::FromUTF8(std::string("Exception in  FeedWaterSpecification::OnFieldUpdate: ") + e.what()));
    }
}
