// The RO overview diagram: configuration and drawing.
#include "diagram_parameters.h"
#include "ro_symbols.h"

#include <aquacommon/printable_text.h>
#include <aquacommon/report/ro_overview_diagram.h>

#include <wx/brush.h>
#include <wx/dc.h>
#include <wx/intl.h>
#include <wx/xml/xml.h>

#include <algorithm>

using namespace aquacommon::diagrams;
using aquacommon::kDiagramLabel;
using aquacommon::PrintableText;

namespace {

constexpr int kPassRecords = 2;

/// Index of the record of a pass number: 1 or 2, anything else pass 1.
size_t RecordOf(int passNumber) { return passNumber == 2 ? 1 : 0; }

/// Whether a pass number names one of the passes the drawing has records of.
bool OfADrawnPass(int passNumber) { return passNumber >= 1 && passNumber <= kPassRecords; }

// Lets a configuration vector be shorter than the pass count: with one entry, pass 2 gets the
// missing value. T is deduced from both arguments, so the default must have the element's exact
// type.
template <class T>
T EntryOr(const std::vector<T>& values, size_t index, const T& missing) {
    return index < values.size() ? values[index] : missing;
}

} // namespace

// ---- Construction and configuration -------------------------------------------

ROOverviewDiagram::ROOverviewDiagram() { Init(); }

ROOverviewDiagram::ROOverviewDiagram(const wxXmlNode* element) {
    Init();
    Create(element);
}

ROOverviewDiagram::ROOverviewDiagram(const ROOverviewDiagram&) = default;

ROOverviewDiagram& ROOverviewDiagram::operator=(const ROOverviewDiagram&) = default;

ROOverviewDiagram::~ROOverviewDiagram() = default;

// Gives both passes a record, so that later code can dereference them without a null check, and
// sets the layout in logical units. It must run before Create, which writes into the records.
void ROOverviewDiagram::Init() {
    for (auto& pass : m_passes) pass = aquacommon::MakeDeepCopyPtr<ROPassInfo>();
    m_fontSize = 8;
    m_passWidth = 80;
    m_passHeight = 40;
    m_pumpRadius = 8;
    m_marginLeft = 10;
    m_marginTop = 10;
    m_marginBottom = 10;
    m_circulationHeight = 5;
    m_xDistanceCirculation = 5;
    m_feedFirstStage = 70;
    m_concentrateLastStage = 30;
    m_concentrateOffset = 10;
    m_labelOffset = -7;
}

// Any number other than 2 reaches pass 1's record here, so the update methods below change pass 1
// when given 3, whereas Create drops such a value.
ROPassInfo& ROOverviewDiagram::Pass(int passNumber) { return *m_passes[RecordOf(passNumber)]; }

const ROPassInfo& ROOverviewDiagram::GetPassInfo(int passNumber) const { return *m_passes[RecordOf(passNumber)]; }

// Without an element the diagram keeps what it had. With one, pass count, pH flags and chemicals
// are rewritten in full, while the other flags change only if their parameter is present.
void ROOverviewDiagram::Create(const wxXmlNode* element) {
    if (!element) return;
    int passCount = 1;
    // Collected apart from the records, so a pass without these parameters ends with no adjustment
    // and no chemical even if its record held some before.
    bool phAdjust[kPassRecords] = {false, false};
    wxString chemical[kPassRecords];
    ForEachParameter(element, [&](const wxString& name, const wxString& value, const wxXmlNode& parameter) {
        if (name == wxS("pass.count")) {
            // Text that is not a whole number leaves the count unchanged. This comes ahead of the
            // pass filter, as the count belongs to the diagram and not to a pass.
            if (const auto count = WholeInt(value)) passCount = *count;
            return;
        }
        // A value of a pass beyond the two the drawing shows belongs to
        // neither of them: filed under pass 1 it would be drawn as pass 1's.
        const int passNumber = WholeInt(parameter.GetAttribute(wxS("pass"), wxS("1"))).value_or(1);
        if (!OfADrawnPass(passNumber)) return;
        const size_t record = RecordOf(passNumber);
        ROPassInfo& pass = *m_passes[record];
        if (name == wxS("permeate.blending"))
            pass.permeateBlending = IsTrue(value);
        else if (name == wxS("permeate.recirculation"))
            pass.permeateRecirculation = IsTrue(value);
        else if (name == wxS("concentrate.recirculation"))
            pass.concentrateRecirculation = IsTrue(value);
        else if (name == wxS("concentrate.recirculation.local"))
            pass.concentrateRecirculationLocal = IsTrue(value);
        else if (name == wxS("interpass.recirculation"))
            pass.interPassConcentrateRecirculation = IsTrue(value);
        else if (name == wxS("partial"))
            pass.partialPass2 = IsTrue(value);
        else if (name == wxS("split.partial"))
            pass.splitPartial = IsTrue(value);
        else if (name == wxS("adjust.ph"))
            phAdjust[record] = IsTrue(value);
        else if (name == wxS("chemical"))
            chemical[record] = value;
    });
    for (size_t i = 0; i < kPassRecords; ++i) {
        m_passes[i]->phAdjust = phAdjust[i];
        m_passes[i]->phAdjustChemical = chemical[i];
    }
    m_passCount = passCount;
    // Puts the permeate and concentrate labels 5 units lower than Init's -7 does, so a diagram
    // read from XML differs here from one set up by InitializePass.
    m_labelOffset = -2;
}

void ROOverviewDiagram::InitializePass(const ROOverviewInitConfig& config) {
    // Zero or negative counts become 1. A count of 5 is stored as 5 but fills only two records.
    m_passCount = config.passCount > 0 ? config.passCount : 1;
    const int records = std::min(m_passCount, kPassRecords);
    for (int i = 0; i < records; ++i) {
        const size_t at = static_cast<size_t>(i);
        ROPassInfo& pass = *m_passes[at];
        pass.passIndex = i;
        // With a single pass the flag keeps its earlier value. With more, both records get it, and
        // DrawConcentrate draws the return line for the second alone.
        if (m_passCount > 1)
            pass.interPassConcentrateRecirculation =
                config.interPassRecirculationEnabled && config.interPassRecirculation;
        pass.permeateBlending = EntryOr(config.permeateBlending, at, false);
        pass.concentrateRecirculation = EntryOr(config.concentrateRecirculation, at, false);
        pass.concentrateRecirculationLocal = EntryOr(config.concentrateRecirculationLocal, at, false);
        pass.permeateRecirculation = EntryOr(config.permeateRecirculation, at, false);
        pass.partialPass2 = EntryOr(config.partialPass2, at, false);
        pass.splitPartial = EntryOr(config.splitPartial, at, false);
        pass.phAdjust = EntryOr(config.phAdjust, at, false);
        pass.phAdjustChemical = EntryOr(config.phAdjustChemical, at, wxString());
    }
}

void ROOverviewDiagram::UpdatePermeateBlending(int passNumber, bool value) {
    Pass(passNumber).permeateBlending = value;
}
void ROOverviewDiagram::UpdatePermeateRecirculation(int passNumber, bool value) {
    Pass(passNumber).permeateRecirculation = value;
}
void ROOverviewDiagram::UpdateConcentrateRecirculation(int passNumber, bool value) {
    Pass(passNumber).concentrateRecirculation = value;
}
void ROOverviewDiagram::UpdateConcentrateRecirculationLocal(int passNumber, bool value) {
    Pass(passNumber).concentrateRecirculationLocal = value;
}
void ROOverviewDiagram::UpdateInterPassConcentrateRecirculation(int passNumber, bool value) {
    Pass(passNumber).interPassConcentrateRecirculation = value;
}
void ROOverviewDiagram::UpdatePartialPass2(int passNumber, bool value) { Pass(passNumber).partialPass2 = value; }
void ROOverviewDiagram::UpdateSplitPartial(int passNumber, bool value) { Pass(passNumber).splitPartial = value; }
void ROOverviewDiagram::UpdatePhAdjust(int passNumber, bool value, const wxString& chemical) {
    Pass(passNumber).phAdjust = value;
    Pass(passNumber).phAdjustChemical = chemical;
}

wxString ROOverviewDiagram::FormatLabel(int number) { return ROPassDiagram::FormatLabel(number); }

void ROOverviewDiagram::DrawPump(wxDC& dc, int x, int y, int r) { DrawPumpSymbol(dc, x, y, r); }

// ---- Drawing ----------------------------------------------------------------------------

void ROOverviewDiagram::DoDraw(wxDC& dc, int width, int height, bool showLabels) {
    m_width = width;
    m_height = height;
    m_showLabels = showLabels;
    dc.SetBackground(*wxWHITE_BRUSH);
    dc.Clear();
    // The drawing below relies on the font and pen selected here; DrawPass changes the pen and
    // puts it back.
    dc.SetFont(DiagramFont(m_fontSize));
    dc.SetPen(ButtPen());
    DrawPasses(dc, m_passCount);
}

void ROOverviewDiagram::DrawConnector(wxDC& dc, int x, int y) {
    const wxBrush saved = dc.GetBrush();
    dc.SetBrush(*wxBLACK_BRUSH);
    dc.DrawCircle(x, y, 2);
    dc.SetBrush(saved);
}

void ROOverviewDiagram::DrawPasses(wxDC& dc, int passCount) {
    // Only the two pass records exist; further passes draw nothing.
    const int count = std::min(passCount, kPassRecords);
    const ROPassInfo& first = *m_passes[0];
    const ROPassInfo& second = *m_passes[1];
    const int ml = m_marginLeft;
    const int pw = m_passWidth;
    // With Init's values y is 70, pass 1 spans x 110 to 190 and pass 2 x 350 to 430. The fixed
    // offsets here, in DrawPermeate and in DrawConcentrate are matched to these boxes and the gap
    // of 160 between them, so they have to change together.
    const int y = m_marginTop + m_passHeight / 2 + 40;

    int x = ml + 100;
    for (int i = 1; i <= count; ++i) {
        DrawPass(dc, x, y, pw, m_passHeight, i);
        DrawPermeate(dc, x, y, i - 1);
        DrawConcentrate(dc, x, y, i - 1);
        x += pw + 160;
    }

    // Feed. The chemicals' names come from the project: each is drawn as
    // the diagram can show it (aquacommon::PrintableText).
    dc.DrawLine(0, y, ml + 100, y);
    DrawArrowLeftRight(dc, ml + 99, y, false);
    DrawConnector(dc, ml + 40, y);
    dc.DrawText(wxS("F1.1"), ml + 30, y - 16);
    if (first.phAdjust) {
        dc.DrawLine(ml + 30, y, ml + 30, y + 20);
        DrawArrowUpDown(dc, ml + 30, y, true);
        dc.DrawText(PrintableText(first.phAdjustChemical, kDiagramLabel), ml + 16, y + 24);
    }
    // F1.2 marks the feed downstream of the point where returned flow joins. Pass 2's flag counts
    // only if that pass is drawn, since its record can hold a flag from earlier settings.
    if (first.concentrateRecirculation || first.permeateRecirculation ||
        (count >= 2 && second.interPassConcentrateRecirculation)) {
        DrawConnector(dc, ml + 80, y);
        dc.DrawText(wxS("F1.2"), ml + 70, y - 16);
    }

    // Permeate of pass 1.
    const int g = ml + 100 + pw;
    const int e = count >= 2 ? g + 160 : g + 80;
    dc.DrawLine(g, y, e, y);
    DrawArrowLeftRight(dc, e - 1, y, false);
    DrawConnector(dc, g + 20, y);
    dc.DrawText(wxS("P1.1"), g + 10, y - 16);
    if (count < 2) {
        // Blending or recirculation meets the permeate line at g + 40, between P1.1 at g + 20 and
        // P1.2 at g + 60.
        if (first.permeateBlending || first.permeateRecirculation) {
            DrawConnector(dc, g + 60, y);
            dc.DrawText(wxS("P1.2"), g + 50, y - 16);
        }
        return;
    }

    // Pass 2, from its left edge o to its right edge u.
    const int o = e;
    const int u = o + pw;
    DrawConnector(dc, o - 60, y);
    dc.DrawText(wxS("F2.1"), o - 70, y - 16);
    if (second.phAdjust) {
        dc.DrawLine(o - 70, y, o - 70, y + 20);
        DrawArrowUpDown(dc, o - 70, y, true);
        dc.DrawText(PrintableText(second.phAdjustChemical, kDiagramLabel), o - 84, y + 24);
    }
    // F2.2 is shown when flow joins or leaves after F2.1: local concentrate arrives at o - 35, and
    // blending without partial leaves at o - 40. A split partial pass takes its stream from pass
    // 1's box instead, hence the exclusion.
    if (second.concentrateRecirculationLocal || (second.permeateBlending && !second.splitPartial)) {
        DrawConnector(dc, o - 20, y);
        dc.DrawText(wxS("F2.2"), o - 30, y - 16);
    }
    dc.DrawLine(u, y, u + 80, y);
    DrawArrowLeftRight(dc, u + 79, y, false);
    DrawConnector(dc, u + 20, y);
    dc.DrawText(wxS("P2.1"), u + 10, y - 16);
    if (second.permeateBlending) {
        DrawConnector(dc, u + 60, y);
        dc.DrawText(wxS("P2.2"), u + 50, y - 16);
    }
}

void ROOverviewDiagram::DrawPass(wxDC& dc, int x, int y, int w, int h, int number) {
    const wxPen saved = dc.GetPen();
    // Without this the pen would stroke the edges of both fills; the box and its diagonal are
    // drawn over them below.
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(*wxCYAN_BRUSH);
    wxPoint upper[] = {{0, 0}, {w, 0}, {w, h}};
    dc.DrawPolygon(3, upper, x, y - h / 2, wxODDEVEN_RULE);
    dc.SetBrush(*wxBLUE_BRUSH);
    wxPoint lower[] = {{0, 0}, {0, h}, {w, h}};
    dc.DrawPolygon(3, lower, x, y - h / 2, wxODDEVEN_RULE);

    dc.SetPen(BoxPen());
    dc.SetBrush(*wxTRANSPARENT_BRUSH);
    dc.DrawRectangle(x, y - h / 2, w, h);
    dc.DrawLine(x, y - h / 2, x + w, y + h / 2);
    const wxString word = m_passWord.empty() ? wxString(wxGetTranslation(wxS("Pass"))) : m_passWord;
    dc.DrawText(word + wxString::Format(wxS(" %d"), number), x + 20, y - h / 2 - 16);
    // Only the pen is restored. The transparent brush stays selected, and connectors and arrow
    // heads pick black for themselves and return to it.
    dc.SetPen(saved);
}

// Draws the line above the box that links its feed and permeate sides. The flags are weighed in
// order: split partial (pass 2 only), blending, recirculation, partial.
void ROOverviewDiagram::DrawPermeate(wxDC& dc, int x, int y, int index) {
    if (index < 0 || index >= kPassRecords) return;
    const ROPassInfo& pass = *m_passes[static_cast<size_t>(index)];
    const bool b = pass.permeateBlending;
    const bool r = pass.permeateRecirculation;
    const bool q = pass.partialPass2;
    const bool s = pass.splitPartial;
    const int pw = m_passWidth;
    const int lo = m_labelOffset;
    // With y 70 and a height of 40, ht is 20, the level of the upper line, and lm is 45, halfway
    // down to y.
    const int ht = y - m_passHeight / 2 - 30;
    const int lm = ht + (m_passHeight / 2 + 30) / 2;
    const int xr = x + pw + 40;

    if (s && index == 1) {
        // For pass 2 at x 350 this is 120, which is 10 inside pass 1's left edge, so the split
        // stream starts at the top of pass 1's box.
        const int xa = x - pw - 150;
        dc.DrawLine(xa, y - m_passHeight / 2, xa, ht);
        dc.DrawLine(xa, ht, xr, ht);
        if (b) {
            dc.DrawLine(xr, ht, xr, y);
            DrawArrowUpDown(dc, xr, y + 1, false);
            DrawConnector(dc, xr, lm - 3);
            dc.DrawText(wxS("P2.3"), xr + 10, lm + lo - 3);
        } else {
            dc.DrawLine(xr, ht, xr + 40, ht);
            DrawArrowLeftRight(dc, xr + 39, ht, false);
            DrawConnector(dc, xr + 10, ht);
            dc.DrawText(wxS("P2.3"), xr, ht + lo + 10);
        }
        return;
    }
    if (!b && !r && !q) return;

    // Pass 1 blending starts at x 30, ahead of the chemical at 40, and partial flow around pass 2
    // at x 270, ahead of its chemical at 280. Otherwise 40 puts this end downstream of F1.1 or
    // F2.1.
    const int m = (b && index == 0) || (q && index == 1) ? 80 : 40;
    const int xl = x - m;
    dc.DrawLine(xl, y, xl, ht);
    dc.DrawLine(xl, ht, xr, ht);
    if (b || r) {
        dc.DrawLine(xr, ht, xr, y);
        // One line serves both uses and the arrow gives the direction: blending runs from the feed
        // down into the permeate at xr, recirculation from the permeate back to the feed at xl.
        // Blending wins if both are set.
        const int xt = b ? xr : xl;
        DrawArrowUpDown(dc, xt, y + 1, false);
        DrawConnector(dc, xt, lm - 3);
        dc.DrawText(wxString::Format(wxS("P%d.3"), index + 1), xt + 10, lm + lo - 3);
    } else {
        // Only partial is set here: the bypass stays at the upper level and ends in its own arrow
        // instead of joining the permeate.
        dc.DrawLine(xr, ht, xr + 40, ht);
        DrawArrowLeftRight(dc, xr + 39, ht, false);
        DrawConnector(dc, xr + 10, ht);
        dc.DrawText(wxS("P2.3"), xr, ht + lo + 10);
    }
}

void ROOverviewDiagram::DrawConcentrate(wxDC& dc, int x, int y, int index) {
    if (index < 0 || index >= kPassRecords) return;
    const ROPassInfo& pass = *m_passes[static_cast<size_t>(index)];
    const bool local = pass.concentrateRecirculationLocal;
    const bool interPass = pass.interPassConcentrateRecirculation;
    const int lo = m_labelOffset;
    const int number = index + 1;
    const int cx = x + m_passWidth / 2;
    const int yb = y + m_passHeight / 2;

    dc.DrawLine(cx, yb, cx, yb + 60);
    // For pass 2 with interpass return the stream goes on below, so no arrow ends it here. Pass 1
    // can carry the flag too, as InitializePass sets it on both, and keeps its arrow.
    if (!(interPass && index != 0)) DrawArrowUpDown(dc, cx, yb + 59, false);
    DrawConnector(dc, cx, yb + 17);
    dc.DrawText(wxString::Format(wxS("C%d.1"), number), cx + 10, yb + lo + 17);

    if (local) {
        DrawConnector(dc, cx, yb + 43);
        dc.DrawText(wxString::Format(wxS("C%d.2"), number), cx + 10, yb + lo + 43);
        dc.DrawLine(cx, yb, cx, yb + 30);
        dc.DrawLine(cx, yb + 30, x - 35, yb + 30);
        dc.DrawLine(x - 35, yb + 30, x - 35, y);
        // Reaches the feed line from below, 35 units before the box: at x 315 for pass 2, between
        // F2.1 and F2.2.
        DrawArrowUpDown(dc, x - 35, y + 1, true);
        DrawConnector(dc, x - 35, yb + 17);
        dc.DrawText(wxString::Format(wxS("C%d.3"), number), x - 25, yb + lo + 17);
    }
    if (interPass && index == 1) {
        // The second pass's concentrate returns before the first pass.
        dc.DrawLine(cx, yb + 60, cx, yb + 70);
        // For x 350 this is 65, on the feed line between F1.1 at 50 and F1.2 at 90. The line runs
        // at yb + 70 to pass below the end of pass 1's concentrate at yb + 60.
        const int xa = x - m_passWidth - 205;
        dc.DrawLine(cx, yb + 70, xa, yb + 70);
        dc.DrawLine(xa, yb + 70, xa, y);
        DrawArrowUpDown(dc, xa, y + 1, true);
    }
}
