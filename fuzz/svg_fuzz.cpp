// SVG drawings as the report reads them from a file: loaded by the file
// policy, copied and texts replaced by project values, then drawn into a
// PDF page twice (fitted into a rectangle and at its own size) and the
// document written, which must keep both pages and all of the drawing: a
// warning that the writer refused something (a drawing or a page left out)
// says a value reached a library that refused it, which the readers are to
// keep from it, and a document that holds a number that is no number (nan,
// inf) shows nothing after it in a reader, nor does one that holds a number
// beyond the range readers take.
// Each input's processor time is judged against the units of work the
// replacement and the two conversions charged (fuzz/work_price.h): a loop
// the readers do not charge, or work priced far below its cost, is a
// finding however small the input; so is a reading that reaches a ceiling
// beneath its meter, which comes before the limit of one input's
// processor time (AQUA_FUZZ_INPUT_SECONDS).
#include "fuzz_support.h"

#include <aquacommon/replacement.h>
#include <aquacommon/report/delvaris_report.h>
#include <aquacommon/svg/svg_graphic_info.h>
#include <aquacommon/svg/svg_to_pdf_converter.h>
#include <aquacommon/svg/svg_work.h>
#include <aquacommon/work_meter.h>

#include <zlib.h>

#include <cmath>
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

/// Warnings that say the document's writer refused what it was handed and
/// left it out.
constexpr const char* kRefused[] = {"the document's writer refused", "SVG drawing: drawing failed"};

/// The bytes a stream of the document inflates to, at most `limit` (a
/// stream that is not whole deflate data gives what inflated before).
std::string Inflated(std::string_view data, std::size_t limit) {
    std::string out;
    z_stream z{};
    if (inflateInit(&z) != Z_OK) return out;
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    z.avail_in = static_cast<uInt>(data.size());
    char buffer[16384];
    int result = Z_OK;
    while (result == Z_OK && out.size() < limit) {
        z.next_out = reinterpret_cast<Bytef*>(buffer);
        z.avail_out = sizeof buffer;
        result = inflate(&z, Z_NO_FLUSH);
        out.append(buffer, sizeof buffer - z.avail_out);
        if (z.avail_out == sizeof buffer) break; // no progress
    }
    inflateEnd(&z);
    return out;
}

/// Whether the text holds a number written as no number: "nan" or "inf"
/// (either signed) standing as a word of its own, as the writer's numbers
/// stand between blanks and brackets.
bool HoldsNoNumber(std::string_view text) {
    const auto apart = [](char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t' || c == '[' || c == ']'; };
    for (const std::string_view word : {std::string_view("nan"), std::string_view("inf")}) {
        for (std::size_t at = text.find(word); at != std::string_view::npos; at = text.find(word, at + 1)) {
            std::size_t before = at;
            if (before > 0 && (text[before - 1] == '-' || text[before - 1] == '+')) --before;
            const bool starts = before == 0 || apart(text[before - 1]);
            const std::size_t after = at + word.size();
            if (starts && (after == text.size() || apart(text[after]))) return true;
        }
    }
    return false;
}

/// Whether the text holds a number beyond the range of numbers readers of
/// the document take (some 3.4 x 10^38): a word of its own (as the writer's
/// numbers stand between blanks and brackets) of 39 digits or more before
/// its point. The writer writes every digit of a number it is handed.
bool HoldsHugeNumber(std::string_view text) {
    const auto apart = [](char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t' || c == '[' || c == ']'; };
    const auto digit = [](char c) { return c >= '0' && c <= '9'; };
    for (std::size_t at = 0; at < text.size();) {
        if (!digit(text[at])) {
            ++at;
            continue;
        }
        std::size_t before = at;
        if (before > 0 && text[before - 1] == '-') --before;
        std::size_t end = at;
        while (end < text.size() && digit(text[end])) ++end;
        const bool starts = before == 0 || apart(text[before - 1]);
        const bool ends = end == text.size() || apart(text[end]) || text[end] == '.';
        if (starts && ends && end - at >= 39) return true;
        at = end;
    }
    return false;
}

/// Whether the text holds a number that is none or beyond the range.
bool HoldsUnreadableNumber(std::string_view text) { return HoldsNoNumber(text) || HoldsHugeNumber(text); }

/// Whether the document holds a number that is no number, or one beyond the
/// range readers take, in its own bytes or in a stream it compressed (the
/// pages' contents).
bool DocumentHoldsNoNumber(std::string_view pdf) {
    if (HoldsUnreadableNumber(pdf)) return true;
    for (std::size_t at = pdf.find("stream"); at != std::string_view::npos; at = pdf.find("stream", at + 1)) {
        if (at >= 3 && pdf.substr(at - 3, 3) == "end") continue;
        std::size_t start = at + 6;
        if (start < pdf.size() && pdf[start] == '\r') ++start;
        if (start < pdf.size() && pdf[start] == '\n') ++start;
        const std::size_t end = pdf.find("endstream", start);
        if (end == std::string_view::npos) break;
        if (HoldsUnreadableNumber(Inflated(pdf.substr(start, end - start), 64u << 20))) return true;
        at = end;
    }
    return false;
}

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

/// The largest input the fuzzer makes of a drawing (scripts/fuzz.sh: 64
/// KiB), for the ceiling of processor time of its readings.
constexpr double kLargestInput = 65536;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzsupport::StartToolkit();
    WarmUp();
    fuzzsupport::SetWorkPrice(kPrice);
    // A reading of the largest input reaches its ceiling within half of
    // what one input may take: the copy before it and the conversion after
    // are honest then, or reach theirs first. At scripts/fuzz.sh's 6 s a
    // unit may take 120 ns before the ceiling, some 2.5 times the dearest
    // honest work measured in this build (kPrice).
    const aquacommon::WorkRate& rate = aquacommon::svg::kDrawingWork;
    fuzzsupport::FitCeilingWithinInputLimit(rate, std::fmin(rate.cap, rate.perByte * kLargestInput + rate.base), 0.5);
    fuzzsupport::CollectWarnings();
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
    fuzzsupport::WarningCollector& log = fuzzsupport::CollectWarnings();
    log.warnings.clear();
    // The copy's budget and the replacement's, as the loaded drawing sets
    // them, each made before its work as the report makes them.
    const aquacommon::svg::LoadedDrawingSize loaded = aquacommon::svg::SizeOfLoaded(graphic->GetDocument().get());
    aquacommon::WorkMeter copying = aquacommon::svg::CopyMeter(loaded, aquacommon::svg::kDrawingWork);
    graphic->ResetWorkingDocument(&copying);
    fuzzsupport::FailOnCeiling();
    aquacommon::WorkMeter meter = aquacommon::svg::DrawingMeter(loaded, aquacommon::svg::kDrawingWork);
    wxXmlNode* root = graphic->GetWorkingDocument().GetRoot();
    if (root) graphic->ReplaceTexts(root, &meter);
    double units = copying.Used() + meter.Used();
    fuzzsupport::FailOnCeiling();

    NoTranslation translation;
    PlainReport report(translation);
    report.AddPage();
    report.SetXY(20, 30);
    SvgToPdfConverter converter;
    converter.ConvertSvgToPdf(root, &report, 0, 0, 100, 80);
    units += converter.WorkUsed();
    fuzzsupport::FailOnCeiling();
    report.AddPage();
    converter.ConvertSvgToPdf(root, &report, 0, 0, 0, 0);
    units += converter.WorkUsed();
    fuzzsupport::FailOnCeiling();
    // Whatever the drawing, the document keeps the two pages it was drawn
    // on, and all the readers drew on them: nothing reaches the writer that
    // it refuses, and no number that is none.
    const wxMemoryOutputStream& out = report.CloseAndGetBuffer();
    const std::string_view pdf(static_cast<const char*>(out.GetOutputStreamBuffer()->GetBufferStart()),
                               out.GetLength());
    const std::size_t pages = pdf.find("/Type /Pages");
    if (pages == std::string_view::npos || pdf.find("/Count 2\n", pages) == std::string_view::npos) {
        std::fprintf(stderr, "the document was written without its two pages (%zu bytes)\n", pdf.size());
        std::abort();
    }
    fuzzsupport::FailOnWarning(log, kRefused, "the document's writer left out what it refused");
    if (DocumentHoldsNoNumber(pdf)) {
        std::fprintf(stderr, "==aqua-fuzz== ERROR: the document holds a number that is no number (nan, inf), or one "
                             "beyond the range readers take\n");
        std::abort();
    }
    fuzzsupport::ChargeInput(units);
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
