// SVG drawings as the report reads them from a file: loaded by the file
// policy, texts replaced by project values, then drawn into a PDF page twice
// (fitted into a rectangle and at its own size) and the document written.
#include "fuzz_support.h"

#include <aquacommon/replacement.h>
#include <aquacommon/report/delvaris_report.h>
#include <aquacommon/svg/svg_graphic_info.h>
#include <aquacommon/svg/svg_to_pdf_converter.h>

#include <memory>
#include <stdexcept>
#include <string>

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

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzsupport::StartToolkit();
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
    graphic->ResetWorkingDocument();
    graphic->ReplaceTexts(graphic->GetWorkingDocument().GetRoot());

    NoTranslation translation;
    PlainReport report(translation);
    report.AddPage();
    report.SetXY(20, 30);
    SvgToPdfConverter converter;
    converter.ConvertSvgToPdf(graphic->GetWorkingDocument().GetRoot(), &report, 0, 0, 100, 80);
    report.AddPage();
    converter.ConvertSvgToPdf(graphic->GetWorkingDocument().GetRoot(), &report, 0, 0, 0, 0);
    report.CloseAndGetBuffer();
    return 0;
}
