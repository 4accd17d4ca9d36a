// The water-analysis panel's construction and layout: the analysis-type
// area, the two ion grids with the balance switches, the others column and
// the summary, and the enabling that follows H+, OH-, free CO2 and balancing.
#include <aquagui/water/water_analysis_panel.h>

#include "controls/dv_translate.h"
#include "water/water_analysis_rows.h"

#include <aquagui/controls/dv_localizable_controls.h>
#include <aquagui/controls/dv_text_controls.h>
#include <aquagui/controls/dv_validators.h>

#include <aquaproject/project.h>
#include <aquaproject/unit_system_manager.h>

#include <wx/artprov.h>
#include <wx/bmpbuttn.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/collpane.h>
#include <wx/gbsizer.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/statline.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <algorithm>

using aquagui_detail::Translate;
using namespace aquagui_detail::water;

namespace {

// The read-only fields of the grids and the summary.
constexpr long kOutputStyle = wxTE_READONLY | wxTE_RIGHT | wxTE_RICH2 | wxBORDER_STATIC;
// wxTE_PROCESS_ENTER is what makes a field send wxEVT_TEXT_ENTER. CreateControls binds that event
// to the commit, so an input made without the flag would keep what was typed to itself when the
// user presses Enter.
constexpr long kInputStyle = wxTE_PROCESS_ENTER | wxTE_RIGHT | wxTE_RICH2;

std::vector<wxString> AllUnits() {
    return {wxS("meq/l"),     wxS("mg/l"),      wxS("ppm"),       wxS("ppb"),      wxS("ppm CaCO3"),
            FromUtf8(u8"°d"), FromUtf8(u8"°f"), FromUtf8(u8"°a"), FromUtf8(u8"°e")};
}

// The units that need no equivalent weight: the extra ions, H+ and OH-.
std::vector<wxString> EquivalentUnits() {
    // These are the nine units of AllUnits without mg/l, ppm and ppb. A default unit of mg/l is
    // therefore not found here, and NewUnitChoice leaves such a choice without a selection.
    return {wxS("meq/l"), wxS("ppm CaCO3"), FromUtf8(u8"°d"), FromUtf8(u8"°f"), FromUtf8(u8"°a"), FromUtf8(u8"°e")};
}

// Builds a unit choice and selects a unit by its text, matching upper and lower case exactly. A
// text the list lacks is no error: the choice then starts with nothing selected, and the caller
// has to put up with that or choose a fallback first, as the temperature does. The parent window
// owns the choice and destroys it.
wxChoice* NewUnitChoice(wxWindow* parent, int id, const std::vector<wxString>& units, const wxString& selected,
                        const wxColour& background, const wxSize& size = wxDefaultSize) {
    wxArrayString items;
    for (const wxString& unit : units) items.Add(unit);
    auto* choice = new wxChoice(parent, id, wxDefaultPosition, size, items);
    choice->SetBackgroundColour(background);
    const int index = choice->FindString(selected, true);
    if (index != wxNOT_FOUND) choice->SetSelection(index);
    return choice;
}

// Shows the window's label in the bold header font. The toolkit styles a
// window with a new font only when it next draws it, after the layout has
// measured it with the old one: the bold label's extra size is added to the
// window's minimum, or the window and its column get too little room.
void MakeBold(wxWindow* window, const wxFont& bold) {
    // Font and best size have to be read before SetFont below, because the added room is the
    // difference between the two states. Example: a label 80 pixels wide in the normal font and 88
    // in bold raises the minimum width by 8. A bold text that is narrower adds 0 and does not
    // shrink the window.
    const wxFont normal = window->GetFont();
    const wxSize best = window->GetBestSize();
    int normalWidth = 0;
    int normalHeight = 0;
    int boldWidth = 0;
    int boldHeight = 0;
    window->GetTextExtent(window->GetLabel(), &normalWidth, &normalHeight, nullptr, nullptr, &normal);
    window->GetTextExtent(window->GetLabel(), &boldWidth, &boldHeight, nullptr, nullptr, &bold);
    window->SetFont(bold);
    window->SetMinSize(wxSize(best.GetWidth() + std::max(0, boldWidth - normalWidth),
                              best.GetHeight() + std::max(0, boldHeight - normalHeight)));
}

// A header that got a new label: its minimum is its text in its bold font.
void FitBoldText(wxStaticText* text) {
    int width = 0;
    int height = 0;
    // The font comes from the control, so MakeBold must have run on it before. The text's extent
    // alone is enough here because a static text draws nothing beside its label; a radio button
    // also needs room for its mark, which is why Localize does not use this for one.
    const wxFont font = text->GetFont();
    text->GetTextExtent(text->GetLabel(), &width, &height, nullptr, nullptr, &font);
    text->SetMinSize(wxSize(width, height));
}

wxStaticText* NewText(wxWindow* parent, const wxString& text, long style = 0) {
    return new wxStaticText(parent, wxID_STATIC, text, wxDefaultPosition, wxDefaultSize, style);
}

// wxTAB_TRAVERSAL lets the Tab key move between the controls inside the panel. A caller that
// passes its own style replaces the default and must name the flag again, as the summary does.
wxPanel* NewPlainPanel(wxWindow* parent, int id = wxID_ANY, long style = wxTAB_TRAVERSAL | wxBORDER_NONE) {
    return new wxPanel(parent, id, wxDefaultPosition, wxDefaultSize, style);
}

} // namespace

// The members are set first and the window is made afterwards in Create, since the building code
// reads the options, the liquid and the project from them. The project must not be null:
// CreateControls asks it for the display unit system at its very start. The help provider is kept
// by address and has to live as long as the panel uses it.
WaterAnalysisPanel::WaterAnalysisPanel(Project* project, int liquid, int options, wxWindow* parent,
                                       const DVHelpFileProvider& helpProvider, int id, const wxPoint& pos,
                                       const wxSize& size, long style)
    : m_project(project), m_liquid(liquid), m_options(options), m_helpProvider(&helpProvider) {
    // Row i of m_ions belongs to row i of the ion table; both grids index the two with the same
    // number. The keys must be there before Create, because AddIonRow looks up its table entry by
    // key and FindRow compares keys.
    for (size_t i = 0; i < kIonRows; ++i) m_ions[i].key = aquagui_detail::water::kIonRows[i].key;
    try {
        // Showing the panel edits nothing: the project's status is raised
        // by the first change the user makes, not by the panel appearing.
        Create(parent, id, pos, size, style);
    } catch (const std::exception& e) {
        // The builders log and rethrow at every level, so one failure leaves a trail with the
        // innermost method first. An exception in BalancePanel is logged there, then in
        // CreateIonPanel, CreateControls, Create and here, and the caller gets no panel.
        LogException("WaterAnalysisPanel", e);
        throw;
    }
}

WaterAnalysisPanel::~WaterAnalysisPanel() {
    // The window tree destroys the name fields after this part of the panel,
    // and a field may lose the focus then: it must not call back into a
    // panel that is gone.
    for (IonRow& row : m_ions)
        if (row.name != nullptr) row.name->Unbind(wxEVT_KILL_FOCUS, &WaterAnalysisPanel::OnFocusLost, this);
    // The panel does not own the project and leaves it alone. LogException and OnNameUpdate test
    // this pointer, so from here on they no longer reach it.
    m_project = nullptr;
}

bool WaterAnalysisPanel::Create(wxWindow* parent, int id, const wxPoint& pos, const wxSize& size, long style) {
    try {
        SetExtraStyle(0);
        wxPanel::Create(parent, id, pos, size, style, wxPanelNameStr);
        // The module type must be known before the controls are made: in a CP module AddIonRow
        // puts the Alkalize button where the NH4 label would be and locks that ion's input.
        if (m_project != nullptr) m_isCP = m_project->GetModuleType() == "CP";
        // CreateControls ends by showing the liquid; a commit here would
        // recalculate and change the project only because it is shown.
        CreateControls();
        // The sizer exists since CreateControls called SetSizer. Its minimum becomes the panel's
        // smallest size, so the host cannot squeeze the grids below it.
        if (GetSizer() != nullptr) GetSizer()->SetSizeHints(this);
        Centre(wxBOTH);
        return true;
    } catch (const std::exception& e) {
        LogException("Create", e);
        throw;
    }
}

// Works in a fixed order: measure the field widths, build the controls, bind the handlers, fill
// the controls from the liquid, and set what is enabled last. Filling after binding starts no
// commit, because setting a text or a selection from code sends neither wxEVT_TEXT_ENTER nor
// wxEVT_CHOICE.
void WaterAnalysisPanel::CreateControls() {
    try {
        const std::string unitSystem = DisplayUnitSystem();
        const std::vector<wxString> allUnits = AllUnits();
        const std::vector<wxString> equivalentUnits = EquivalentUnits();
        // This unit is just the first selection of the ion rows. It is text that must match an
        // entry of the unit lists exactly.
        const wxString defaultUnit =
            (m_options & WaterAnalysisOptions::DefaultUnitMgl) != 0 ? wxS("mg/l") : wxS("meq/l");

        // Field widths from the font of a text field: room for "0.0123456789".
        int w12 = 0;
        int w0 = 0;
        // A number cut at the field's edge reads as another number, so a
        // field is also as wide as the longest text its format and limits
        // give, with the room the field itself takes around its text.
        int longestInput = 0;
        int longestOutput = 0;
        {
            // The probe is a real child of the panel, as measuring needs a window with the field's
            // own font and borders. It is in no sizer, so without the Destroy below it would stay
            // visible as a stray field.
            auto* probe = new wxTextCtrl(this, wxID_ANY);
            probe->GetTextExtent(wxS("0.0123456789"), &w12, nullptr);
            probe->GetTextExtent(wxS("0"), &w0, nullptr);
            m_fieldHeight = probe->GetBestSize().GetHeight();
            // GetSizeFromTextSize adds the borders and margins of the control to the bare width of
            // the text. Eights stand for any digit in the samples. The sum of 15 ions of 999999
            // meq/l is 14999985, which has eight digits, hence the eight before the point in the
            // sample of the meq/l column.
            const auto fit = [probe](const wchar_t* text) {
                return probe->GetSizeFromTextSize(probe->GetTextExtent(text)).GetWidth();
            };
            // The grids' inputs: a tiny concentration in the automatic
            // format (six digits, an exponent of up to three); four decimals
            // of up to 999999 are shorter. The short analyses and the summary
            // take the same size.
            longestInput = fit(L"8.888888e-100");
            // The meq/l column: five decimals of a sum of up to 15 ions of
            // 999999 meq/l.
            longestOutput = fit(L"88888888.88888");
            // The others column: four decimals of up to 999999, and free CO2
            // of 999999 meq/l in mg/l with two.
            m_othersFieldWidth = std::max(fit(L"888888.8888"), fit(L"88888888.88"));
            probe->Destroy();
        }
        m_inputSize = wxSize(std::max(w12 - w0, longestInput), -1);
        // Integer arithmetic: with digits 7 pixels wide and w12 = 80 the first candidate is 80 + 5
        // * 7 / 3 = 80 + 11 = 91 pixels. The measured longest text replaces it when that is wider.
        // The height of -1 leaves the height open.
        m_outputSize = wxSize(std::max(w12 + 5 * w0 / 3, longestOutput), -1);

        // The main sizer stacks the analysis-type row, a line and the body with grids and columns.
        // The sizers of the type row are kept in members because DisableShortAnalysis shows and
        // hides them later; the sizer is attached to the panel only after everything has been
        // added.
        m_mainSizer = new wxBoxSizer(wxVERTICAL);
        m_analysisRowSizer = new wxBoxSizer(wxHORIZONTAL);
        m_mainSizer->Add(m_analysisRowSizer, 0, wxEXPAND | wxALL, 3);
        m_analysisTypeSizer = new wxBoxSizer(wxHORIZONTAL);
        m_analysisRowSizer->Add(m_analysisTypeSizer, 1, wxALL | wxALIGN_CENTER_VERTICAL, 5);

        // The three analysis types side by side.
        auto* fullBox = new wxBoxSizer(wxHORIZONTAL);
        // wxRB_GROUP starts the group, and the two radio buttons made later without the flag join
        // it, so selecting one clears the others. Another radio button of this panel created
        // between them would join the group as well.
        m_fullAnalysisRadio = new wxRadioButton(this, kFullAnalysisId, Translate(wxS("Full analysis")),
                                                wxDefaultPosition, wxDefaultSize, wxRB_GROUP);
        m_fullAnalysisRadio->SetValue(true);
        // The font of this radio button, made bold, is handed down to the headers of the grids,
        // the others column and the summary, so all of them share one face and size.
        wxFont boldFont = m_fullAnalysisRadio->GetFont();
        boldFont.SetWeight(wxFONTWEIGHT_BOLD);
        MakeBold(m_fullAnalysisRadio, boldFont);
        fullBox->Add(m_fullAnalysisRadio, 0, wxALIGN_CENTER_VERTICAL);
        m_analysisTypeSizer->Add(fullBox, 0, wxALL, 5);

        auto* tdsBox = new wxBoxSizer(wxHORIZONTAL);
        m_shortTdsRadio =
            new wxRadioButton(this, kShortTdsId, Translate(wxS("Short analysis based on TDS")) + wxS(":"));
        m_shortTdsInput = new DvTextCtrl(this, kShortTdsInputId, wxString(), wxDefaultPosition, FieldSize(m_inputSize),
                                         wxTE_PROCESS_ENTER);
        m_shortTdsInput->SetBackgroundColour(m_inputColour);
        // Matches the full analysis preselected above. The stored type decides in the end:
        // CheckAnalysisType enables or disables these controls once the liquid has been shown.
        m_shortTdsInput->Disable();
        m_shortTdsUnitLabel = NewText(this, UnitLabel("mg/l", unitSystem));
        m_shortTdsUnitLabel->Disable();
        tdsBox->Add(m_shortTdsRadio, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 3);
        tdsBox->Add(m_shortTdsInput, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 3);
        tdsBox->Add(m_shortTdsUnitLabel, 0, wxALIGN_CENTER_VERTICAL);
        m_analysisTypeSizer->Add(tdsBox, 0, wxALL, 5);

        auto* condBox = new wxBoxSizer(wxHORIZONTAL);
        m_shortCondRadio =
            new wxRadioButton(this, kShortCondId, Translate(wxS("Short analysis based on conductivity")) + wxS(":"));
        m_shortCondInput = new DvTextCtrl(this, kShortCondInputId, wxString(), wxDefaultPosition,
                                          FieldSize(m_inputSize), wxTE_PROCESS_ENTER);
        m_shortCondInput->SetBackgroundColour(m_inputColour);
        m_shortCondUnitLabel = NewText(this, UnitLabel("uS/cm", unitSystem));
        condBox->Add(m_shortCondRadio, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 3);
        condBox->Add(m_shortCondInput, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 3);
        condBox->Add(m_shortCondUnitLabel, 0, wxALIGN_CENTER_VERTICAL);
        m_analysisTypeSizer->Add(condBox, 0, wxALL, 5);

        m_analysisTypeLine = new wxStaticLine(this, wxID_STATIC, wxDefaultPosition, wxDefaultSize, wxLI_HORIZONTAL);
        m_mainSizer->Add(m_analysisTypeLine, 0, wxEXPAND | wxLEFT | wxRIGHT, 5);
        if ((m_options & WaterAnalysisOptions::HideAnalysisType) != 0) {
            // Hiding is recursive because the entry is a sizer with sizers inside. The controls
            // are still created, so CheckAnalysisType and Localize can use them without testing
            // for null, and DisableShortAnalysis(false) can bring them back.
            m_analysisRowSizer->Hide(m_analysisTypeSizer, true);
            m_mainSizer->Hide(m_analysisTypeLine);
        }

        // The ion grids, directly on the panel or in a collapsible pane.
        auto* body = new wxBoxSizer(wxHORIZONTAL);
        m_mainSizer->Add(body, 0, wxTOP | wxLEFT | wxRIGHT, 5);
        const bool collapsible = (m_options & WaterAnalysisOptions::CollapsibleIons) != 0;
        if (collapsible) {
            // The toolkit's own pane: its generic pane is not part of the GTK build.
            auto* pane = new wxCollapsiblePane(this, wxID_ANY, wxS("Ions"), wxDefaultPosition, wxDefaultSize,
                                               wxCP_NO_TLW_RESIZE);
            // The closed pane's width becomes the least width of its content. wxCP_NO_TLW_RESIZE
            // keeps the pane from resizing the top-level window, so OnCollPaneChanged has to do
            // the layout when it is opened or closed.
            const wxSize initial = pane->GetSize();
            auto* paneBox = new wxBoxSizer(wxHORIZONTAL);
            paneBox->SetMinSize(initial.GetWidth(), -1);
            // The grids must be children of GetPane(), the window that is shown and hidden, and
            // not of the collapsible pane itself.
            wxPanel* ions = CreateIonPanel(pane->GetPane(), unitSystem, allUnits, equivalentUnits, defaultUnit,
                                           m_inputSize.GetWidth(), m_outputSize.GetWidth(), boldFont);
            paneBox->Add(ions, 1, wxEXPAND | wxLEFT | wxRIGHT, 3);
            pane->GetPane()->SetSizer(paneBox);
            pane->Collapse(true);
            body->Add(pane, 1, wxEXPAND | wxALL, 0);
        } else {
            wxPanel* ions = CreateIonPanel(this, unitSystem, allUnits, equivalentUnits, defaultUnit,
                                           m_inputSize.GetWidth(), m_outputSize.GetWidth(), boldFont);
            body->Add(ions, 0, wxFIXED_MINSIZE | wxLEFT | wxRIGHT, 0);
        }
        body->Add(new wxStaticLine(this, wxID_STATIC, wxDefaultPosition, wxDefaultSize, wxLI_VERTICAL), 0,
                  wxEXPAND | wxLEFT | wxRIGHT, 5);

        // Others and summary, one under the other.
        wxPanel* column = NewPlainPanel(this);
        auto* columnBox = new wxBoxSizer(wxVERTICAL);
        // Passing the size of the unit list as the count offers all of the units for free CO2.
        columnBox->Add(CreateOthersPanel(column, unitSystem, allUnits, static_cast<int>(allUnits.size()), w0, boldFont),
                       0, wxALIGN_CENTER_HORIZONTAL | wxALL, 3);
        columnBox->Add(CreateSummaryPanel(column, unitSystem, w12, boldFont), 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 3);
        if (collapsible) columnBox->AddSpacer(40);
        column->SetSizer(columnBox);
        columnBox->Fit(column);
        body->Add(column, 0, wxEXPAND | wxLEFT, 3);
        SetSizer(m_mainSizer);
        m_mainSizer->Fit(this);

        SetTransferInfo();

        // The temperature unit has its own handler because the limits of the entered number depend
        // on the unit: they have to change, and the number has to be brought within them, before
        // the commit.
        m_tempUnit->Bind(wxEVT_CHOICE, &WaterAnalysisPanel::OnTemparatureUnitChanged, this);
        m_shortTdsInput->Bind(wxEVT_TEXT_ENTER, &WaterAnalysisPanel::OnFieldUpdate, this);
        m_shortCondInput->Bind(wxEVT_TEXT_ENTER, &WaterAnalysisPanel::OnFieldUpdate, this);
        // The tests for null in these loops are needed: without the ExtraIons option the rows of
        // the extra ions exist in m_ions but have no controls.
        for (IonRow& row : m_ions)
            if (row.unit != nullptr) row.unit->Bind(wxEVT_CHOICE, &WaterAnalysisPanel::OnFieldUpdate, this);
        for (IonRow& row : m_ions)
            if (row.orig != nullptr) row.orig->Bind(wxEVT_TEXT_ENTER, &WaterAnalysisPanel::OnFieldUpdate, this);
        // The same ten fields are listed in SetStatusBarOfInputs. A new field of the others column
        // has to go into both lists, or it would not commit on Enter or would show no hints in the
        // status bar.
        for (DvTextCtrl* input :
             {m_tempOrig, m_co2Orig, m_ph, m_turbidity, m_sdi, m_tss, m_toc, m_feTotal, m_clFree, m_h2s})
            input->Bind(wxEVT_TEXT_ENTER, &WaterAnalysisPanel::OnFieldUpdate, this);
        // The unit of free CO2 is committed like every other unit choice.
        m_co2Unit->Bind(wxEVT_CHOICE, &WaterAnalysisPanel::OnFieldUpdate, this);
        // Losing the focus is not a command event and does not travel up to the parent, so the
        // panel has to bind it on the name fields themselves. The destructor undoes exactly these
        // bindings.
        for (IonRow& row : m_ions)
            if (row.name != nullptr) row.name->Bind(wxEVT_KILL_FOCUS, &WaterAnalysisPanel::OnFocusLost, this);
        Bind(wxEVT_COLLAPSIBLEPANE_CHANGED, &WaterAnalysisPanel::OnCollPaneChanged, this);

        SetValidators(unitSystem);
        SetStatusBarOfInputs();

        // Shows the liquid without committing anything. The qualified call runs the wxWidgets
        // routine, in which the validators fill their controls, and bypasses any override.
        TransferDetail::TransferToWindow(m_transferDetails, m_project->GetUnitSystemDisplay(), 1.0);
        wxWindow::TransferDataToWindow();
        TransferDetail::TransferRangeFlags(m_transferDetails);
        // The order of this call and the next matters. For a full, extended analysis outside CP,
        // CheckAnalysisType enables both H+ and OH-. EnableInputFields then looks at the values:
        // with h.plus.meql at 0.5 it locks OH- again.
        CheckAnalysisType();
        // The switches of free CO2 and balancing show their details too.
        EnableInputFields();
    } catch (const std::exception& e) {
        LogException("CreateControls", e);
        throw;
    }
}

void WaterAnalysisPanel::SetStatusBarOfInputs() {
    wxStatusBar* statusBar = GetTopLevelStatusBar();
    // A host window without a status bar is fine: the fields then simply have no place for hints.
    if (statusBar == nullptr) return;
    // A row with a name field is an extra ion; its input is passed over here, as are rows that
    // were not built.
    for (const IonRow& row : m_ions)
        if (row.orig != nullptr && row.name == nullptr) AddStatusBar(row.orig, statusBar);
    for (DvTextCtrl* input :
         {m_tempOrig, m_co2Orig, m_ph, m_turbidity, m_sdi, m_tss, m_toc, m_feTotal, m_clFree, m_h2s})
        AddStatusBar(input, statusBar);
}

// ---------------------------------------------------------------------------
// Ion grids

wxPanel* WaterAnalysisPanel::CreateIonPanel(wxWindow* parent, const std::string& unitSystem,
                                            const std::vector<wxString>& allUnits,
                                            const std::vector<wxString>& equivalentUnits, const wxString& defaultUnit,
                                            int, int, wxFont boldFont) {
    // The rows take their widths from m_inputSize and m_outputSize, so CreateControls must have
    // measured the fields before it calls this.
    try {
        wxPanel* panel = NewPlainPanel(parent);
        auto* box = new wxBoxSizer(wxVERTICAL);
        auto* grids = new wxBoxSizer(wxHORIZONTAL);
        // The cation grid has to come first: it creates the default-unit button, whose size
        // CreateAnionGrid reads to leave an equal gap in its own header.
        grids->Add(CreateCationGrid(panel, unitSystem, allUnits, equivalentUnits, defaultUnit, boldFont), 0,
                   wxFIXED_MINSIZE | wxLEFT | wxRIGHT, 3);
        grids->Add(new wxStaticLine(panel, wxID_STATIC, wxDefaultPosition, wxDefaultSize, wxLI_VERTICAL), 0,
                   wxEXPAND | wxLEFT | wxRIGHT, 5);
        grids->Add(CreateAnionGrid(panel, unitSystem, allUnits, equivalentUnits, defaultUnit, boldFont), 0,
                   wxFIXED_MINSIZE | wxLEFT | wxRIGHT, 3);
        box->Add(grids, 0, wxFIXED_MINSIZE | wxLEFT | wxRIGHT, 3);
        box->Add(BalancePanel(panel), 0, wxFIXED_MINSIZE | wxLEFT | wxRIGHT, 3);
        box->AddSpacer(10);
        panel->SetSizer(box);
        box->Fit(panel);
        return panel;
    } catch (const std::exception& e) {
        LogException("CreateIonPanel", e);
        throw;
    }
}

// Adds one row of exactly four cells: the name, button or label, then the input, the unit and the
// value in meq/l. The grid fills its four columns strictly in the order of adding, so a branch
// that added one cell more or less would shift all rows after it.
void WaterAnalysisPanel::AddIonRow(wxWindow* parent, wxFlexGridSizer* grid, IonRow& row,
                                   const std::vector<wxString>& units, const wxString& defaultUnit, int nameId,
                                   int inputId, int unitId) {
    // The result is used without a test for "not found", which holds because the constructor
    // copied the keys from this same table. The keys are compared as text and not as pointers.
    const IonRowInfo& info =
        *std::find_if(aquagui_detail::water::kIonRows.begin(), aquagui_detail::water::kIonRows.end(),
                      [&row](const IonRowInfo& s) { return std::string(s.key) == row.key; });
    // One of three things fills the first cell, and the choice is remembered by which pointer is
    // set. Other methods rely on that: a row with a name field counts as an extra ion, and
    // IonLabel gives null for such a row and for NH4 in a CP module.
    if (IsExtraIon(info)) {
        // Enter names the ion at once, as leaving the field does.
        row.name = new wxTextCtrl(parent, nameId, wxString(), wxDefaultPosition, FieldSize(wxSize(49, -1)),
                                  wxTE_PROCESS_ENTER);
        row.name->SetBackgroundColour(m_inputColour);
        grid->Add(row.name, 0, wxALIGN_CENTER_VERTICAL | wxALL, 3);
    } else if (std::string(row.key) == "nh4" && m_isCP) {
        m_alkalizeButton = new wxButton(parent, kAlkalizeId, Translate(wxS("Alkalize")), wxDefaultPosition,
                                        wxDefaultSize, wxBU_EXACTFIT);
        m_alkalizeButton->SetToolTip(Translate(wxS("Specify alkalizing agent")));
        grid->Add(m_alkalizeButton, 0, wxALIGN_CENTER_VERTICAL | wxALL, 3);
    } else {
        row.label = NewText(parent, wxString::FromUTF8(info.label));
        grid->Add(row.label, 0, wxALIGN_CENTER_VERTICAL | wxALL, 3);
    }
    row.orig = new DvTextCtrl(parent, inputId, wxString(), wxDefaultPosition, FieldSize(m_inputSize), kInputStyle);
    row.orig->SetBackgroundColour(m_inputColour);
    grid->Add(row.orig, 0, wxALIGN_CENTER_VERTICAL | wxALL, 3);
    // The first choice of each kind is made in its natural size, and the reference stores that
    // size in the member. Later choices of the kind reuse it, so the unit columns are equally wide
    // in both grids. Entry 1 is for the lists of equivalent units, entry 0 for the full lists.
    wxSize& choiceSize = m_unitChoiceSizes[info.equivalentUnitsOnly ? 1 : 0];
    row.unit = NewUnitChoice(parent, unitId, units, defaultUnit, m_inputColour, choiceSize);
    if (choiceSize == wxDefaultSize) choiceSize = row.unit->GetSize();
    grid->Add(row.unit, 0, wxALIGN_CENTER_VERTICAL | wxALL, 3);
    row.meql = new DvTextCtrl(parent, wxID_ANY, wxString(), wxDefaultPosition, FieldSize(m_outputSize), kOutputStyle);
    grid->Add(row.meql, 0, wxALIGN_CENTER_VERTICAL | wxALL, 3);
    // The button stays set once it exists, so the key is tested too; otherwise every row added
    // after NH4 would be locked as well. CheckAnalysisType keeps the same rule and leaves NH4
    // disabled in a CP module.
    if (m_alkalizeButton != nullptr && std::string(row.key) == "nh4") {
        row.orig->Disable();
        row.unit->Disable();
    }
}

// Adds the sum row and the make-up row ("+ Na" or "+ Cl") to either grid. The references pick the
// members of the chosen side, so the assignments below fill m_sumC and m_naPlus, or m_sumA and
// m_clPlus.
void WaterAnalysisPanel::AddSumRows(wxWindow* parent, wxFlexGridSizer* grid, bool cations) {
    wxStaticText*& sumLabel = cations ? m_sumCLabel : m_sumALabel;
    DvTextCtrl*& sum = cations ? m_sumC : m_sumA;
    wxStaticText*& makeUpLabel = cations ? m_naPlusLabel : m_clPlusLabel;
    DvTextCtrl*& makeUp = cations ? m_naPlus : m_clPlus;

    sumLabel = NewText(parent, Translate(cations ? wxS("Sum C") : wxS("Sum A")) + wxS(":"));
    grid->Add(sumLabel, 0, wxALIGN_CENTER_VERTICAL | wxALL, 3);
    // Two empty cells stand under the input and unit columns, which puts the value into the fourth
    // column under the ions' meq/l.
    grid->Add(1, 4);
    grid->Add(1, 4);
    sum = new DvTextCtrl(parent, wxID_ANY, wxString(), wxDefaultPosition, FieldSize(m_outputSize), kOutputStyle);
    grid->Add(sum, 0, wxALIGN_CENTER_VERTICAL | wxALL, 3);

    makeUpLabel = NewText(parent, cations ? wxS("+ Na:") : wxS("+ Cl:"));
    grid->Add(makeUpLabel, 0, wxALIGN_CENTER_VERTICAL | wxALL, 3);
    grid->Add(1, 4);
    grid->Add(1, 4);
    makeUp = new DvTextCtrl(parent, wxID_ANY, wxString(), wxDefaultPosition, FieldSize(m_outputSize), kOutputStyle);
    grid->Add(makeUp, 0, wxALIGN_CENTER_VERTICAL | wxALL, 3);
}

wxPanel* WaterAnalysisPanel::CreateCationGrid(wxWindow* parent, const std::string& unitSystem,
                                              const std::vector<wxString>& allUnits,
                                              const std::vector<wxString>& equivalentUnits, const wxString& defaultUnit,
                                              const wxFont& boldFont) {
    try {
        wxPanel* panel = NewPlainPanel(parent);
        m_cationSizer = new wxFlexGridSizer(4, 0, 0);

        m_cationsHeader = NewText(panel, Translate(wxS("Cations")));
        MakeBold(m_cationsHeader, boldFont);
        m_cationSizer->Add(m_cationsHeader, 0, wxALIGN_CENTER_VERTICAL | wxALL, 3);
        m_cationOriginalHeader = NewText(panel, Translate(wxS("Original")));
        m_cationSizer->Add(m_cationOriginalHeader, 0, wxALIGN_CENTER | wxALL, 3);
        auto* unitBox = new wxBoxSizer(wxHORIZONTAL);
        m_cationUnitHeader = NewText(panel, Translate(wxS("Unit")));
        unitBox->Add(m_cationUnitHeader, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 3);
        wxBitmap arrow = GetBitmapResource(wxS("/icons/arrowdown.xpm"));
        // The archive may lack the picture; the toolkit's own arrow stands in.
        if (!arrow.IsOk()) arrow = wxArtProvider::GetBitmap(wxART_GO_DOWN, wxART_BUTTON);
        m_defaultUnitButton =
            new wxBitmapButton(panel, kDefaultUnitId, arrow, wxDefaultPosition, wxDefaultSize, wxBU_AUTODRAW);
        m_defaultUnitButton->SetToolTip(Translate(wxS("Set default unit (based on 'Na' unit)")));
        m_defaultUnitButton->Bind(wxEVT_BUTTON, &WaterAnalysisPanel::OnDefaultUnitClicked, this);
        unitBox->Add(m_defaultUnitButton, 0, wxALIGN_CENTER_VERTICAL);
        m_cationSizer->Add(unitBox, 0, wxALIGN_CENTER | wxALL, 3);
        // Made in "iso"; UpdateUnits shows it in the display unit system.
        m_cationMeqlHeader = NewText(panel, UnitLabel("meq/l", "iso"), wxALIGN_CENTRE_HORIZONTAL);
        m_cationSizer->Add(m_cationMeqlHeader, 0, wxALIGN_CENTER | wxALL, 3);

        const bool extra = (m_options & WaterAnalysisOptions::ExtraIons) != 0;
        wxChoice* lastUnit = nullptr;
        // The table holds the cations before kFirstAnionRow and the anions from there on. The
        // index is that of the whole table and also selects the row in m_ions, so skipped rows
        // must not be counted out.
        for (size_t i = 0; i < kFirstAnionRow; ++i) {
            const IonRowInfo& info = aquagui_detail::water::kIonRows[i];
            if (IsExtraIon(info) && !extra) continue;
            // The blank rows are added at one place per run. With the extra ions that place is
            // before x1; without them x1 was skipped just above, and H+ marks the place instead.
            if (std::string(info.key) == "x1" || (!extra && std::string(info.key) == "h.plus")) {
                // Two blank rows: the cation grid is as deep as the anion grid
                // up to the extra ions, so both grids' later rows line up. A
                // blank row takes the border of a unit choice's row as well.
                const int height = lastUnit != nullptr ? lastUnit->GetBestSize().GetHeight() : 4;
                // Each blank row needs its four cells like any other. The first cell sets the
                // height: a unit choice 24 pixels high gives 24 plus a border of 3 above and
                // below, 30 in all.
                for (int blank = 0; blank < 2; ++blank) {
                    m_cationSizer->Add(1, height, 0, wxALL, 3);
                    m_cationSizer->Add(1, 4);
                    m_cationSizer->Add(1, 4);
                    m_cationSizer->Add(1, 4);
                }
            }
            // ExtraRowOfId finds an extra ion by the last digit of a control's id: 0 to 3 mean x1,
            // x2, y1 and y2. The name, input and unit ids of one extra ion must therefore end in
            // the same digit. For other ions AddIonRow does not use the name id.
            AddIonRow(panel, m_cationSizer, m_ions[i], info.equivalentUnitsOnly ? equivalentUnits : allUnits,
                      defaultUnit, kFirstNameId + info.nameIndex, info.inputId, info.unitId);
            lastUnit = m_ions[i].unit;
        }
        AddSumRows(panel, m_cationSizer, true);
        panel->SetSizer(m_cationSizer);
        m_cationSizer->Fit(panel);
        (void)unitSystem;
        return panel;
    } catch (const std::exception& e) {
        LogException("CreateCationGrid", e);
        throw;
    }
}

wxPanel* WaterAnalysisPanel::CreateAnionGrid(wxWindow* parent, const std::string& unitSystem,
                                             const std::vector<wxString>& allUnits,
                                             const std::vector<wxString>& equivalentUnits, const wxString& defaultUnit,
                                             wxFont boldFont) {
    try {
        wxPanel* panel = NewPlainPanel(parent);
        m_anionSizer = new wxFlexGridSizer(4, 0, 0);

        m_anionsHeader = NewText(panel, Translate(wxS("Anions")));
        MakeBold(m_anionsHeader, boldFont);
        m_anionSizer->Add(m_anionsHeader, 0, wxALIGN_CENTER_VERTICAL | wxALL, 3);
        m_anionOriginalHeader = NewText(panel, Translate(wxS("Original")));
        m_anionSizer->Add(m_anionOriginalHeader, 0, wxALIGN_CENTER | wxALL, 3);
        // The gap added to this box gives the header row the height the button causes in the
        // cation grid, so that the first ion rows of both grids are level. If no button has been
        // made, 18 by 21 pixels are used.
        auto* unitBox = new wxBoxSizer(wxHORIZONTAL);
        m_anionUnitHeader = NewText(panel, Translate(wxS("Unit")));
        unitBox->Add(m_anionUnitHeader, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 3);
        // Where the cation grid has its default-unit button.
        unitBox->Add(m_defaultUnitButton != nullptr ? m_defaultUnitButton->GetBestSize().GetWidth() : 18,
                     m_defaultUnitButton != nullptr ? m_defaultUnitButton->GetBestSize().GetHeight() : 21);
        m_anionSizer->Add(unitBox, 0, wxALIGN_CENTER | wxALL, 3);
        m_anionMeqlHeader = NewText(panel, UnitLabel("meq/l", unitSystem), wxALIGN_CENTRE_HORIZONTAL);
        m_anionSizer->Add(m_anionMeqlHeader, 0, wxALIGN_CENTER | wxALL, 3);

        const bool extra = (m_options & WaterAnalysisOptions::ExtraIons) != 0;
        for (size_t i = kFirstAnionRow; i < kIonRows; ++i) {
            const IonRowInfo& info = aquagui_detail::water::kIonRows[i];
            if (IsExtraIon(info) && !extra) continue;
            AddIonRow(panel, m_anionSizer, m_ions[i], info.equivalentUnitsOnly ? equivalentUnits : allUnits,
                      defaultUnit, kFirstNameId + info.nameIndex, info.inputId, info.unitId);
        }
        AddSumRows(panel, m_anionSizer, false);
        panel->SetSizer(m_anionSizer);
        m_anionSizer->Fit(panel);
        return panel;
    } catch (const std::exception& e) {
        LogException("CreateAnionGrid", e);
        throw;
    }
}

wxPanel* WaterAnalysisPanel::BalancePanel(wxPanel* parent) {
    try {
        wxPanel* panel = NewPlainPanel(parent);
        auto* box = new wxBoxSizer(wxHORIZONTAL);
        // m_balanceAuto and m_balancePH are copies of the liquid's details, and SwitchChanged
        // keeps both in step with them. A missing detail reads as off. Setting the check boxes
        // from code sends no event, so showing the stored state does not run SwitchChanged.
        m_balanceAuto = LiquidBool(wxS("liquid/balance.auto"));
        m_balanceAutoCheck = new wxCheckBox(panel, kBalanceAutoId, Translate(wxS("Automatic balancing")));
        m_balanceAutoCheck->SetValue(m_balanceAuto);
        m_balancePH = LiquidBool(wxS("liquid/balance.ph"));
        m_balancePHCheck =
            new wxCheckBox(panel, kBalancePhId, Translate(wxS("Include H+ and OH- in automatic balancing")));
        m_balancePHCheck->SetValue(m_balancePH);
        box->Add(m_balanceAutoCheck, 0, wxALIGN_CENTER_VERTICAL | wxLEFT | wxRIGHT, 3);
        box->Add(m_balancePHCheck, 0, wxALIGN_CENTER_VERTICAL | wxLEFT | wxRIGHT, 3);
        panel->SetSizer(box);
        box->Fit(panel);
        return panel;
    } catch (const std::exception& e) {
        LogException("BalancePanel", e);
        throw;
    }
}

// ---------------------------------------------------------------------------
// Others and summary

wxPanel* WaterAnalysisPanel::CreateOthersPanel(wxWindow* parent, const std::string& unitSystem,
                                               const std::vector<wxString>& allUnits, int unitCount, int digitWidth,
                                               const wxFont& boldFont) {
    try {
        wxPanel* panel = NewPlainPanel(parent);
        // The cells are placed by row and column, and no two items may share one. Row 0 is the
        // header, rows 1 to 3 hold temperature, pH and free CO2, rows 4 and 9 are gaps, and the
        // table further down uses 5 to 8 and 10 to 12.
        auto* grid = new wxGridBagSizer(0, 0);
        const wxSize fieldSize = FieldSize(wxSize(std::max(8 * digitWidth, m_othersFieldWidth), -1));
        const int labelFlags = wxALIGN_CENTER_VERTICAL | wxALL;
        const int fieldFlags = wxALIGN_CENTER_VERTICAL | wxALL;
        // Both helpers hold references to the locals of this method and must not be kept beyond
        // it.
        const auto input = [&](int id) {
            auto* ctrl = new DvTextCtrl(panel, id, wxString(), wxDefaultPosition, fieldSize, kInputStyle);
            ctrl->SetBackgroundColour(m_inputColour);
            return ctrl;
        };
        const auto output = [&](int id) {
            return new DvTextCtrl(panel, id, wxString(), wxDefaultPosition, fieldSize,
                                  wxTE_READONLY | wxTE_RIGHT | wxTE_RICH2);
        };

        m_othersHeader = NewText(panel, Translate(wxS("Others")));
        MakeBold(m_othersHeader, boldFont);
        grid->Add(m_othersHeader, wxGBPosition(0, 0), wxDefaultSpan, labelFlags, 3);
        grid->Add(1, 1, wxGBPosition(0, 1), wxGBSpan(1, 3));

        // Temperature: as entered, in its own unit, and in the display unit system.
        m_tempLabel = NewText(panel, Translate(wxS("Temperature")) + wxS(":"));
        grid->Add(m_tempLabel, wxGBPosition(1, 0), wxDefaultSpan, labelFlags, 3);
        m_tempOrig = input(kTempOrigId);
        grid->Add(m_tempOrig, wxGBPosition(1, 1), wxDefaultSpan, fieldFlags, 3);
        // A stored unit the choice does not offer counts as degrees Celsius,
        // as the model reads it; the detail is written by the next commit,
        // not by showing the panel.
        m_tempUnitValue = LiquidText(wxS("liquid/temp.unit"));
        const std::vector<wxString> temperatureUnits = {FromUtf8(u8"°C"), FromUtf8(u8"°F"), wxS("K")};
        // The comparison is exact, so a missing detail, which LiquidText returns as an empty text,
        // falls back to degrees Celsius as well.
        if (std::find(temperatureUnits.begin(), temperatureUnits.end(), m_tempUnitValue) == temperatureUnits.end())
            m_tempUnitValue = FromUtf8(u8"°C");
        m_tempUnit = NewUnitChoice(panel, kTempUnitId, temperatureUnits, m_tempUnitValue, m_inputColour);
        grid->Add(m_tempUnit, wxGBPosition(1, 2), wxDefaultSpan, fieldFlags, 3);
        m_temp = output(kTempId);
        grid->Add(m_temp, wxGBPosition(1, 3), wxDefaultSpan, fieldFlags, 3);
        // A u8 literal consists of char8_t since C++20, while UnitLabel takes a const char
        // pointer. The cast leaves the bytes as they are, and they are the UTF-8 that UnitLabel
        // expects.
        m_tempUnitLabel = NewText(panel, UnitLabel(reinterpret_cast<const char*>(u8"°C"), unitSystem));
        grid->Add(m_tempUnitLabel, wxGBPosition(1, 4), wxDefaultSpan, labelFlags, 3);

        // pH with the switch and the calculator of free CO2.
        m_phLabel = NewText(panel, Translate(wxS("pH")) + wxS(":"));
        grid->Add(m_phLabel, wxGBPosition(2, 0), wxDefaultSpan, labelFlags, 3);
        m_ph = input(kPhId);
        grid->Add(m_ph, wxGBPosition(2, 1), wxDefaultSpan, fieldFlags, 3);
        auto* co2Box = new wxBoxSizer(wxHORIZONTAL);
        m_calculateCO2Check = new wxCheckBox(panel, kCalculateCo2Id, Translate(wxS("Calculate CO2")), wxDefaultPosition,
                                             wxDefaultSize, wxALIGN_RIGHT);
        co2Box->Add(m_calculateCO2Check, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 3);
        m_co2CalculatorButton = new DvButton(panel, kCo2CalculatorId, wxS("CO2 Calculator"), wxDefaultPosition,
                                             wxDefaultSize, wxBU_EXACTFIT);
        m_co2CalculatorButton->SetToolTip(wxS("Open CO2 Calculator"));
        co2Box->Add(m_co2CalculatorButton, 0, wxALIGN_CENTER_VERTICAL);
        grid->Add(co2Box, wxGBPosition(2, 2), wxGBSpan(1, 3), wxALIGN_CENTER_VERTICAL | wxALL, 3);

        // Free CO2 as entered and in mg/l.
        m_co2Label = NewText(panel, wxS("CO2:"));
        grid->Add(m_co2Label, wxGBPosition(3, 0), wxDefaultSpan, labelFlags, 3);
        m_co2Orig = input(wxID_ANY);
        grid->Add(m_co2Orig, wxGBPosition(3, 1), wxDefaultSpan, fieldFlags, 3);
        // Unlike the temperature, free CO2 gets no substitute unit: a stored text that is not in
        // the list leaves the choice without a selection.
        m_co2UnitValue = LiquidText(wxS("liquid/co2.unit"));
        // The count is kept between 0 and the length of the list, so the end of the copied range
        // stays inside it: a negative count gives an empty list, and one that is too large gives
        // the whole list.
        std::vector<wxString> co2Units(allUnits.begin(),
                                       allUnits.begin() + std::min<size_t>(allUnits.size(), std::max(unitCount, 0)));
        m_co2Unit = NewUnitChoice(panel, kTempUnitId, co2Units, m_co2UnitValue, m_inputColour);
        // Both unit choices show their longest unit whole ("ppm CaCO3" of
        // free CO2), one as wide as the other.
        const int choiceWidth = std::max(
            {8 * digitWidth * 11 / 10, m_tempUnit->GetBestSize().GetWidth(), m_co2Unit->GetBestSize().GetWidth()});
        // With digits 7 pixels wide the first candidate is 8 * 7 * 11 / 10 = 61 pixels in integer
        // arithmetic; the natural width of either choice replaces it when it is larger.
        for (wxChoice* choice : {m_tempUnit, m_co2Unit}) choice->SetMinSize(wxSize(choiceWidth, -1));
        grid->Add(m_co2Unit, wxGBPosition(3, 2), wxDefaultSpan, fieldFlags, 3);
        m_co2Mgl = output(wxID_ANY);
        grid->Add(m_co2Mgl, wxGBPosition(3, 3), wxDefaultSpan, fieldFlags, 3);
        m_co2UnitLabel = NewText(panel, UnitLabel("mg/l", unitSystem));
        grid->Add(m_co2UnitLabel, wxGBPosition(3, 4), wxDefaultSpan, labelFlags, 3);
        grid->Add(1, 4, wxGBPosition(4, 0));

        // Holds the addresses of the panel's member pointers, so that the loop below can create
        // the controls and store them in the members by which the other methods know them.
        struct OtherRow {
            wxStaticText** label;
            DvTextCtrl** input;
            wxStaticText** unitLabel;
            const char* text;
            const char* isoUnit;
            int row;
        };
        const OtherRow rows[] = {
            {&m_turbidityLabel, &m_turbidity, &m_turbidityUnitLabel, "Turbidity", "NTU", 5},
            {&m_sdiLabel, &m_sdi, &m_sdiUnitLabel, "SDI", "", 6},
            {&m_tssLabel, &m_tss, &m_tssUnitLabel, "TSS", "ppm", 7},
            {&m_tocLabel, &m_toc, &m_tocUnitLabel, "TOC", "ppm", 8},
            {&m_feTotalLabel, &m_feTotal, &m_feTotalUnitLabel, "Fe (total)", "ppm", 10},
            {&m_clFreeLabel, &m_clFree, &m_clFreeUnitLabel, "Free chlorine", "ppm", 11},
            {&m_h2sLabel, &m_h2s, &m_h2sUnitLabel, "H2S", "ppm", 12},
        };
        // The texts are also the keys for translation, and Localize names them again one by one. A
        // label changed here has to be changed there too, or it would switch to another text when
        // the language changes.
        for (const OtherRow& r : rows) {
            *r.label = NewText(panel, Translate(wxString::FromUTF8(r.text)) + wxS(":"));
            grid->Add(*r.label, wxGBPosition(r.row, 0), wxDefaultSpan, labelFlags, 3);
            *r.input = input(wxID_ANY);
            grid->Add(*r.input, wxGBPosition(r.row, 1), wxDefaultSpan, fieldFlags, 3);
            *r.unitLabel = NewText(panel, UnitLabel(r.isoUnit, unitSystem));
            grid->Add(*r.unitLabel, wxGBPosition(r.row, 2), wxDefaultSpan, labelFlags, 3);
        }
        grid->Add(1, 4, wxGBPosition(9, 0));

        panel->SetSizer(grid);
        grid->Fit(panel);
        return panel;
    } catch (const std::exception& e) {
        LogException("CreateOthersPanel", e);
        throw;
    }
}

wxPanel* WaterAnalysisPanel::CreateSummaryPanel(wxPanel* parent, const std::string& unitSystem, int, wxFont boldFont) {
    try {
        wxPanel* panel = NewPlainPanel(parent, kSummaryId, wxTAB_TRAVERSAL | wxBORDER_SUNKEN);
        panel->SetBackgroundColour(wxColour(254, 244, 231));
        auto* box = new wxBoxSizer(wxVERTICAL);
        m_summaryHeader = NewText(panel, Translate(wxS("Summary")));
        MakeBold(m_summaryHeader, boldFont);
        box->Add(m_summaryHeader, 0, wxALL, 5);
        auto* grid = new wxFlexGridSizer(3, 0, 0);
        // Fills one line of the three-column grid and stores the controls in the members passed by
        // reference. Without a unit label an empty cell is added instead, because a missing cell
        // would pull the next line's label up into the third column.
        const auto row = [&](wxStaticText*& label, const wxString& text, DvTextCtrl*& output, wxStaticText** unitLabel,
                             const char* isoUnit) {
            label = NewText(panel, text);
            grid->Add(label, 0, wxALIGN_CENTER_VERTICAL | wxALL, 3);
            output =
                new DvTextCtrl(panel, wxID_ANY, wxString(), wxDefaultPosition, FieldSize(m_inputSize), kOutputStyle);
            grid->Add(output, 0, wxALIGN_CENTER_VERTICAL | wxALL, 3);
            if (unitLabel != nullptr) {
                *unitLabel = NewText(panel, UnitLabel(isoUnit, unitSystem));
                grid->Add(*unitLabel, 0, wxALIGN_CENTER_VERTICAL | wxALL, 3);
            } else {
                grid->Add(1, 4);
            }
        };
        row(m_tdsLabel, Translate(wxS("TDS")) + wxS(":"), m_tds, &m_tdsUnitLabel, "mg/l");
        row(m_condLabel, Translate(wxS("Conductivity")) + wxS(":"), m_cond, &m_condUnitLabel, "uS/cm");
        row(m_cond25Label, Translate(wxS("Conductivity")) + wxS(" @ 25 ") + FromUtf8(u8"°C") + wxS(":"), m_cond25,
            &m_cond25UnitLabel, "uS/cm");
        // Without this option the four members filled here get no control. Localize tests the same
        // option before it touches the two labels, and other code that uses them has to do so too.
        if ((m_options & WaterAnalysisOptions::OsmoticPressure) != 0) {
            row(m_osmoticPressureLabel, Translate(wxS("Osmotic pressure")) + wxS(":"), m_osmoticPressure,
                &m_osmoticPressureUnitLabel, "kPa");
            row(m_ionicStrengthLabel, Translate(wxS("Ionic strength")) + wxS(":"), m_ionicStrength, nullptr, "");
        }
        box->Add(grid, 0, wxFIXED_MINSIZE | wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 3);
        panel->SetSizer(box);
        box->Fit(panel);
        return panel;
    } catch (const std::exception& e) {
        LogException("CreateSummaryPanel", e);
        throw;
    }
}

// ---------------------------------------------------------------------------
// Enabling

void WaterAnalysisPanel::EnableInputFields() {
    try {
        // The three rows are used without tests for null, so their keys must be in the ion table
        // and their controls must have been built before the first call.
        IonRow* hPlus = FindRow(wxS("h.plus"));
        IonRow* ohMinus = FindRow(wxS("oh.minus"));
        IonRow* co3 = FindRow(wxS("co3"));
        // Input and unit go together: a unit that could still be changed next to a locked number
        // would alter the meaning of that number.
        const auto enablePair = [](IonRow* row, bool enable) {
            row->orig->Enable(enable);
            row->unit->Enable(enable);
        };
        if (m_extended) {
            if (!m_isCP) {
                // Decides from the stored values and not from the fields. With H+ at 0.2 and OH-
                // at 0, H+ stays open and OH- is locked; with H+ at 0 and OH- at 0.3 it is the
                // other way round; with both at 0 both are open. If both are above 0, H+ wins. In
                // a short analysis m_fullAnalysis is false and both are locked.
                const double h = LiquidDouble(wxS("liquid/h.plus.meql"));
                const double o = LiquidDouble(wxS("liquid/oh.minus.meql"));
                if (h > 0.0) {
                    enablePair(hPlus, m_fullAnalysis);
                    enablePair(ohMinus, false);
                } else {
                    enablePair(hPlus, o > 0.0 ? false : m_fullAnalysis);
                    enablePair(ohMinus, m_fullAnalysis);
                }
            } else {
                // In a CP module H+ and OH- are results: NormalizeLiquid ends with
                // CalculateAlkalization there, which normalises both ions after the dose. The pH
                // field is locked for the same module.
                enablePair(hPlus, false);
                enablePair(ohMinus, false);
                m_ph->Disable();
            }
            enablePair(co3, m_fullAnalysis);
            const bool calculateCo2 = LiquidBool(wxS("liquid/calculate.co2"));
            m_calculateCO2Check->Enable();
            m_calculateCO2Check->SetValue(calculateCo2);
            // Free CO2 can be entered only while it is not calculated. CheckAnalysisType applies
            // the same condition, so a change to it belongs in both methods.
            m_co2Orig->Enable(m_fullAnalysis && !calculateCo2);
            m_co2Unit->Enable(m_fullAnalysis && !calculateCo2);
            m_balanceAutoCheck->Enable();
        } else {
            enablePair(hPlus, false);
            enablePair(co3, false);
            enablePair(ohMinus, false);
            m_co2Orig->Disable();
            m_co2Unit->Disable();
            m_calculateCO2Check->Disable();
            // The tick is for display: this line writes no detail and sends no event, so the
            // stored liquid/calculate.co2 may differ from what the locked box shows.
            m_calculateCO2Check->SetValue(true);
            m_ph->Enable(!m_isCP);
            // In an RO module the switch for automatic balancing can be used only in the extended
            // mode; the branch above enables it for every module.
            m_balanceAutoCheck->Enable(m_project->GetModuleType() != "RO");
        }
        // Reads the member and not the detail. SwitchChanged therefore updates m_balanceAuto
        // before it calls this method.
        m_balancePHCheck->Enable(m_balanceAuto);
    } catch (const std::exception& e) {
        LogException("EnableInputFields", e);
        throw;
    }
}

// Clears H+ and OH- for a switch to the full analysis; OnAnalysisFullSelected calls it before it
// shows and commits the liquid. A CP module is left out because its two values come from the
// alkalization.
void WaterAnalysisPanel::InitializeExtended() {
    try {
        if (m_isCP) return;
        for (const char* ion : {"h.plus", "oh.minus"}) {
            // The three values have to go together. NormalizeIon derives meq/l and mg/l from the
            // value as entered, so clearing the derived ones alone would not last beyond the next
            // normalisation.
            for (const char* suffix : {".meql", ".mgl", ".orig"})
                if (DetailData* d = LiquidDetail(Key(ion, suffix))) d->SetValue(0.0);
            if (DetailData* d = LiquidDetail(Key(ion, ".unit"))) d->SetValue(wxString(wxS("meq/l")));
        }
    } catch (const std::exception& e) {
        LogException("InitializeExtended", e);
        throw;
    }
}

// Hides the whole type row with its line, the full analysis included, or shows it again. Just the
// view changes: a liquid stored as SHORT_TDS keeps that type and is still calculated by it.
void WaterAnalysisPanel::DisableShortAnalysis(bool disable) {
    m_analysisRowSizer->Show(m_analysisTypeSizer, !disable, true);
    m_mainSizer->Show(m_analysisTypeLine, !disable);
    m_mainSizer->Fit(this);
    m_mainSizer->SetSizeHints(this);
    Layout();
}

void WaterAnalysisPanel::EnableDefaultUnitButton(bool enable) {
    // The wish is remembered because the button also depends on the analysis type. Enabled during
    // a short analysis, it stays grey until CheckAnalysisType runs with a full analysis.
    m_defaultUnitButtonEnabled = enable;
    CheckAnalysisType();
}

// Sets all translated texts again in place; the controls, their values and the liquid are
// untouched. The keys must be the same as where the controls were created.
void WaterAnalysisPanel::Localize() {
    try {
        // Shown by now: the toolkit measures the bold label itself.
        m_fullAnalysisRadio->SetMinSize(wxDefaultSize);
        m_fullAnalysisRadio->SetLabel(Translate(wxS("Full analysis")));
        m_shortTdsRadio->SetLabel(Translate(wxS("Short analysis based on TDS")) + wxS(":"));
        m_shortCondRadio->SetLabel(Translate(wxS("Short analysis based on conductivity")) + wxS(":"));
        m_cationsHeader->SetLabel(Translate(wxS("Cations")));
        // MakeBold fixed the header's minimum for the old text. Without measuring again, a longer
        // translation would be cut off and a shorter one would keep too much room.
        FitBoldText(m_cationsHeader);
        m_cationOriginalHeader->SetLabel(Translate(wxS("Original")));
        m_cationUnitHeader->SetLabel(Translate(wxS("Unit")));
        m_defaultUnitButton->SetToolTip(Translate(wxS("Set default unit (based on 'Na' unit)")));
        m_sumCLabel->SetLabel(Translate(wxS("Sum C")) + wxS(":"));
        m_anionsHeader->SetLabel(Translate(wxS("Anions")));
        FitBoldText(m_anionsHeader);
        m_anionOriginalHeader->SetLabel(Translate(wxS("Original")));
        m_anionUnitHeader->SetLabel(Translate(wxS("Unit")));
        m_sumALabel->SetLabel(Translate(wxS("Sum A")) + wxS(":"));
        m_othersHeader->SetLabel(Translate(wxS("Others")));
        FitBoldText(m_othersHeader);
        // The button exists only in a CP module; elsewhere NH4 has a plain label.
        if (m_alkalizeButton != nullptr) {
            m_alkalizeButton->SetLabel(Translate(wxS("Alkalize")));
            m_alkalizeButton->SetToolTip(Translate(wxS("Specify alkalizing agent")));
        }
        m_balanceAutoCheck->SetLabel(Translate(wxS("Automatic balancing")));
        m_balancePHCheck->SetLabel(Translate(wxS("Include H+ and OH- in automatic balancing")));
        m_tempLabel->SetLabel(Translate(wxS("Temperature")) + wxS(":"));
        m_phLabel->SetLabel(Translate(wxS("pH")) + wxS(":"));
        m_calculateCO2Check->SetLabel(Translate(wxS("Calculate CO2")));
        m_turbidityLabel->SetLabel(Translate(wxS("Turbidity")) + wxS(":"));
        m_sdiLabel->SetLabel(Translate(wxS("SDI")) + wxS(":"));
        m_tssLabel->SetLabel(Translate(wxS("TSS")) + wxS(":"));
        m_tocLabel->SetLabel(Translate(wxS("TOC")) + wxS(":"));
        m_feTotalLabel->SetLabel(Translate(wxS("Fe (total)")) + wxS(":"));
        m_clFreeLabel->SetLabel(Translate(wxS("Free chlorine")) + wxS(":"));
        m_h2sLabel->SetLabel(Translate(wxS("H2S")) + wxS(":"));
        m_summaryHeader->SetLabel(Translate(wxS("Summary")));
        FitBoldText(m_summaryHeader);
        m_tdsLabel->SetLabel(Translate(wxS("TDS")) + wxS(":"));
        m_condLabel->SetLabel(Translate(wxS("Conductivity")) + wxS(":"));
        m_cond25Label->SetLabel(Translate(wxS("Conductivity")) + wxS(" @ 25 ") + FromUtf8(u8"°C") + wxS(":"));
        if ((m_options & WaterAnalysisOptions::OsmoticPressure) != 0) {
            m_osmoticPressureLabel->SetLabel(Translate(wxS("Osmotic pressure")) + wxS(":"));
            m_ionicStrengthLabel->SetLabel(Translate(wxS("Ionic strength")) + wxS(":"));
        }
        m_co2CalculatorButton->Localize(DisplayUnitSystem());
        // Has to come after the last label has changed, as it measures the texts as they are at
        // this moment.
        RefitColumns();
    } catch (const std::exception& e) {
        LogException("Localize", e);
        throw;
    }
}

// ---------------------------------------------------------------------------
// Small services

void WaterAnalysisPanel::RefitColumns() {
    // The grids and columns keep the room they were built with (a fixed
    // minimum size); texts that changed their width need it measured again,
    // up to the panel, or they are cut off.
    if (m_cationSizer == nullptr || m_anionSizer == nullptr) return;
    // The four columns are the panels of the cations, the anions, the others and the summary, each
    // reached through something it contains.
    for (wxWindow* column : {m_cationSizer->GetContainingWindow(), m_anionSizer->GetContainingWindow(),
                             m_tempLabel->GetParent(), m_tdsLabel->GetParent()}) {
        // Climbs from the inside out, since an outer window's size depends on the inner ones.
        // Windows shared by two columns are measured twice: the panel around both grids gets its
        // final size on the second pass, when the anion grid has been measured too.
        for (wxWindow* window = column; window != nullptr && window != this; window = window->GetParent()) {
            if (window->GetSizer() == nullptr) continue;
            window->SetMinSize(wxDefaultSize);
            const wxSize size = window->GetSizer()->GetMinSize();
            window->SetMinSize(size);
            // An item added with wxFIXED_MINSIZE keeps the size it had when it was added and does
            // not ask the window again, so the new size has to be written into the item. The
            // search is recursive because a column can sit in a nested sizer, as the two grids do.
            if (wxSizer* outer = window->GetParent() != nullptr ? window->GetParent()->GetSizer() : nullptr)
                if (wxSizerItem* item = outer->GetItem(window, true)) item->SetMinSize(size);
        }
    }
    m_mainSizer->SetSizeHints(this);
    Layout();
    if (GetParent() != nullptr) GetParent()->Layout();
}

// Looks the row up by its exact key and returns null for an unknown one. A row that is found need
// not have controls: without the ExtraIons option x1 is found, but its pointers are null, so
// callers have to test the control as well.
WaterAnalysisPanel::IonRow* WaterAnalysisPanel::FindRow(const wxString& ion) {
    for (IonRow& row : m_ions)
        if (ion == row.key) return &row;
    return nullptr;
}

const WaterAnalysisPanel::IonRow* WaterAnalysisPanel::FindRow(const wxString& ion) const {
    for (const IonRow& row : m_ions)
        if (ion == row.key) return &row;
    return nullptr;
}

// Null means either an unknown ion or an extra ion whose row was not built; the caller cannot tell
// the two apart. The same goes for the unit choice and the meq/l field below.
DvTextCtrl* WaterAnalysisPanel::IonInput(const wxString& ion) const {
    const IonRow* row = FindRow(ion);
    return row != nullptr ? row->orig : nullptr;
}

wxChoice* WaterAnalysisPanel::IonUnitChoice(const wxString& ion) const {
    const IonRow* row = FindRow(ion);
    return row != nullptr ? row->unit : nullptr;
}

DvTextCtrl* WaterAnalysisPanel::IonMeqlOutput(const wxString& ion) const {
    const IonRow* row = FindRow(ion);
    return row != nullptr ? row->meql : nullptr;
}

wxStaticText* WaterAnalysisPanel::IonLabel(const wxString& ion) const {
    const IonRow* row = FindRow(ion);
    return row != nullptr ? row->label : nullptr;
}

// Gives a field for the extra ions alone; ordinary ions have a fixed label and return null here.
wxTextCtrl* WaterAnalysisPanel::IonNameInput(const wxString& ion) const {
    const IonRow* row = FindRow(ion);
    return row != nullptr ? row->name : nullptr;
}

// Turns a unit of the "iso" system, given as UTF-8, into the text for the given unit system. The
// pointer must not be null, because a std::string is made from it.
wxString WaterAnalysisPanel::UnitLabel(const char* isoUnit, const std::string& unitSystem) const {
    return wxString::FromUTF8(UnitSystemManager::GetUnit(std::string(isoUnit), unitSystem, true));
}

std::string WaterAnalysisPanel::DisplayUnitSystem() const { return m_project->GetUnitSystemDisplay().utf8_string(); }

// Callers have to expect null and test for it before they write. The three readers below do that
// test for them and replace a missing detail with a neutral value.
DetailData* WaterAnalysisPanel::LiquidDetail(const wxString& key) const {
    return m_project->FindLiquidDetail(key, m_liquid);
}

// A missing detail reads as 0.0 and cannot be told from a stored zero. In CheckAnalysisType, for
// instance, a liquid without a liquid/sio2.meql detail counts as having no silica and can still be
// switched to a short analysis.
double WaterAnalysisPanel::LiquidDouble(const wxString& key) const {
    const DetailData* d = LiquidDetail(key);
    return d != nullptr ? d->GetDoubleValue() : 0.0;
}

// A missing switch counts as off: without liquid/calculate.co2 the CO2 field of a full, extended
// analysis stays open for input.
bool WaterAnalysisPanel::LiquidBool(const wxString& key) const {
    const DetailData* d = LiquidDetail(key);
    return d != nullptr && d->GetBoolValue();
}

wxString WaterAnalysisPanel::LiquidText(const wxString& key) const {
    const DetailData* d = LiquidDetail(key);
    return d != nullptr ? d->GetStringValue() : wxString();
}

// Writes to the project's log and does nothing once the project pointer is null. It does not end
// the exception: the builders and the commit rethrow after it, while the event handlers stop
// there, so that nothing escapes into the toolkit's event loop.
void WaterAnalysisPanel::LogException(const char* operation, const std::exception& e) const {
    if (m_project != nullptr)
        m_project->Log(std::string("Exception in  WaterAnalysisPanel::") + operation + ": " + e.what());
}
