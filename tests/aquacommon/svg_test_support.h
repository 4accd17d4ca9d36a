#pragma once
// Helpers of the SVG tests: a report without page header to draw on, parsing
// SVG text, the recorded operations of a conversion, and rendering drawings
// through the converter and through rsvg-convert for comparing pixels.
#include "pdf_test_support.h"

#include <aquacommon/report/delvaris_report.h>
#include <aquacommon/svg/svg_to_pdf_converter.h>
#include <aquacommon/svg/svg_work.h>
#include <aquacommon/xml_parse.h>

#include <fmt/format.h>

#include <wx/mstream.h>
#include <wx/xml/xml.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace svgtest {

/// A paint as its text means it where no drawing resolves references: ""
/// none given, "none", a colour, a reference's fallback.
inline SvgPaint PaintOf(const char* text) {
    return aquacommon::svg::ReadValue(aquacommon::svg::SvgProperty::Fill, wxString::FromUTF8(text)).paint;
}

class NoTranslation : public ITranslationProvider {
public:
    std::string Translate(const std::string&) const override { return {}; }
};

inline const NoTranslation& Translations() {
    static NoTranslation none;
    return none;
}

/// A report in the given unit on portrait A4 pages that draws no page header.
class PlainReport : public DelvarisReport {
public:
    /// Keeps the operation log the call-sequence tests read.
    explicit PlainReport(const wxString& unit = wxS("mm")) : DelvarisReport(Config(unit), Translations()) {
        EnableOperationLog();
    }
    void Header() override {}

private:
    static DelvarisReportConfig Config(const wxString& unit) {
        DelvarisReportConfig config;
        config.orientation = wxPORTRAIT;
        config.unit = unit;
        return config;
    }
};

/// Parses SVG text as the load policies do: through the reader of outside
/// XML, keeping blanks between elements.
inline std::unique_ptr<wxXmlDocument> ParseSvg(const std::string& text) {
    auto doc = std::make_unique<wxXmlDocument>();
    aquacommon::XmlParseOptions options;
    options.maxDepth = 512;
    options.keepWhitespace = true;
    EXPECT_EQ(aquacommon::ParseXml(text.data(), text.size(), *doc, options), aquacommon::XmlParseResult::Read)
        << text.substr(0, 200);
    return doc;
}

/// An SVG document of the given body in a 100 x 100 viewBox.
inline std::string Svg(const std::string& body,
                       const std::string& rootAttributes = "width=\"100\" height=\"100\" viewBox=\"0 0 100 100\"") {
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" " + rootAttributes +
           ">" + body + "</svg>";
}

/// The operations a conversion recorded on page 1, from the converter's
/// first "q" on.
struct Conversion {
    bool result = false;
    std::vector<std::string> ops;
};

/// Converts the drawing at the report's position (x0, y0) into the
/// rectangle (x, y, w, h) on a fresh page of a millimetre report.
/// `meter`, when given, is the budget of the conversion (its own otherwise).
inline Conversion ConvertRoot(wxXmlNode* root, double x = 0, double y = 0, double w = 100, double h = 100,
                              double x0 = 20, double y0 = 30, aquacommon::WorkMeter* meter = nullptr) {
    PlainReport report;
    report.AddPage();
    report.SetXY(x0, y0);
    const std::size_t before = report.GetOperationLog(1).size();
    SvgToPdfConverter converter;
    converter.SetWorkMeter(meter);
    Conversion c;
    c.result = converter.ConvertSvgToPdf(root, &report, x, y, w, h);
    const auto& log = report.GetOperationLog(1);
    c.ops.assign(log.begin() + static_cast<std::ptrdiff_t>(before), log.end());
    return c;
}

/// The warning of a drawing that stopped when its budget of work ran out
/// (see aquacommon/svg/svg_work.h): the budget follows from the drawing.
/// As WorkStop of its text, for a drawing already read (`root`, before
/// anything was put into it): a large drawing is not read twice.
inline std::string WorkStop(const wxXmlNode* root, const char* reader = "SVG drawing") {
    const aquacommon::WorkMeter meter(aquacommon::svg::DrawingBytes(root), aquacommon::svg::kDrawingWork);
    return fmt::format("{}: stopped after {:.0f} units of work, the most this drawing may cost", reader,
                       meter.Budget());
}
inline std::string WorkStop(const std::string& svg, const char* reader = "SVG drawing") {
    return WorkStop(ParseSvg(svg)->GetRoot(), reader);
}

/// As ConvertRoot, for SVG text.
inline Conversion Convert(const std::string& svg, double x = 0, double y = 0, double w = 100, double h = 100,
                          double x0 = 20, double y0 = 30) {
    auto doc = ParseSvg(svg);
    return ConvertRoot(doc->GetRoot(), x, y, w, h, x0, y0);
}

inline int Count(const std::vector<std::string>& ops, const std::string& op) {
    return static_cast<int>(std::count(ops.begin(), ops.end(), op));
}

inline std::string Joined(const std::vector<std::string>& ops) {
    std::string text;
    for (const std::string& op : ops) text += op + "\n";
    return text;
}

/// The operations of the drawing itself: after the set-up (the clip to the
/// target rectangle and the transforms that place the drawing) and before
/// the closing "Q"s of the conversion.
inline std::vector<std::string> DrawingOps(const std::vector<std::string>& ops) {
    std::size_t start = 0;
    while (start < ops.size() && ops[start] != "W n") ++start;
    if (start < ops.size()) ++start;
    while (start < ops.size() && ops[start].rfind("cm ", 0) == 0) ++start;
    std::size_t end = ops.size();
    int closing = 0; // the conversion ends with Q (clip), Q, Q
    while (end > start && ops[end - 1] == "Q" && closing < 3) {
        --end;
        ++closing;
    }
    return std::vector<std::string>(ops.begin() + static_cast<std::ptrdiff_t>(start),
                                    ops.begin() + static_cast<std::ptrdiff_t>(end));
}

// ---- Pixels ---------------------------------------------------------------------

struct Difference {
    double differingShare = 0; ///< pixels whose colour differs by more than the tolerance
    double meanDifference = 0; ///< mean of the largest channel difference, 0..255
    int width = 0, height = 0;
};

/// The image averaged over 3 x 3 pixels: a thin line drawn on one pixel or
/// spread over two (with or without the rasteriser's stroke adjustment)
/// comes out alike.
inline wxImage Smoothed(const wxImage& image) {
    wxImage out = image.Copy();
    const int w = image.GetWidth(), h = image.GetHeight();
    const unsigned char* in = image.GetData();
    unsigned char* data = out.GetData();
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int c = 0; c < 3; ++c) {
                int sum = 0, count = 0;
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx) {
                        const int xx = x + dx, yy = y + dy;
                        if (xx < 0 || yy < 0 || xx >= w || yy >= h) continue;
                        sum += in[3 * (yy * w + xx) + c];
                        ++count;
                    }
                data[3 * (y * w + x) + c] = static_cast<unsigned char>(sum / count);
            }
    return out;
}

/// Compares two images of the same size pixel by pixel, after smoothing both.
inline Difference Compare(const wxImage& original, const wxImage& reference, int tolerance = 48) {
    const wxImage a = original.IsOk() ? Smoothed(original) : original;
    const wxImage b = reference.IsOk() ? Smoothed(reference) : reference;
    Difference d;
    if (!a.IsOk() || !b.IsOk() || a.GetWidth() != b.GetWidth() || a.GetHeight() != b.GetHeight()) {
        d.differingShare = 1;
        return d;
    }
    d.width = a.GetWidth();
    d.height = a.GetHeight();
    const unsigned char* pa = a.GetData();
    const unsigned char* pb = b.GetData();
    const long n = static_cast<long>(d.width) * d.height;
    long differing = 0;
    double sum = 0;
    for (long i = 0; i < n; ++i) {
        int largest = 0;
        for (int c = 0; c < 3; ++c) largest = std::max(largest, std::abs(pa[3 * i + c] - pb[3 * i + c]));
        sum += largest;
        if (largest > tolerance) ++differing;
    }
    d.differingShare = static_cast<double>(differing) / static_cast<double>(n);
    d.meanDifference = sum / static_cast<double>(n);
    return d;
}

inline wxImage LoadPng(const std::filesystem::path& png) {
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG)) wxImage::AddHandler(new wxPNGHandler);
    wxImage image;
    image.LoadFile(wxString::FromUTF8(png.string()), wxBITMAP_TYPE_PNG);
    return image;
}

/// Renders page 1 of a PDF at 96 dpi (one pixel per SVG user unit), the
/// top-left w x h pixels.
inline wxImage RenderPdf(const std::filesystem::path& pdf, int w, int h, const std::filesystem::path& prefix) {
    pdftest::Shell("pdftoppm -r 96 -png -singlefile -x 0 -y 0 -W " + std::to_string(w) + " -H " + std::to_string(h) +
                   " " + pdftest::Quote(pdf) + " " + pdftest::Quote(prefix));
    return LoadPng(prefix.string() + ".png");
}

/// Keeps a copy of a file for looking at it when AQUA_SVG_TEST_KEEP names a folder.
inline void Keep(const std::filesystem::path& file, const std::string& name) {
    if (const char* keep = std::getenv("AQUA_SVG_TEST_KEEP"))
        std::filesystem::copy_file(file, std::filesystem::path(keep) / name,
                                   std::filesystem::copy_options::overwrite_existing);
}

} // namespace svgtest
