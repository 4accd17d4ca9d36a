// What drawing steps cost, for the meter of one drawing.
#include <aquacommon/svg/svg_work.h>

#include <wx/string.h>
#include <wx/xml/xml.h>

#include <glib.h>

#include <algorithm>
#include <cmath>
#include <numeric>

namespace aquacommon::svg {

std::size_t DrawingBytes(const wxXmlNode* root) {
    // "<name ...>" and "</name>", ` name="value"` for each attribute, and the
    // texts as they stand.
    std::size_t bytes = 0;
    VisitTree(
        root, [](double) { return true; },
        [&](const wxXmlNode* node, int) {
            if (node->GetType() == wxXML_ELEMENT_NODE) {
                bytes += 2 * node->GetName().length() + 5;
                for (const wxXmlAttribute* a = node->GetAttributes(); a; a = a->GetNext())
                    bytes += a->GetName().length() + a->GetValue().length() + 4;
            } else {
                bytes += node->GetContent().length();
            }
            return Walk::Enter;
        });
    return bytes;
}

double StrokeWork(double length, double segments, double strokeWidth, const std::vector<double>& dashes,
                  double dashScale, double side, double area) {
    if (!(length > 0) || !(strokeWidth > 0) || !(side > 0) || !(area > 0)) return 0;
    // Dashes: the line's length in periods of the dash list (an odd list is
    // repeated once to make a period), a dash for each pair of its entries.
    double dashCount = 0;
    if (!dashes.empty()) {
        const double sum = std::accumulate(dashes.begin(), dashes.end(), 0.0);
        const bool odd = dashes.size() % 2 == 1;
        const double period = (odd ? 2 * sum : sum) * dashScale;
        const double perPeriod = odd ? static_cast<double>(dashes.size()) : dashes.size() / 2.0;
        if (period > 0) dashCount = length / period * perPeriod;
    }
    const double traced = 2 * length + 2 * strokeWidth * (segments + 2 * dashCount);
    return length * strokeWidth / area * kWorkPerArea + traced / side * kWorkPerTracedSide + dashCount * kWorkPerDash;
}

double FontLoadWork(const wxString& families) {
    const auto commas = static_cast<double>(std::count(families.begin(), families.end(), ','));
    return kWorkPerFontLoad * (families.empty() ? 1 : commas + 1);
}

double TextShapingWork(const wxString& text) {
    double pieces = 0;
    GUnicodeScript current = G_UNICODE_SCRIPT_COMMON;
    const wchar_t* s = text.wc_str();
    for (std::size_t i = 0; i < text.length(); ++i) {
        const auto c = static_cast<gunichar>(s[i]);
        if (c < 0x80) { // Latin or common: the run of most texts
            if ((c | 0x20) >= 'a' && (c | 0x20) <= 'z') {
                if (current != G_UNICODE_SCRIPT_LATIN && current != G_UNICODE_SCRIPT_COMMON) ++pieces;
                current = G_UNICODE_SCRIPT_LATIN;
            }
            continue;
        }
        const GUnicodeScript script = g_unichar_get_script(c);
        if (script == G_UNICODE_SCRIPT_UNKNOWN) {
            ++pieces;
            continue;
        }
        if (script == G_UNICODE_SCRIPT_COMMON || script == G_UNICODE_SCRIPT_INHERITED) continue;
        if (current != script && current != G_UNICODE_SCRIPT_COMMON) ++pieces;
        current = script;
    }
    return pieces * kWorkPerScriptChange;
}

double ClipWork(double edges) { return edges * kWorkPerNode + edges * edges / 2 * kWorkPerClipPair; }

} // namespace aquacommon::svg
