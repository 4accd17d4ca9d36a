// A 50-page report built from report XML by the report document, next to
// cairo and pango drawing the same header texts, lines, cell frames and cell
// texts directly. The XML is parsed once outside the timing; the report's
// timing covers the whole build up to the closed PDF bytes.
// Figures: ms_per_page and bytes_per_page.
#include <aquacommon/report/delvaris_report.h>

#include <benchmark/benchmark.h>

#include "bench_pages.h"

#include <cairo-pdf.h>
#include <cairo.h>
#include <pango/pangocairo.h>

#include <wx/init.h>
#include <wx/sstream.h>
#include <wx/xml/xml.h>

#include <fmt/format.h>

#include <chrono>
#include <iostream>
#include <sstream>
#include <string>

namespace {

constexpr int kPages = 50;
constexpr int kRows = 25;
constexpr int kColumns = 4;
constexpr double kMm = 72.0 / 25.4;
const char* const kFont = "DejaVu Sans";

std::string CellText(int page, int row, int column) { return fmt::format("Value {}.{}.{} m3/h", page, row, column); }

std::string ReportXml() {
    std::string xml = "<report><projecttype>RO</projecttype><projecttitle>Reverse Osmosis</projecttitle>";
    for (int page = 0; page < kPages; ++page) {
        xml += fmt::format("<page/><bookmark label=\"Page {}\" level=\"0\"/><setxy x=\"10\" y=\"35\"/>", page);
        for (int row = 0; row < kRows; ++row)
            for (int column = 0; column < kColumns; ++column)
                xml += fmt::format("<cell width=\"60\" height=\"6\" border=\"LTRB\"{}>{}</cell>",
                                   column + 1 == kColumns ? " ln=\"1\"" : "", CellText(page, row, column));
    }
    return xml + "</report>";
}

class SilentProvider : public ITranslationProvider {
public:
    std::string Translate(const std::string&) const override { return {}; }
};

size_t BuildReport(const wxXmlDocument& xml) {
    SilentProvider provider;
    DelvarisReportConfig config;
    config.longTitle = wxS("Desalination plant North - seawater reverse osmosis");
    config.shortTitle = wxS("Design 3 of 4");
    config.resourceDirectory = wxS("/nonexistent"); // texts and rectangles only
    config.font = {wxS("UTF"), wxString::FromUTF8(kFont)};
    DelvarisReport report(std::move(config), provider);
    // The set-up's trace line would drown the figures.
    std::ostringstream trace;
    std::streambuf* saved = std::cout.rdbuf(trace.rdbuf());
    const size_t bytes = report.CreateReport(xml.GetRoot()).GetLength();
    std::cout.rdbuf(saved);
    return bytes;
}

cairo_status_t Append(void* closure, const unsigned char* data, unsigned int length) {
    static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
    return CAIRO_STATUS_SUCCESS;
}

struct Cairo {
    cairo_t* cr;
    PangoLayout* layout;
    PangoFontDescription* font;

    void Text(double xMm, double yMm, const std::string& text, double sizePt, bool bold = false) {
        pango_font_description_set_absolute_size(font, sizePt * PANGO_SCALE);
        pango_font_description_set_weight(font, bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
        pango_layout_set_font_description(layout, font);
        pango_layout_set_text(layout, text.c_str(), -1);
        cairo_move_to(cr, xMm * kMm, yMm * kMm);
        pango_cairo_show_layout(cr, layout);
    }
};

size_t BuildWithCairo(const wxXmlDocument&) {
    std::string out;
    cairo_surface_t* surface = cairo_pdf_surface_create_for_stream(Append, &out, 841.89, 595.28);
    cairo_t* cr = cairo_create(surface);
    Cairo c{cr, pango_cairo_create_layout(cr), pango_font_description_from_string(kFont)};
    cairo_set_line_width(cr, 0.567);
    for (int page = 0; page < kPages; ++page) {
        const std::string outline = fmt::format("Page {}", page);
        cairo_pdf_surface_add_outline(surface, CAIRO_PDF_OUTLINE_ROOT, outline.c_str(),
                                      fmt::format("page={}", page + 1).c_str(), CAIRO_PDF_OUTLINE_FLAG_OPEN);
        c.Text(140, 11, "Delvaris", 15, true);
        c.Text(100, 18, "Desalination plant North - seawater reverse osmosis", 10);
        c.Text(135, 24, "Design 3 of 4", 10);
        c.Text(46, 24, "Reverse Osmosis", 9);
        c.Text(10.5, 24, "2026-01-01 12:00:00", 9);
        c.Text(280, 24, fmt::format("{}/{}", page + 1, kPages + 1), 9);
        cairo_move_to(cr, 10 * kMm, 23 * kMm);
        cairo_line_to(cr, 286 * kMm, 23 * kMm);
        cairo_stroke(cr);
        for (int row = 0; row < kRows; ++row)
            for (int column = 0; column < kColumns; ++column) {
                const double x = 10 + 60 * column, y = 35 + 6 * row;
                cairo_rectangle(cr, x * kMm, y * kMm, 60 * kMm, 6 * kMm);
                cairo_stroke(cr);
                c.Text(x + 1, y + 1.5, CellText(page, row, column), 10);
            }
        cairo_show_page(cr);
    }
    pango_font_description_free(c.font);
    g_object_unref(c.layout);
    cairo_destroy(cr);
    cairo_surface_finish(surface);
    cairo_surface_destroy(surface);
    return out.size();
}

template <size_t (*Build)(const wxXmlDocument&)>
void Pages(benchmark::State& state) {
    wxXmlDocument xml;
    wxStringInputStream in(wxString::FromUTF8(ReportXml()));
    if (!xml.Load(in)) {
        state.SkipWithError("report XML does not parse");
        return;
    }
    bench::MeasurePages(state, kPages, [&] { return Build(xml); });
}

} // namespace

BENCHMARK(Pages<BuildReport>)->Name("Report_50Pages")->Unit(benchmark::kMillisecond);
BENCHMARK(Pages<BuildWithCairo>)->Name("BareCairo_50Pages")->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) { return bench::RunWithToolkit(argc, argv); }
