// SVG drawings as the report reads them from a file: loaded by the file
// policy, texts replaced by project values, then drawn into a PDF page twice
// (fitted into a rectangle and at its own size) and the document written,
// which must keep both pages.
// Each input's processor time is judged against the units of work the
// replacement and the two conversions charged (fuzz/work_price.h): a loop
// the readers do not charge, or work priced far below its cost, is a
// finding however small the input; so is a reading that reaches the ceiling
// of processor time beneath its meter.
#include "fuzz_support.h"

#include <aquacommon/replacement.h>
#include <aquacommon/report/delvaris_report.h>
#include <aquacommon/svg/svg_graphic_info.h>
#include <aquacommon/svg/svg_to_pdf_converter.h>
#include <aquacommon/svg/svg_work.h>
#include <aquacommon/work_meter.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

namespace {

class NoTranslation : public ITranslationProvider {
public:
    std::string Translate(const std::string&) const override { return {}; }
};

// A report page without the page header the host's reports draw.
class PlainReport : public DelvarisReport {
public:
    explicit PlainReport(const NoTranslation& translation) : DelvarisReport(Config(), translation) {}
    void Header() override {}

private:
    static DelvarisReportConfig Config() {
        DelvarisReportConfig config;
        config.orientation = wxPORTRAIT;
        return config;
    }
};

} // namespace

/// What an input may cost: processor seconds for start-up and noise, and a
/// second per unit of work. Measured under this build (scripts/fuzz_price.sh,
/// the calibration drawings of the tests, median of three): start-up 0.04
/// s; beyond it at most 50 ns a unit for a drawing no larger than an input
/// (dashed strokes 49, stroked glyphs of 8,000 points 43, long texts 37,
/// the rest below 30); three times the dearest, so that work priced at a
/// third of its cost is a finding at any size.
constexpr fuzzsupport::WorkPrice kPrice{0.5, 150e-9};

namespace {
/// Converts a small drawing with a text, so the text library has read the
/// font configuration before the first input is timed.
void WarmUp();
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzsupport::StartToolkit();
    WarmUp();
    fuzzsupport::SetWorkPrice(kPrice);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzsupport::WriteScratchFile("drawing.svg", data, size);
    const SvgGraphicInfo<FileLoadPolicy>::Mappings mappings{
        std::make_shared<StaticReplaceMapping>(wxS("t1"), wxS("12.5 m\u00B3/h")),
        std::make_shared<StaticReplaceMapping>(wxS("t2"), wxS("<&>"))};
    std::unique_ptr<SvgGraphicInfo<FileLoadPolicy>> graphic;
    try {
        graphic = std::make_unique<SvgGraphicInfo<FileLoadPolicy>>("drawing.svg", fuzzsupport::ScratchFolder().string(),
                                                                   "iso", mappings);
    } catch (const std::runtime_error&) {
        return 0; // not a drawing, or beyond the loader's bounds: refused as documented
    }
    // The copy's and the replacement's budget, as the loaded drawing sets
    // it, made before the copy as the report makes it.
    aquacommon::WorkMeter meter =
        aquacommon::svg::DrawingMeter(graphic->GetDocument().get(), aquacommon::svg::kDrawingWork);
    graphic->ResetWorkingDocument(&meter);
    wxXmlNode* root = graphic->GetWorkingDocument().GetRoot();
    if (root) graphic->ReplaceTexts(root, &meter);
    double units = meter.Used();

    NoTranslation translation;
    PlainReport report(translation);
    report.AddPage();
    report.SetXY(20, 30);
    SvgToPdfConverter converter;
    converter.ConvertSvgToPdf(root, &report, 0, 0, 100, 80);
    units += converter.WorkUsed();
    report.AddPage();
    converter.ConvertSvgToPdf(root, &report, 0, 0, 0, 0);
    units += converter.WorkUsed();
    // Whatever the drawing, the document keeps the two pages it was drawn
    // on: what the writer refuses is left out, never the document.
    const wxMemoryOutputStream& out = report.CloseAndGetBuffer();
    const std::string_view pdf(static_cast<const char*>(out.GetOutputStreamBuffer()->GetBufferStart()),
                               out.GetLength());
    const std::size_t pages = pdf.find("/Type /Pages");
    if (pages == std::string_view::npos || pdf.find("/Count 2\n", pages) == std::string_view::npos) {
        std::fprintf(stderr, "the document was written without its two pages (%zu bytes)\n", pdf.size());
        std::abort();
    }
    fuzzsupport::ChargeInput(units);
    fuzzsupport::FailOnCeiling();
    return 0;
}

namespace {

void WarmUp() {
    const std::string svg = "<svg xmlns='http://www.w3.org/2000/svg' width='10' height='10'><text y='8'>a</text></svg>";
    fuzzsupport::WriteScratchFile("warm.svg", reinterpret_cast<const std::uint8_t*>(svg.data()), svg.size());
    SvgGraphicInfo<FileLoadPolicy> graphic("warm.svg", fuzzsupport::ScratchFolder().string(), "iso", {});
    graphic.ResetWorkingDocument();
    NoTranslation translation;
    PlainReport report(translation);
    report.AddPage();
    SvgToPdfConverter converter;
    converter.ConvertSvgToPdf(graphic.GetWorkingDocument().GetRoot(), &report, 0, 0, 10, 10);
    report.CloseAndGetBuffer();
}

} // namespace
