// The RO pass diagram: configuration and drawing.
#include "diagram_parameters.h"
#include "ro_symbols.h"

#include <aquacommon/report/ro_pass_diagram.h>

#include <wx/brush.h>
#include <wx/dc.h>
#include <wx/xml/xml.h>

#include <algorithm>
#include <climits>

using namespace aquacommon::diagrams;

namespace {

// How many entries of ROPassInfo::stages this code indexes. Index checks, the drawing cap and the
// loop in InitializePass use it; CalcGaps has its own literal 4, so a change here has to be
// carried over there.
constexpr int kStageEntries = 4;

/// The stage entry of a 0-based index; null outside the four entries, so a
/// stage number from report XML such as 0 or 5 marks nothing.
ROStageInfo* StageAt(ROPassInfo& pass, int index) {
    // The range test comes before the cast, since a negative index cast to size_t would turn into
    // a huge one.
    return index >= 0 && index < kStageEntries ? &pass.stages[static_cast<size_t>(index)] : nullptr;
}

// The same range StageAt accepts, for callers that need a yes or no rather than the entry.
bool ValidStageIndex(int index) { return index >= 0 && index < kStageEntries; }

/// The 0-based index of a stage or pass number counted from 1; numbers at
/// the bottom of the int range stay there instead of overflowing.
int IndexOfNumber(int number) { return number > INT_MIN ? number - 1 : INT_MIN; }

// Passing false clears a mark set earlier. An index outside the entries is ignored, which lets
// callers pass numbers from a report unchecked.
void MarkBooster(ROPassInfo& pass, int index, bool booster) {
    if (ROStageInfo* stage = StageAt(pass, index)) stage->booster = booster;
}

/// The stages drawn: the count, but no more than the four entries.
int DrawnStages(int stageCount) { return std::min(stageCount, kStageEntries); }

} // namespace

// ---- Construction and configuration -------------------------------------------

ROPassDiagram::ROPassDiagram() { Init(); }

// Init has to run first: Create returns at once on a null element, and it leaves the font size,
// pump radius and throttle size as Init set them.
ROPassDiagram::ROPassDiagram(const wxXmlNode* element, bool isClosedCircuit) {
    Init();
    Create(element, isClosedCircuit);
}

ROPassDiagram::ROPassDiagram(const ROPassDiagram&) = default;

ROPassDiagram& ROPassDiagram::operator=(const ROPassDiagram&) = default;

ROPassDiagram::~ROPassDiagram() = default;

// Allocates the pass that the other methods dereference without a check. The gaps are placeholders
// until DoDraw, which stores the canvas size and calls CalcGaps before anything is placed.
void ROPassDiagram::Init() {
    m_pass = aquacommon::MakeDeepCopyPtr<ROPassInfo>();
    m_fontSize = 8;
    m_stageWidth = 70;
    m_stageHeight = 20;
    m_pumpRadius = 8;
    m_throttleWidth = 20;
    m_throttleHeight = 10;
    m_marginLeft = 10;
    m_marginTop = 10;
    m_marginBottom = 10;
    m_circulationHeight = 5;
    m_xDistanceCirculation = 5;
    m_feedFirstStage = 70;
    m_concentrateLastStage = 30;
    m_concentrateOffset = 10;
    m_outgoingErdWidth = 5;
    m_outgoingErdHeight = 15;
    m_isClosedCircuit = false;
    m_diagramMode = DiagramMode::Default;
    m_showLabels = false;
    m_gapX = 0;
    m_gapY = 0;
}

// Collects the parameters first and applies them afterwards, so their order in the XML does not
// matter. Expects a pass fresh from Init: booster and device marks are added to what is there, not
// reset first. A null element changes nothing.
void ROPassDiagram::Create(const wxXmlNode* element, bool isClosedCircuit) {
    if (!element) return;

    struct Read {
        int stageCount = 0;
        bool throttlingPerm = false;
        int throttlingStages = 0;
        bool blending = false, permeateRecirculation = false, concentrateRecirculation = false,
             concentrateRecirculationLocal = false, interPass = false, partial = false, splitPartial = false;
        wxString erdType;
        int erdBoosterStage = 0;
        bool booster = false;
        int boosterStage = 0;
        bool booster2 = false;
        int booster2Stage = 0;
        wxString diagramMode;
    } r;
    // Names and values are compared exactly, case included. A later parameter of the same name
    // overwrites the earlier one, and unknown names are passed over.
    ForEachParameter(element, [&r](const wxString& name, const wxString& value, const wxXmlNode&) {
        if (name == wxS("stage.count"))
            r.stageCount = LeadingInt(value);
        else if (name == wxS("throttling.perm"))
            r.throttlingPerm = IsTrue(value);
        else if (name == wxS("throttling.stages"))
            r.throttlingStages = LeadingInt(value);
        else if (name == wxS("blending.perm"))
            r.blending = IsTrue(value);
        else if (name == wxS("recirculation.perm"))
            r.permeateRecirculation = IsTrue(value);
        else if (name == wxS("recirculation.conc"))
            r.concentrateRecirculation = IsTrue(value);
        else if (name == wxS("recirculation.conc.local"))
            r.concentrateRecirculationLocal = IsTrue(value);
        else if (name == wxS("recirculation.interpass"))
            r.interPass = IsTrue(value);
        else if (name == wxS("partial"))
            r.partial = IsTrue(value);
        else if (name == wxS("split.partial"))
            r.splitPartial = IsTrue(value);
        else if (name == wxS("erd.type"))
            r.erdType = value;
        else if (name == wxS("erd.bp.stage"))
            r.erdBoosterStage = LeadingInt(value);
        else if (name == wxS("booster"))
            r.booster = IsTrue(value);
        else if (name == wxS("booster.stage"))
            r.boosterStage = LeadingInt(value);
        else if (name == wxS("booster2"))
            r.booster2 = IsTrue(value);
        else if (name == wxS("booster2.stage"))
            r.booster2Stage = LeadingInt(value);
        else if (name == wxS("diagram.mode"))
            r.diagramMode = value;
    });

    ROPassInfo& pass = *m_pass;
    // Neither 0 nor 1, so the recirculation lines that belong to the first or second pass are not
    // drawn until SetPassIndex supplies the real number.
    pass.passIndex = -1;
    m_diagramMode = r.diagramMode == wxS("CC")   ? DiagramMode::CC
                    : r.diagramMode == wxS("PF") ? DiagramMode::PF
                                                 : DiagramMode::Default;
    m_isClosedCircuit = isClosedCircuit;
    m_marginLeft = 10;
    m_marginTop = 12;
    m_stageWidth = 80;
    m_stageHeight = 24;
    m_circulationHeight = 11;
    m_marginBottom = 10;
    m_concentrateLastStage = 15;
    m_concentrateOffset = 18;
    m_outgoingErdHeight = 10;
    // In a closed circuit the return line climbs between the feed pump and stage 1. With 60 the
    // pump spans x 32 to 48, the line stands at 57 and the stage begins at 70.
    m_feedFirstStage = isClosedCircuit ? 60 : 40;

    pass.stageCount = r.stageCount;
    // throttling.stages is a bit mask with bit 0 for the first stage: 5 (binary 101) marks stages
    // 1 and 3, provided throttling.perm is on and the stage count reaches them.
    for (int i = 0; i < DrawnStages(r.stageCount); ++i)
        pass.stages[static_cast<size_t>(i)].throttle = r.throttlingPerm && ((r.throttlingStages >> i) & 1) != 0;

    // Stage numbers count from 1, so the default 0 becomes index -1 and marks nothing.
    if (r.booster) MarkBooster(pass, IndexOfNumber(r.boosterStage), true);
    if (r.booster2) MarkBooster(pass, IndexOfNumber(r.booster2Stage), true);

    // Runs after the explicit boosters because it may overrule them: an isobaric device clears the
    // mark on stage 1 even if booster.stage was 1.
    if (r.erdType != wxS("NO")) {
        pass.erd = true;
        if (r.erdType == wxS("ISOBARIC")) {
            pass.erdIsobaric = true;
            pass.erdStage = 0;
            MarkBooster(pass, 0, false);
        } else {
            pass.erdIsobaric = false;
            // Not clamped: number 0 gives -1, which marks no booster and makes DoDraw leave out
            // the device symbol, although pass.erd still shapes the concentrate outlet.
            pass.erdStage = IndexOfNumber(r.erdBoosterStage);
            MarkBooster(pass, pass.erdStage, true);
        }
    }

    pass.permeateBlending = r.blending;
    pass.permeateRecirculation = r.permeateRecirculation;
    pass.concentrateRecirculation = r.concentrateRecirculation;
    pass.concentrateRecirculationLocal = r.concentrateRecirculationLocal;
    pass.interPassConcentrateRecirculation = r.interPass;
    pass.partialPass2 = r.partial;
    pass.splitPartial = r.splitPartial;
}

// Configures the pass from program settings instead of XML. It rewrites the flags and all four
// stage entries, so it can be repeated on the same object; sizes, closed-circuit state and diagram
// mode stay as they were.
void ROPassDiagram::InitializePass(const ROPassInitConfig& config) {
    ROPassInfo& pass = *m_pass;
    pass.passIndex = IndexOfNumber(config.passNumber);
    // At least one stage is kept. A count above four is stored as given and capped only when
    // drawing.
    pass.stageCount = std::max(config.stageCount, 1);
    pass.interPassConcentrateRecirculation =
        config.passCount > 1 && config.interPassRecirculationEnabled && config.interPassRecirculation;
    pass.permeateBlending = config.permeateBlending;
    pass.concentrateRecirculation = config.concentrateRecirculation;
    pass.concentrateRecirculationLocal = config.concentrateRecirculationLocal;
    pass.permeateRecirculation = config.permeateRecirculation;
    pass.partialPass2 = config.partialPass2;
    pass.splitPartial = config.splitPartial;
    pass.phAdjust = config.phAdjust;
    pass.phAdjustChemical = config.phAdjustChemical;

    // Runs over all four entries, not just the stages in use, so that marks from an earlier
    // configuration vanish. A throttle needs the general switch, a stage within the count and a
    // positive value; a stageThrottles list that is too short counts as no throttle.
    for (int i = 0; i < kStageEntries; ++i) {
        ROStageInfo& stage = pass.stages[static_cast<size_t>(i)];
        stage.throttle = config.throttling && i < pass.stageCount &&
                         static_cast<size_t>(i) < config.stageThrottles.size() &&
                         config.stageThrottles[static_cast<size_t>(i)] > 0;
        stage.booster = false;
    }
    pass.erd = false;
    pass.erdIsobaric = false;
    pass.erdStage = 0;

    // Boosters without an energy device. The first one stands at stage 2 or later, so a
    // boosterStage of 0 or 1 becomes 2, which is index 1.
    if (config.erdType == wxS("BP")) {
        const int first = std::max(config.boosterStage, 2);
        MarkBooster(pass, IndexOfNumber(first), true);
        // With the first at 2, a second number of 4 marks index 3, while 2 or less falls back to
        // index 2, the third stage. With the first at 4 the fallback is index 4, which MarkBooster
        // ignores.
        if (config.secondBooster) {
            // A number past the first one is kept; otherwise the stage after
            // the first, whose index is the first one's number.
            const int second = config.secondBoosterStage > first ? IndexOfNumber(config.secondBoosterStage) : first;
            MarkBooster(pass, second, true);
        }
    } else if (config.erdType == wxS("HT")) {
        pass.erd = true;
        pass.erdIsobaric = false;
        // Raised to index 0 at least, so stage number 0 puts the device at the first stage; Create
        // keeps -1 in the same case.
        pass.erdStage = std::max(IndexOfNumber(config.erdStage), 0);
        MarkBooster(pass, pass.erdStage, true);
    } else if (config.erdType == wxS("IB")) {
        pass.erd = true;
        pass.erdIsobaric = true;
        pass.erdStage = 0;
        MarkBooster(pass, 0, false);
    }
}

// The mode matters only for the first pass of a closed circuit. The width of the feed section,
// which Create derives from its own flag, is not adjusted here.
void ROPassDiagram::SetIsClosedCircuit(bool isClosedCircuit, DiagramMode mode) {
    m_isClosedCircuit = isClosedCircuit;
    m_diagramMode = mode;
}

// Takes a number counted from 1: pass 1 is stored as index 0, pass 2 as index 1. The stage setters
// below take 0-based indexes instead.
void ROPassDiagram::SetPassIndex(int passNumber) { m_pass->passIndex = IndexOfNumber(passNumber); }

void ROPassDiagram::UpdatePermeateBlending(bool value) { m_pass->permeateBlending = value; }
void ROPassDiagram::UpdatePermeateRecirculation(bool value) { m_pass->permeateRecirculation = value; }
void ROPassDiagram::UpdateConcentrateRecirculation(bool value) { m_pass->concentrateRecirculation = value; }
void ROPassDiagram::UpdateConcentrateRecirculationLocal(bool value) { m_pass->concentrateRecirculationLocal = value; }
void ROPassDiagram::UpdateInterPassConcentrateRecirculation(bool value) {
    m_pass->interPassConcentrateRecirculation = value;
}
void ROPassDiagram::UpdatePartialPass2(bool value) { m_pass->partialPass2 = value; }
void ROPassDiagram::UpdateSplitPartial(bool value) { m_pass->splitPartial = value; }

void ROPassDiagram::UpdatePhAdjust(bool value, const wxString& chemical) {
    m_pass->phAdjust = value;
    m_pass->phAdjustChemical = chemical;
}

// Stored unchecked; DoDraw draws at most four stages, and for zero or less just the feed line.
void ROPassDiagram::UpdateStageCount(int count) { m_pass->stageCount = count; }

void ROPassDiagram::UpdateStage(int stageIndex, bool booster, bool throttle) {
    if (ROStageInfo* stage = StageAt(*m_pass, stageIndex)) {
        stage->booster = booster;
        stage->throttle = throttle;
    }
}

void ROPassDiagram::UpdateStageBooster(int stageIndex, bool booster) { MarkBooster(*m_pass, stageIndex, booster); }

void ROPassDiagram::UpdateStageThrottle(int stageIndex, bool throttle) {
    if (ROStageInfo* stage = StageAt(*m_pass, stageIndex)) stage->throttle = throttle;
}

// Keeps the booster mark in step with the device: an isobaric one clears it, another kind sets it
// while present and clears it when removed. Only the given stage is touched, so when a device
// moves, the mark on its former stage has to be cleared separately.
void ROPassDiagram::UpdateERD(bool present, int stageIndex, bool isobaric) {
    m_pass->erd = present;
    m_pass->erdStage = stageIndex;
    m_pass->erdIsobaric = isobaric;
    MarkBooster(*m_pass, stageIndex, isobaric ? false : present);
}

wxString ROPassDiagram::FormatLabel(int number) { return wxString::Format(wxS("%d"), number); }

// ---- Geometry ---------------------------------------------------------------------

int ROPassDiagram::StageLeft(int i) const { return m_marginLeft + m_feedFirstStage + i * (m_stageWidth + m_gapX); }
// Stages form a staircase, each one column right and one row down from the last. With Create's
// open-circuit sizes on a 600 by 300 canvas the vertical gap is 52, so index 2 starts at 12 + 2 *
// 76 = 164.
int ROPassDiagram::StageTop(int i) const { return m_marginTop + i * (m_stageHeight + m_gapY); }
// The symbol methods take this vertical centre as y and work out the top edge themselves.
int ROPassDiagram::StageCentre(int i) const { return StageTop(i) + m_stageHeight / 2; }
// The centre line of the first stage. The feed, the collected permeate and the returning
// concentrate all meet at this height.
int ROPassDiagram::FeedLineY() const { return m_marginTop + m_stageHeight / 2; }
// The left edge of the pump, not its centre, placed so that the circle sits midway in the feed
// section: 10 + (40 - 16) / 2 = 22.
int ROPassDiagram::FeedPumpLeft() const { return m_marginLeft + (m_feedFirstStage - 2 * m_pumpRadius) / 2; }

// Needs m_width and m_height. The width is shared by five gaps, the last lying right of stage
// four, and the height by the three between rows. With Create's open-circuit sizes, 600 by 300
// gives (600 - 420) / 5 = 36 and (300 - 143) / 3 = 52. Division truncates, and a canvas under 425
// wide yields no positive horizontal gap.
void ROPassDiagram::CalcGaps() {
    // The layout keeps room for four stages whatever the stage count.
    m_gapX = (m_width - m_stageWidth / 2 - 2 * m_marginLeft - 4 * m_stageWidth - m_feedFirstStage) / 5;
    m_gapY =
        (m_height - 4 * m_stageHeight - m_outgoingErdHeight - m_concentrateLastStage - m_marginBottom - m_marginTop) /
        3;
}

// Returns the left edge and centre height of the pump feeding a stage. It must agree with
// DrawFeedFirstStage for index 0 and with DrawConcentrate for the others, or the device would not
// stand under its booster. With a gap of 36, index 1 gives x = 10 + 40 + 40 + 30 = 120.
wxPoint ROPassDiagram::GetPositionBoosterForERD(int stageIndex) const {
    if (stageIndex == 0) return wxPoint(FeedPumpLeft(), StageCentre(0));
    const int x = m_marginLeft + m_feedFirstStage + m_stageWidth / 2 + (m_stageWidth + m_gapX) * (stageIndex - 1) +
                  (m_stageWidth / 2 + m_gapX - 2 * m_pumpRadius) / 2;
    return wxPoint(x, StageCentre(stageIndex));
}

// ---- Symbols ------------------------------------------------------------------------

void ROPassDiagram::DrawPump(wxDC& dc, int x, int y, int r) { DrawPumpSymbol(dc, x, y, r); }

// x is the left edge and y the centre. The two lines open out from the left, so the symbol points
// against the feed direction. The pen is restored but the brush stays white, as in the symbols
// below.
void ROPassDiagram::DrawERDPump(wxDC& dc, int x, int y, int r) {
    const wxPen saved = dc.GetPen();
    dc.SetPen(PumpPen());
    dc.SetBrush(*wxWHITE_BRUSH);
    dc.DrawCircle(x + r, y, r);
    dc.DrawLine(x + 1, y, x + r + 2, y - r + 1);
    dc.DrawLine(x + 1, y, x + r + 2, y + r - 1);
    dc.SetPen(saved);
}

// The lines meet at the top of the circle, so this pump points upwards.
void ROPassDiagram::DrawIsobaricPump(wxDC& dc, int x, int y, int r) {
    const wxPen saved = dc.GetPen();
    dc.SetPen(PumpPen());
    dc.SetBrush(*wxWHITE_BRUSH);
    dc.DrawCircle(x + r, y, r);
    dc.DrawLine(x + 1, y + 2, x + r, y - r + 1);
    dc.DrawLine(x + r, y - r + 1, x + 2 * r - 1, y + 2);
    dc.SetPen(saved);
}

void ROPassDiagram::DrawThrottle(wxDC& dc, int x, int y, int w, int h) {
    const wxPen saved = dc.GetPen();
    dc.SetPen(ButtPen());
    dc.SetBrush(*wxWHITE_BRUSH);
    // The corner order is deliberately crosswise: the outline intersects itself and gives two
    // triangles touching at their tips. In rectangle order it would be a plain box.
    wxPoint corners[] = {{0, 0}, {0, h}, {w, 0}, {w, h}};
    dc.DrawPolygon(4, corners, x, y - h / 2, wxODDEVEN_RULE);
    dc.SetPen(saved);
}

void ROPassDiagram::DrawThrottleVertical(wxDC& dc, int x, int y, int w, int h) {
    const wxPen saved = dc.GetPen();
    dc.SetPen(ButtPen());
    dc.SetBrush(*wxWHITE_BRUSH);
    wxPoint corners[] = {{0, 0}, {w, 0}, {0, h}, {w, h}};
    dc.DrawPolygon(4, corners, x, y - h / 2, wxODDEVEN_RULE);
    dc.SetPen(saved);
}

// Two triangles share the diagonal from top left to bottom right. The blue brush stays selected
// afterwards, so whatever is filled next must choose its own.
void ROPassDiagram::DrawStage(wxDC& dc, int x, int y, int w, int h) {
    const wxPen saved = dc.GetPen();
    dc.SetPen(BoxPen());
    dc.SetBrush(*wxCYAN_BRUSH);
    wxPoint upper[] = {{0, 0}, {w, 0}, {w, h}};
    dc.DrawPolygon(3, upper, x, y - h / 2, wxODDEVEN_RULE);
    dc.SetBrush(*wxBLUE_BRUSH);
    wxPoint lower[] = {{0, 0}, {0, h}, {w, h}};
    dc.DrawPolygon(3, lower, x, y - h / 2, wxODDEVEN_RULE);
    dc.SetPen(saved);
}

// ---- Drawing ----------------------------------------------------------------------------

void ROPassDiagram::DoDraw(wxDC& dc, int width, int height, bool showLabels) {
    // The size has to be stored before CalcGaps, and the gaps computed before the first stage,
    // because each position below derives from them.
    m_width = width;
    m_height = height;
    m_showLabels = showLabels;
    dc.SetBackground(*wxWHITE_BRUSH);
    dc.Clear();
    dc.SetFont(DiagramFont(m_fontSize));
    dc.SetPen(ButtPen());
    CalcGaps();

    const ROPassInfo& pass = *m_pass;
    const int n = DrawnStages(pass.stageCount);
    DrawStages(dc, n);
    // For an isobaric device the feed pump is left out here, since DrawERD places it further left
    // to make room for the exchanger.
    DrawFeedFirstStage(dc, !pass.erdIsobaric);
    if (n > 0)
        DrawPermeateTotalAndRecirculation(dc, pass.passIndex, n, pass.permeateBlending, pass.permeateRecirculation,
                                          pass.splitPartial, pass.partialPass2);
    // Joins stage h to stage h + 1, so the booster flag is that of the receiving stage. Stream
    // labels run 1 for the feed, 2i for the permeate of stage i and 2i + 1 for its concentrate.
    for (int h = 0; h <= n - 2; ++h)
        DrawConcentrate(dc, StageLeft(h) + m_stageWidth / 2, StageTop(h) + m_stageHeight,
                        pass.stages[static_cast<size_t>(h + 1)].booster, 3 + 2 * h);
    for (int i = 1; i <= n; ++i)
        DrawPermeate(dc, StageLeft(i - 1) + m_stageWidth, StageCentre(i - 1),
                     pass.stages[static_cast<size_t>(i - 1)].throttle, 2 * i);
    // Without a stage there is no last stage whose outlet could be drawn.
    if (n < 1) return;
    // Comes before DrawERD, which picks up the outlet line where this call ends it.
    DrawConcentrateLastStageAndRecirculation(dc, n, pass.erd, pass.concentrateRecirculation,
                                             pass.concentrateRecirculationLocal,
                                             pass.interPassConcentrateRecirculation);
    // A device driving the booster of a stage outside the four entries (a
    // report with "erd.bp.stage" 0 or 5) has no place to stand.
    if (pass.erd && ValidStageIndex(pass.erdStage)) DrawERD(dc, pass.erdStage, n);
}

void ROPassDiagram::DrawStages(wxDC& dc, int stageCount) {
    for (int i = 0; i < stageCount; ++i) DrawStage(dc, StageLeft(i), StageCentre(i), m_stageWidth, m_stageHeight);
}

void ROPassDiagram::DrawFeedFirstStage(wxDC& dc, bool withPump) {
    const int r = m_pumpRadius;
    const int a = (m_feedFirstStage - 2 * r) / 2;
    const int y0 = FeedLineY();
    const int px = FeedPumpLeft();
    dc.DrawLine(0, y0, px, y0);
    if (withPump)
        DrawPump(dc, px, y0, r);
    else
        dc.DrawLine(px, y0, px + 2 * r, y0);
    // Normally the left edge of the first stage: 22 + 16 + 12 = 50 with Create's open-circuit
    // sizes. The arrow stops one pixel short so that it does not run into the box.
    const int e = px + 2 * r + a;
    dc.DrawLine(px + 2 * r, y0, e - 1, y0);
    DrawArrowLeftRight(dc, e - 1, y0, false);
    if (m_showLabels) {
        dc.DrawText(wxS("1"), e - 8, m_marginTop - 2);
        dc.DrawText(wxS("feed"), m_marginLeft, m_marginTop - 2);
    }
}

// Starts at the bottom centre of a stage, drops to the centre line of the next and runs right to
// its edge. At a gap of 36 the first one starts at x 90 and ends at 90 + 60 + 16 - 1 = 165, just
// before the next stage at 166.
void ROPassDiagram::DrawConcentrate(wxDC& dc, int x, int y, bool booster, int number) {
    const int r = m_pumpRadius;
    const int c = y + m_gapY + m_stageHeight / 2;
    dc.DrawLine(x, y + 1, x, c);
    const int d = (m_stageWidth / 2 + m_gapX - 2 * r) / 2;
    dc.DrawLine(x, c, x + d, c);
    if (booster)
        DrawPump(dc, x + d, c, r);
    else
        dc.DrawLine(x + d, c, x + d + 2 * r, c);
    const int e = x + 2 * d + 2 * r - 1;
    dc.DrawLine(x + d + 2 * r, c, e, c);
    DrawArrowLeftRight(dc, e, c, false);
    if (m_showLabels) dc.DrawText(FormatLabel(number), x - 8, y + 3);
}

void ROPassDiagram::DrawPermeate(wxDC& dc, int x, int y, bool throttle, int number) {
    const int tw = m_throttleWidth;
    const int c = (m_stageWidth / 2 + m_gapX - tw) / 2;
    dc.DrawLine(x + 1, y, x + c, y);
    if (throttle)
        DrawThrottle(dc, x + c, y, tw, m_throttleHeight);
    else
        dc.DrawLine(x + c, y, x + c + tw, y);
    // The riser stands above the centre of the next stage's column. For stage 1 at a gap of 36
    // that is 130 + 56 + 20 = 206, where the collecting line of DrawPermeateTotalAndRecirculation
    // starts.
    const int xr = x + 2 * c + tw;
    const int y0 = FeedLineY();
    dc.DrawLine(x + c + tw, y, xr, y);
    dc.DrawLine(xr, y, xr, y0);
    // The first stage, number 2, already lies at the height of the collecting line, so its riser
    // has no length and needs no arrow.
    if (number > 2) DrawArrowUpDown(dc, xr, y0 + 1, true);
    if (m_showLabels) dc.DrawText(FormatLabel(number), x + 4, y - 12);
}

void ROPassDiagram::DrawPermeateTotalAndRecirculation(wxDC& dc, int passIndex, int stageCount, bool blending,
                                                      bool permeateRecirculation, bool splitPartial, bool partial) {
    const int n = stageCount;
    const int y0 = FeedLineY();
    const int xs = m_marginLeft + m_gapX + m_stageWidth / 2 + m_stageWidth + m_feedFirstStage;
    // One gap beyond the riser of the last stage. With two stages and a gap of 36: 206 + 80 + 72 =
    // 358, the second riser being at 322.
    const int xe = xs + m_stageWidth * (n - 1) + n * m_gapX;
    const int yB = m_marginTop - m_circulationHeight;
    const int xd = m_xDistanceCirculation;

    dc.DrawLine(xs, y0, xe + 5, y0);
    DrawArrowLeftRight(dc, xe + 5, y0, false);
    if (m_showLabels) dc.DrawText(wxS("permeate"), xe - 55, m_marginTop - 2);

    // Split partial has a layout of its own and returns early, so the permeate recirculation flag
    // has no effect here. Any pass index but 0, including the unset -1, receives a line from the
    // left edge; it joins the permeate if blending is on and otherwise runs out beside it.
    if (splitPartial) {
        if (passIndex != 0) {
            const int xb = xe - xd;
            dc.DrawLine(0, yB, xb, yB);
            if (blending) {
                dc.DrawLine(xb, yB, xb, y0);
                DrawArrowUpDown(dc, xb, y0 - 1, false);
            } else {
                dc.DrawLine(xb, yB, xe + 5, yB);
                DrawArrowLeftRight(dc, xe + 5, yB, false);
            }
            return;
        }
        // In the first pass the second permeate line leaves through the top of stage 1, a pump
        // diameter right of its left edge.
        const int xr = m_marginLeft + 2 * m_pumpRadius + m_feedFirstStage;
        dc.DrawLine(xr, m_marginTop, xr, yB);
        dc.DrawLine(xr, yB, xe, yB);
        DrawArrowLeftRight(dc, xe + 5, yB, false);
        return;
    }
    if (!blending && !permeateRecirculation && !partial) return;

    // One line above the stages serves both directions. Blending puts the arrow at the permeate
    // end and recirculation at the feed end; with both set, both arrows appear.
    const int xt = FeedPumpLeft() - m_pumpRadius - xd - 2;
    const int xb = xe - xd;
    dc.DrawLine(xt, y0, xt, yB);
    dc.DrawLine(xt, yB, xb, yB);
    if (blending || permeateRecirculation) {
        dc.DrawLine(xb, yB, xb, y0);
        if (blending) DrawArrowUpDown(dc, xb, y0 - 1, false);
        if (permeateRecirculation) DrawArrowUpDown(dc, xt, y0 - 1, false);
    }
    // Without blending the bypassed part stays separate and gets its own outlet above the permeate
    // line.
    if (partial && !blending) {
        dc.DrawLine(xb, yB, xe + 5, yB);
        DrawArrowLeftRight(dc, xe + 5, yB, false);
    }
}

void ROPassDiagram::DrawConcentrateLastStageAndRecirculation(wxDC& dc, int stageCount, bool erd,
                                                             bool concentrateRecirculation, bool local,
                                                             bool interPass) {
    const int n = stageCount;
    const int passIndex = m_pass->passIndex;
    const bool isobaricOneStage = erd && m_pass->erdIsobaric && n == 1;
    const int co = m_concentrateOffset;
    const int xd = m_xDistanceCirculation;
    const int r = m_pumpRadius;
    const int y0 = FeedLineY();
    const int px = FeedPumpLeft();

    const int xc = StageLeft(n - 1) + m_stageWidth / 2;
    // With a single stage the isobaric exchanger needs the space of a second row, so the outlet
    // starts at the bottom of that row. DrawERD repeats this formula and draws the missing piece
    // of line; the two must change together.
    const int yb = isobaricOneStage ? m_marginTop + m_gapY + 2 * m_stageHeight : StageTop(n - 1) + m_stageHeight;
    const int yc = yb + m_concentrateLastStage;

    // How far the outlet reaches below yc. In the first pass it is 0 with a device, which sits at
    // yc itself; without one it is the full offset in a closed circuit and half otherwise.
    int o = 0;
    if (passIndex == 0) {
        bool arrow = false;
        if (!erd) {
            o = m_isClosedCircuit ? co : co / 2;
            arrow = !m_isClosedCircuit;
        }
        dc.DrawLine(xc, yb + 1, xc, yc + o);
        if (arrow) DrawArrowUpDown(dc, xc, yc + o, false);
    } else if (!erd || concentrateRecirculation || m_isClosedCircuit) {
        // The full offset matches the one DrawERD adds for a second pass with recirculation, so
        // line and device meet. The arrow marks a free outlet and is dropped where a device or the
        // inter-pass line continues the flow.
        o = co;
        dc.DrawLine(xc, yb + 1, xc, yc + co);
        if (!(erd || (concentrateRecirculation && interPass))) DrawArrowUpDown(dc, xc, yc + co, false);
    } else {
        dc.DrawLine(xc, yb + 1, xc, yc);
    }

    if (m_showLabels) {
        dc.DrawText(FormatLabel(2 * n + 1), xc - 8, yb + 3);
        dc.DrawText(wxS("concentrate"), xc + 2, yc - 12);
    }

    if (passIndex == 0) {
        if (interPass) {
            const int m = yc + co * (m_isClosedCircuit ? 3 : 1);
            dc.DrawLine(xc, m, m_width - m_marginLeft, m);
        }
        // Local and inter-pass returns rise left of the feed pump, at px - 5 and px - 15, so they
        // stay apart when both are on.
        if (local) {
            const int xo = px - xd;
            dc.DrawLine(xc, yc, xo, yc);
            dc.DrawLine(xo, yc, xo, y0);
            DrawArrowUpDown(dc, xo, y0 + 1, true);
        }
        if (interPass) {
            const int xo = px - 3 * xd;
            dc.DrawLine(xc, yc + co, xo, yc + co);
            dc.DrawLine(xo, yc + co, xo, y0);
            DrawArrowUpDown(dc, xo, y0 + 1, true);
        }
        // This return joins the feed behind the pump, with a circulation pump of its own. CC draws
        // the loop alone, PF the drain alone, and Default the loop with a drain branching off its
        // lower corner.
        if (m_isClosedCircuit) {
            if (m_diagramMode == DiagramMode::Default || m_diagramMode == DiagramMode::CC) {
                const int xo = px + 5 * xd;
                dc.DrawLine(xc, yc + co, xo, yc + co);
                DrawERDPump(dc, xo + 2 * r, yc + co, r);
                dc.DrawLine(xo, yc + co, xo, y0);
                DrawArrowUpDown(dc, xo, y0 + 1, true);
                if (m_diagramMode == DiagramMode::Default) {
                    dc.DrawLine(xo, yc + co, xo, yc + 2 * co);
                    DrawArrowUpDown(dc, xo, yc + 2 * co + 1, false);
                }
            } else if (m_diagramMode == DiagramMode::PF) {
                dc.DrawLine(xc, yc + co, xc, yc + 2 * co);
                DrawArrowUpDown(dc, xc, yc + 2 * co + 1, false);
            }
        }
    } else if (passIndex == 1 && concentrateRecirculation) {
        // The second pass sends this line out at its left edge, while the first pass draws its own
        // from the right edge.
        if (interPass) {
            dc.DrawLine(xc, yc + o, m_marginLeft, yc + o);
            DrawArrowLeftRight(dc, m_marginLeft, yc + o, true);
        }
        if (local) {
            // With a device the line must leave at its level, which includes the offset; without
            // one it branches off at yc.
            const int m = erd ? yc + o : yc;
            const int xo = px - xd;
            dc.DrawLine(xc, m, xo, m);
            dc.DrawLine(xo, m, xo, y0);
            DrawArrowUpDown(dc, xo, y0 + 1, true);
        }
    }
}

// Expects a stage index within the entries and at least one drawn stage. The device stands on the
// outlet's level at the x position of its booster, so both symbols line up vertically.
void ROPassDiagram::DrawERD(wxDC& dc, int stageIndex, int stageCount) {
    const wxPen saved = dc.GetPen();
    const int n = stageCount;
    const int R = m_pumpRadius;
    const int xd = m_xDistanceCirculation;
    const bool isobaric = m_pass->erdIsobaric;
    const int xc = StageLeft(n - 1) + m_stageWidth / 2;
    const int y1 = StageTop(n - 1) + m_stageHeight + m_concentrateLastStage;
    int y = isobaric && n == 1 ? m_marginTop + m_gapY + 2 * m_stageHeight + m_concentrateLastStage : y1;
    // Has to mirror the offset in DrawConcentrateLastStageAndRecirculation; otherwise the device
    // would float above the end of the outlet line.
    if (m_pass->passIndex == 1 && m_pass->concentrateRecirculation) y += m_concentrateOffset;
    const wxPoint booster = GetPositionBoosterForERD(stageIndex);
    const int bx = booster.x;
    const int by = booster.y;

    if (isobaric) {
        const int r = R - 2;
        // Shifted left by R / 2 + 3, which is 7 for radius 8, so that the pump ends where the
        // exchanger's booster line can join the feed behind it.
        DrawPump(dc, bx - R / 2 - 3, by, R);
        const int xe = bx + (3 * r) / 2;
        if (n == 1) dc.DrawLine(xc, y1 - m_concentrateLastStage, xc, y);
        dc.DrawLine(xc, y, xe, y);
        DrawArrowLeftRight(dc, xe, y, true);

        // The exchanger: a box split across.
        const int xl = xe - 2 * r;
        // The box runs from y - 9 to y + 3 for r = 6 and is split at y - 3. The lower half is thus
        // centred on the brine line at y, the upper half on the feed line at y - r.
        const int yl = y + r / 2;
        const int yt = yl - 2 * r;
        dc.DrawLine(xe, yl, xe, yt);
        dc.DrawLine(xe, yt, xl, yt);
        dc.DrawLine(xl, yt, xl, yl);
        dc.DrawLine(xl, yl, xe, yl);
        dc.DrawLine(xe, yl - r, xl, yl - r);

        // Brine out.
        const int xv = xl - R + 1;
        dc.DrawLine(xl, y, xv, y);
        dc.DrawLine(xv, y, xv, y + 2 * r - 1);
        DrawArrowUpDown(dc, xv, y + 2 * r - 1, false);

        // Feed in.
        const int yd = y - r;
        // Left of the shifted pump, so the feed branches off before it is pressurised.
        const int xw = xl - R;
        dc.DrawLine(xl, yd, xw, yd);
        dc.DrawLine(xw, yd, xw, by);
        DrawArrowLeftRight(dc, xl, yd, false);

        // Its booster.
        const int yp = y - 4 * r;
        DrawIsobaricPump(dc, xe, yp, r);
        // The centre of the booster. From the upper half of the box the line passes through it and
        // rises to the feed line.
        const int xq = xe + r;
        dc.DrawLine(xq, yp - r, xq, by);
        DrawArrowUpDown(dc, xq, by + 1, true);
        dc.DrawLine(xq, yp + r, xq, yd);
        dc.DrawLine(xq, yd, xe, yd);
        dc.DrawText(wxS("ERD"), xe - ((5 * r) / 2 + 2), yp - 2 * r - 3);
    } else {
        // Concentrate enters from the right and leaves on the left, following the way the device
        // symbol points.
        dc.DrawLine(xc, y, bx + 2 * R, y);
        DrawERDPump(dc, bx, y, R);
        dc.DrawLine(bx, y, bx - m_outgoingErdWidth, y);
        // A later pass with inter-pass recirculation sends its concentrate back instead, so no
        // drain is drawn.
        if (!(m_pass->passIndex != 0 && m_pass->interPassConcentrateRecirculation)) {
            // With recirculation the drain hangs at the x of the local return riser, at the far
            // end of the recirculation line; otherwise it sits right beside the device.
            const int xdrain = m_pass->concentrateRecirculation ? FeedPumpLeft() - xd : bx - m_outgoingErdWidth;
            dc.DrawLine(xdrain, y, xdrain, y + m_outgoingErdHeight);
            DrawArrowUpDown(dc, xdrain, y + m_outgoingErdHeight + 1, false);
        }
        // The shaft to the booster it drives.
        wxPen shaft(*wxGREY_PEN);
        shaft.SetStyle(wxPENSTYLE_LONG_DASH);
        dc.SetPen(shaft);
        dc.DrawLine(bx + R, y - R, bx + R, by + R);
        dc.SetPen(saved);
        const int textWidth = dc.GetTextExtent(wxS("ERD")).GetWidth();
        // The text sits left of the shaft, about halfway between the two symbols, and max keeps it
        // from starting off the canvas when the device is near the left edge.
        dc.DrawText(wxS("ERD"), std::max(bx + R - textWidth - 3, 0), (y - 2 * R - by) / 2 + R + by - 5);
    }
    dc.SetPen(saved);
}
