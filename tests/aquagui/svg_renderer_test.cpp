// How a drawing is drawn into a graphics context: its scale, the mapping of
// the viewBox onto the canvas, and texts that show the values of their
// replacement mappings for the renderer's unit system, placed as the text
// anchors say. Drawn off screen, into pictures.
#include <aquagui/views/svg_renderer.h>

#include <aquacommon/pdf/pdf_document.h>
#include <aquacommon/replacement.h>
#include <aquacommon/svg/svg_bounds.h>
#include <aquacommon/svg/svg_work.h>
#include <aquacommon/work_meter.h>

#include <testsupport/address_space.h>
#include <testsupport/allowance_scale.h>
#include <testsupport/child_process.h>
#include <testsupport/hostile_drawings.h>
#include <testsupport/paths.h>

#include "log_capture.h"
#include "png_text.h"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <wx/graphics.h>
#include <wx/mstream.h>

#include <time.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <functional>
#include <iostream>
#include <map>
#include <memory>
#include <string>

namespace {

using testsupport::BlackPng;
namespace hostile = testsupport::hostile;

using Graphic = SvgGraphicInfo<FileLoadPolicy>;
using Mappings = Graphic::Mappings;

/// A replacement whose text depends on the unit system.
class UnitMapping : public TextReplaceMapping {
public:
    UnitMapping(const wxString& id, std::map<wxString, wxString> values)
        : TextReplaceMapping(id), m_values(std::move(values)) {}
    wxString GetDisplayValue(const wxString& unitSystem) const override {
        const auto it = m_values.find(unitSystem);
        return it == m_values.end() ? wxString() : it->second;
    }

private:
    std::map<wxString, wxString> m_values;
};

/// The processor time a child reading a hostile drawing may take (the
/// address sanitizer's debug build is some twenty times slower on these paths).
#if defined(__SANITIZE_ADDRESS__)
constexpr rlim_t kSeconds = 80;
#else
constexpr rlim_t kSeconds = 20;
#endif

std::shared_ptr<TextReplaceMapping> Values(const wxString& id, const wxString& iso, const wxString& us) {
    return std::make_shared<UnitMapping>(id, std::map<wxString, wxString>{{wxS("iso"), iso}, {wxS("us"), us}});
}

std::string Svg(const std::string& body, const std::string& root) {
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" " + root + ">" +
           body + "</svg>";
}

/// A drawing from a file, as the views load it.
class Drawing {
public:
    explicit Drawing(const std::string& svg, const Mappings& mappings = {}, const char* unitSystem = "iso") {
        EXPECT_TRUE(testsupport::WriteFileBytes(m_dir.File("drawing.svg"), svg));
        graphic = Graphic("drawing.svg", m_dir.Path().string(), unitSystem, mappings);
    }
    Graphic graphic;

private:
    testsupport::TempDir m_dir;
};

/// What the renderer draws at its scale onto a white picture of the given size.
wxImage Draw(SvgRenderer<FileLoadPolicy>& renderer, const wxSize& size) {
    wxImage image(size.x, size.y);
    image.SetRGB(wxRect(size), 255, 255, 255);
    std::unique_ptr<wxGraphicsContext> context(wxGraphicsContext::Create(image));
    EXPECT_TRUE(context);
    renderer.DrawOnContext(context.get());
    context.reset(); // the picture holds the drawing once the context is gone
    return image;
}

wxImage Draw(const Graphic& graphic, const wxSize& size, const char* unitSystem = nullptr) {
    std::unique_ptr<SvgParserBase> parser = std::make_unique<SvgParser>();
    SvgRenderer<FileLoadPolicy> renderer(graphic, parser);
    if (unitSystem) renderer.SetUnitsystem(wxString::FromUTF8(unitSystem));
    return Draw(renderer, size);
}

bool Same(const wxImage& a, const wxImage& b) {
    return a.GetSize() == b.GetSize() &&
           std::equal(a.GetData(), a.GetData() + 3 * a.GetWidth() * a.GetHeight(), b.GetData());
}

bool IsRed(const wxImage& image, int x, int y) {
    return image.GetRed(x, y) > 200 && image.GetGreen(x, y) < 60 && image.GetBlue(x, y) < 60;
}

/// The columns from the first to the last that hold ink (dark pixels); -1
/// when none does.
std::pair<int, int> InkColumns(const wxImage& image) {
    int first = -1, last = -1;
    for (int x = 0; x < image.GetWidth(); ++x)
        for (int y = 0; y < image.GetHeight(); ++y)
            if (image.GetRed(x, y) < 128) {
                if (first < 0) first = x;
                last = x;
                break;
            }
    return {first, last};
}

/// A red PNG of side x side pixels as a data reference.
std::string RedPixel(int side = 1) {
    wxImage image(side, side);
    image.SetRGB(wxRect(0, 0, side, side), 255, 0, 0);
    return "data:image/png;base64," + testsupport::Base64Png(image);
}

/// A replacement that counts how often its value is asked for.
class CountingMapping : public TextReplaceMapping {
public:
    CountingMapping(const wxString& id, wxString value) : TextReplaceMapping(id), m_value(std::move(value)) {}
    wxString GetDisplayValue(const wxString&) const override {
        ++asked;
        return m_value;
    }
    mutable int asked = 0;

private:
    wxString m_value;
};

/// Repeats `text` `count` times.
std::string Times(int count, const std::string& text) {
    std::string out;
    out.reserve(text.size() * static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) out += text;
    return out;
}

} // namespace

TEST(SvgRenderer, ScalesTheCanvasIntoTheSizeItIsGiven) {
    const Drawing drawing(Svg("<rect width=\"10\" height=\"10\"/>", "width=\"400\" height=\"300\""));
    struct Case {
        const char* name;
        double width, height;
        double scaledWidth, scaledHeight;
    };
    const Case cases[] = {
        {"larger both ways: the smaller ratio", 800, 900, 800, 600},
        {"smaller: shrinks", 300, 200, 266.6666666, 200},
        {"a negative side: 1", -1, 900, 400, 300},
        {"no room: 1", 0, 0, 400, 300},
    };
    std::unique_ptr<SvgParserBase> parser = std::make_unique<SvgParser>();
    SvgRenderer<FileLoadPolicy> renderer(drawing.graphic, parser);
    EXPECT_EQ(renderer.GetDrawableMinSize(), wxSize(400, 300));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        renderer.SetSize(c.width, c.height);
        EXPECT_NEAR(renderer.GetScaledWidth(), c.scaledWidth, 1e-6);
        EXPECT_NEAR(renderer.GetScaledHeight(), c.scaledHeight, 1e-6);
    }
}

TEST(SvgRenderer, ADrawingWithoutAParseResultHasNoSizeAndDrawsNothing) {
    std::unique_ptr<SvgParserBase> parser = std::make_unique<SvgParser>();
    SvgRenderer<FileLoadPolicy> withoutDocument(Graphic(), parser);
    EXPECT_EQ(withoutDocument.GetDrawableMinSize(), wxSize(0, 0));
    EXPECT_EQ(withoutDocument.GetScaledWidth(), 0);
    wxImage image(10, 10);
    std::unique_ptr<wxGraphicsContext> context(wxGraphicsContext::Create(image));
    EXPECT_EQ(withoutDocument.DrawOnContext(context.get()), wxSize(0, 0));

    const Drawing drawing(Svg("<text>a</text>", "width=\"40\" height=\"30\""));
    std::unique_ptr<SvgParserBase> none;
    SvgRenderer<FileLoadPolicy> withoutParser(drawing.graphic, none);
    EXPECT_EQ(withoutParser.GetDrawableMinSize(), wxSize(0, 0));

    SvgRenderer<FileLoadPolicy> renderer(drawing.graphic, parser);
    EXPECT_EQ(renderer.DrawOnContext(nullptr), wxSize(40, 30));
}

TEST(SvgRenderer, MapsTheViewBoxOntoTheCanvas) {
    // A red picture of side `side` at (x, y) of the viewBox must cover the
    // canvas point (px, py) and leave (qx, qy) white.
    struct Case {
        const char* name;
        const char* root;
        int x, y, side;
        int px, py, qx, qy;
    };
    const Case cases[] = {
        {"the viewBox exactly on the canvas", "width=\"400\" height=\"300\" viewBox=\"0 0 200 150\"", 10, 10, 5, 25, 25,
         5, 5},
        {"meet centres it", "width=\"400\" height=\"200\" viewBox=\"0 0 100 100\"", 0, 0, 10, 110, 10, 80, 10},
        {"slice fills and crops",
         "width=\"400\" height=\"200\" viewBox=\"0 0 100 100\" preserveAspectRatio=\"xMidYMid slice\"", 0, 50, 5, 10,
         110, 10, 140},
        {"xMaxYMax puts it at the right",
         "width=\"400\" height=\"200\" viewBox=\"0 0 100 100\" preserveAspectRatio=\"xMaxYMax\"", 0, 0, 10, 210, 10,
         180, 10},
        {"an offset viewBox stretched",
         "width=\"200\" height=\"200\" viewBox=\"50 50 100 100\" preserveAspectRatio=\"none\"", 50, 50, 10, 10, 10, 40,
         40},
        {"an offset viewBox that meets", "width=\"200\" height=\"200\" viewBox=\"50 50 100 100\"", 50, 50, 10, 10, 10,
         40, 40},
        {"none stretches each axis",
         "width=\"400\" height=\"100\" viewBox=\"0 0 100 100\" preserveAspectRatio=\"none\"", 10, 10, 10, 60, 15, 25,
         15},
    };
    const std::string red = RedPixel();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Drawing drawing(Svg("<image x=\"" + std::to_string(c.x) + "\" y=\"" + std::to_string(c.y) +
                                      "\" width=\"" + std::to_string(c.side) + "\" height=\"" + std::to_string(c.side) +
                                      "\" xlink:href=\"" + red + "\"/>",
                                  c.root));
        std::unique_ptr<SvgParserBase> parser = std::make_unique<SvgParser>();
        SvgRenderer<FileLoadPolicy> renderer(drawing.graphic, parser);
        const wxImage image = Draw(renderer, renderer.GetDrawableMinSize());
        EXPECT_TRUE(IsRed(image, c.px, c.py));
        EXPECT_FALSE(IsRed(image, c.qx, c.qy));
    }
}

TEST(SvgRenderer, DrawsAtItsScale) {
    const Drawing drawing(Svg("<image x=\"10\" y=\"10\" width=\"10\" height=\"10\" xlink:href=\"" + RedPixel() + "\"/>",
                              "width=\"100\" height=\"50\""));
    std::unique_ptr<SvgParserBase> parser = std::make_unique<SvgParser>();
    SvgRenderer<FileLoadPolicy> renderer(drawing.graphic, parser);
    renderer.SetSize(300, 300);
    const wxImage image = Draw(renderer, wxSize(300, 150));
    EXPECT_TRUE(IsRed(image, 45, 45));
    EXPECT_FALSE(IsRed(image, 15, 15));
}

TEST(SvgRenderer, TextsShowTheirMappingsValuesForTheUnitSystem) {
    const std::string body = "<text id=\"T\" x=\"10\" y=\"40\" font-family=\"DejaVu Sans\" font-size=\"20\">%</text>";
    const std::string root = "width=\"300\" height=\"60\"";
    auto literal = [&](const char* text) {
        std::string svg = Svg(body, root);
        svg.replace(svg.find('%'), 1, text);
        return Draw(Drawing(svg).graphic, wxSize(300, 60));
    };
    const Mappings values{Values(wxS("T"), wxS("12.5 m3/h"), wxS("55.0 gpm"))};
    struct Case {
        const char* name;
        Mappings mappings;
        const char* unitSystem;
        const char* shows;
    };
    const Case cases[] = {
        {"no mapping: its own text", {}, nullptr, "own"},
        {"a mapping of another id", {Values(wxS("X"), wxS("x"), wxS("x"))}, nullptr, "own"},
        {"the value for the record's unit system", values, nullptr, "12.5 m3/h"},
        {"the value for the unit system set later", values, "us", "55.0 gpm"},
        {"the first of two mappings of one id", {Values(wxS("T"), wxS("first"), wxS("")), values[0]}, nullptr, "first"},
        {"empty entries are passed over", {nullptr, values[0]}, nullptr, "12.5 m3/h"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string svg = Svg(body, root);
        svg.replace(svg.find('%'), 1, "own");
        const wxImage shown = Draw(Drawing(svg, c.mappings).graphic, wxSize(300, 60), c.unitSystem);
        EXPECT_TRUE(Same(shown, literal(c.shows)));
    }
}

TEST(SvgRenderer, PlacesChunksAsTheirAnchorsSay) {
    // The anchor holds the chunk's end (or middle) where it is, whatever the
    // value's length; the runs after the first follow it.
    struct Case {
        const char* name;
        const char* anchor;
        bool start, middle, end; ///< the ink edge (left, centre, right) that stays in place
    };
    const Case cases[] = {
        {"start", "start", true, false, false},
        {"middle", "middle", false, true, false},
        {"end", "end", false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string svg = Svg(std::string("<text x=\"150\" y=\"40\" font-size=\"20\" text-anchor=\"") + c.anchor +
                                        "\"><tspan id=\"V\">v</tspan><tspan dx=\"10\">unit</tspan></text>",
                                    "width=\"300\" height=\"60\"");
        const Mappings shortValue{Values(wxS("V"), wxS("1"), wxS("1"))};
        const Mappings longValue{Values(wxS("V"), wxS("1234567"), wxS("1234567"))};
        const auto [shortFirst, shortLast] = InkColumns(Draw(Drawing(svg, shortValue).graphic, wxSize(300, 60)));
        const auto [longFirst, longLast] = InkColumns(Draw(Drawing(svg, longValue).graphic, wxSize(300, 60)));
        ASSERT_GE(shortFirst, 0);
        ASSERT_GE(longFirst, 0);
        EXPECT_GT(longLast - longFirst, shortLast - shortFirst + 40);
        if (c.start) {
            EXPECT_NEAR(shortFirst, longFirst, 1);
        }
        if (c.middle) {
            EXPECT_NEAR(shortFirst + shortLast, longFirst + longLast, 3);
        }
        if (c.end) {
            EXPECT_NEAR(shortLast, longLast, 1);
        }
    }
}

TEST(SvgRenderer, SetGraphicParsesTheNewDrawing) {
    const Drawing small(Svg("<text>a</text>", "width=\"40\" height=\"30\""));
    const Drawing large(Svg("<text>a</text>", "width=\"400\" height=\"300\""));
    std::unique_ptr<SvgParserBase> parser = std::make_unique<SvgParser>();
    SvgRenderer<FileLoadPolicy> renderer(small.graphic, parser);
    renderer.SetSize(80, 60);
    EXPECT_DOUBLE_EQ(renderer.GetScaledWidth(), 80);
    renderer.SetGraphic(large.graphic);
    EXPECT_EQ(renderer.GetDrawableMinSize(), wxSize(400, 300));
    EXPECT_DOUBLE_EQ(renderer.GetScaledWidth(), 800) << "the scale stays until the next SetSize";
}

TEST(SvgRenderer, AsksEachMappingForItsValueOncePerPaint) {
    // A value is read when the drawing is painted (it follows the project),
    // once however many texts show it: a project value of megabytes shown by
    // a thousand texts was copied a thousand times at every paint.
    auto mapping = std::make_shared<CountingMapping>(wxS("V"), wxS("12.5"));
    const Drawing drawing(
        Svg(Times(1000, "<text id='V' y='20'>#</text>") + "<text id='W' y='40'>#</text>", "width='100' height='50'"),
        {mapping, std::make_shared<CountingMapping>(wxS("W"), wxS("x"))});
    std::unique_ptr<SvgParserBase> parser = std::make_unique<SvgParser>();
    SvgRenderer<FileLoadPolicy> renderer(drawing.graphic, parser);
    for (int paint = 1; paint <= 3; ++paint) {
        Draw(renderer, wxSize(100, 50));
        EXPECT_EQ(mapping->asked, paint);
    }
}

TEST(SvgRenderer, LaysOutTheTextOfOneDrawingUpToItsBound) {
    // 262,144 characters of text are laid out for one drawing, values of
    // mappings included; texts beyond are not drawn (with a warning). The
    // red mark comes after 64 texts of 4096 characters.
    const std::string filler = "<text x='0' y='10' font-size='2'>" + std::string(4096, 'x') + "</text>";
    const std::string mark = "<text id='M' x='50' y='45' font-size='40' fill='red'>M</text>";
    struct Case {
        const char* name;
        std::string body;
        Mappings mappings;
        bool markShown;
    };
    const Case cases[] = {
        {"63 texts before it", Times(63, filler) + mark, {}, true},
        {"64 texts before it", Times(64, filler) + mark, {}, false},
        {"63 texts and a long value before it",
         Times(63, filler) + "<text id='V' y='20'>v</text>" + mark,
         {Values(wxS("V"), wxString(10000, 'v'), wxString(10000, 'v'))},
         false},
        {"63 texts and a short value before it",
         Times(63, filler) + "<text id='V' y='20'>v</text>" + mark,
         {Values(wxS("V"), wxS("v"), wxS("v"))},
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::LogCapture log;
        const wxImage image =
            Draw(Drawing(Svg(c.body, "width='100' height='50'"), c.mappings).graphic, wxSize(100, 50));
        int red = 0;
        for (int y = 0; y < 50; ++y)
            for (int x = 50; x < 100; ++x) red += IsRed(image, x, y);
        EXPECT_EQ(red > 20, c.markShown) << red;
        bool warned = false;
        for (const wxString& message : log.Messages())
            warned = warned || message == wxS("SVG view: texts beyond 262144 characters are not drawn");
        EXPECT_EQ(warned, !c.markShown);
    }
}

TEST(SvgRenderer, GlyphsShownLargerThanTheirCanvasCostWhatTheyWereCharged) {
    // A drawing of one unit square whose letters, under 39 scales of their
    // own (and in a font smaller than a unit, laid out enlarged: a look-up
    // three times as dear), are shown by a panel of 1920 x 1080: the reading charged them
    // at their size on the canvas (a pixel), the panel paints them a
    // thousand times as large, each letter of each scale rendered anew.
    // Painted without a bound, 400 such scales took 18 s and 3.4 GB (the
    // reading now stops before, at the glyphs it renders); a paint draws a
    // screenful of glyphs beyond what was charged, and says so. A
    // description of 16 KB gives the reading the room its letters' layout
    // costs at its budget. In a child process with 512 MiB and 20 s of
    // processor time.
    const Drawing drawing(Svg(hostile::ScaledLetters(0.9, 39) + hostile::Description(16384), "width='1' height='1'"));
    const int status = testsupport::InChild([&] {
        if (!testsupport::LimitAddressSpace(512 * 1024)) return 2;
        if (!testsupport::LimitResource(RLIMIT_CPU, kSeconds)) return 2;
        testsupport::LogCapture log;
        std::unique_ptr<SvgParserBase> parser = std::make_unique<SvgParser>();
        SvgRenderer<FileLoadPolicy> renderer(drawing.graphic, parser);
        renderer.SetSize(1920, 1080);
        for (int paint = 0; paint < 2; ++paint) Draw(renderer, wxSize(1920, 1080));
        std::vector<std::string> said;
        for (const wxString& message : log.Messages()) said.push_back(message.utf8_string());
        for (const std::string& line : said) std::cerr << line << "\n";
        return said == std::vector<std::string>{"SVG view: texts beyond 16000000 glyph pixels a paint at this size "
                                                "are not drawn"}
                   ? 0
                   : 4;
    });
    EXPECT_EQ(status, 0) << testsupport::ChildStatusText(status);
}

TEST(SvgRenderer, PicturesCostWhatTheirPixelsWereCharged) {
    // Six turned copies of one picture over the whole drawing. On a canvas
    // of 100 x 100 shown at 4000 x 4000 the reading charged each at its area
    // on the canvas, the view painted it 1,600 times as large: 2.5 to 2.7 s
    // a paint for 20 copies (now a paint covers two pictures of the view's
    // size beyond what was charged, and says so). On the largest canvas,
    // 2048 x 2048, shown at its size, a picture was charged as over a
    // canvas of a million pixels: 20 copies took 0.64 to 0.82 s a paint,
    // 8.3 s for two paints shown at 4000 x 4000 (now the reading charges
    // for the canvas's pixels and stops). Two paints in a child process with
    // 1 GiB and 20 s of processor time (80 s under the address sanitizer).
    struct Case {
        const char* name;
        const char* root;
        int shown;
        const char* said; ///< the one warning, its beginning
    };
    const Case cases[] = {
        {"a small canvas shown large", "width='100' height='100'", 4000,
         "SVG view: pictures beyond 33554432 pixels a paint at this size are not drawn"},
        {"the largest canvas at its size", "width='2048' height='2048' viewBox='0 0 100 100'", 2048,
         "SVG view: stopped after "},
    };
    std::string body =
        "<image id='p' width='100' height='100' xlink:href='data:image/png;base64," + BlackPng(64, 64) + "'/>";
    for (int i = 1; i < 6; ++i) body += fmt::format("<use xlink:href='#p' transform='rotate({} 50 50)'/>", i * 7);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Drawing drawing(Svg(body, c.root));
        const int status = testsupport::InChild([&] {
            if (!testsupport::LimitAddressSpace(1024 * 1024)) return 2;
            if (!testsupport::LimitResource(RLIMIT_CPU, kSeconds)) return 2;
            testsupport::LogCapture log;
            std::unique_ptr<SvgParserBase> parser = std::make_unique<SvgParser>();
            SvgRenderer<FileLoadPolicy> renderer(drawing.graphic, parser);
            renderer.SetSize(c.shown, c.shown);
            for (int paint = 0; paint < 2; ++paint) Draw(renderer, wxSize(c.shown, c.shown));
            std::vector<std::string> said;
            for (const wxString& message : log.Messages()) said.push_back(message.utf8_string());
            for (const std::string& line : said) std::cerr << line << "\n";
            return said.size() == 1 && said[0].starts_with(c.said) ? 0 : 4;
        });
        EXPECT_EQ(status, 0) << testsupport::ChildStatusText(status);
    }
}

TEST(SvgRenderer, NoTextOrPictureSpoilsWhatIsPaintedAfterIt) {
    // Texts and pictures the font or graphics library refuses, each before a
    // red text and a red picture, in a view that shows its drawing at twice
    // its size: glyphs of 400 pixels on the canvas, 80,000 pixels long on
    // screen (their area, which the bound on their size looked at, is
    // small; the font library fails on glyphs of 65,536 pixels), a picture
    // shrunk beyond what the painter samples, and characters the text
    // library can't draw, in a text and in a value. Before, each of the
    // first three failed the context and its surface, the caller's, for the
    // rest of the paint: nothing after it was painted, by the view nor by
    // the caller. Each is read and painted twice in a child process with
    // 512 MiB of room and 20 s of processor time (80 s under the address
    // sanitizer).
    const std::string after = "<text x='20' y='120' font-size='60' fill='#f00'>MMM</text>"
                              "<image x='300' y='20' width='60' height='60' xlink:href='" +
                              RedPixel(8) + "'/>";
    const std::string glyphs = "SVG view: texts of glyphs larger than 1024 pixels are not drawn";
    struct Case {
        const char* name;
        std::string body;
        Mappings mappings;
        std::vector<std::string> said;
    };
    const Case cases[] = {
        {"a glyph of 400 pixels under scale(100 0.01)",
         "<text transform='scale(100 0.01)' x='0' y='10000' font-size='400'>a</text>",
         {},
         {glyphs}},
        {"a glyph of 400 pixels under rotate(45) scale(100 0.01)",
         "<text transform='rotate(45) scale(100 0.01)' x='0' y='10000' font-size='400'>a</text>",
         {},
         {glyphs}},
        {"a picture of 256 pixels shown 0.0025 pixels wide",
         "<image x='10' y='10' width='0.0025' height='0.0025' xlink:href='data:image/png;base64," + BlackPng(256, 256) +
             "'/>",
         {},
         {"SVG view: pictures shown smaller than the graphics library can sample are not drawn"}},
        {"noncharacters in a text and in a value",
         "<text x='10' y='20' font-size='12'>a&#xFDD0;b&#x1FFFE;c</text><text id='V' x='10' y='40'>v</text>",
         {Values(wxS("V"), wxString(wxUniChar(0xFFFE)) + wxUniChar(0xFFFF), wxS("-"))},
         {"SVG view: characters the text library can't draw are shown as replacement characters"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Drawing drawing(
            Svg("<rect width='400' height='200' fill='#fc3'/>" + c.body + after, "width='400' height='200'"),
            c.mappings);
        const int status = testsupport::InChild([&] {
            if (!testsupport::LimitAddressSpace(512 * 1024)) return 2;
            if (!testsupport::LimitResource(RLIMIT_CPU, kSeconds)) return 2;
            testsupport::LogCapture log;
            std::unique_ptr<SvgParserBase> parser = std::make_unique<SvgParser>();
            SvgRenderer<FileLoadPolicy> renderer(drawing.graphic, parser);
            if (renderer.GetDrawableMinSize() != wxSize(400, 200)) return 3;
            renderer.SetSize(800, 400);
            int painted = 0;
            for (int paint = 0; paint < 2; ++paint) {
                wxImage image(800, 400);
                image.SetRGB(wxRect(0, 0, 800, 400), 255, 255, 255);
                {
                    std::unique_ptr<wxGraphicsContext> context(wxGraphicsContext::Create(image));
                    renderer.DrawOnContext(context.get());
                    // The caller paints on: a red square of its own.
                    context->SetBrush(*wxRED_BRUSH);
                    context->DrawRectangle(760, 360, 40, 40);
                }
                int own = 0, text = 0, picture = 0;
                for (int y = 370; y < 390; ++y)
                    for (int x = 770; x < 790; ++x) own += IsRed(image, x, y);
                for (int y = 120; y < 260; ++y)
                    for (int x = 40; x < 400; ++x) text += IsRed(image, x, y);
                for (int y = 50; y < 150; ++y)
                    for (int x = 610; x < 710; ++x) picture += IsRed(image, x, y);
                std::cerr << "red pixels of the caller's square: " << own << ", of the text: " << text
                          << ", of the picture: " << picture << "\n";
                if (own < 400) painted = 5; // the caller's context was left failed
                if (!painted && (text < 2000 || picture < 10000)) painted = 6;
            }
            std::vector<std::string> said;
            for (const wxString& message : log.Messages()) said.push_back(message.utf8_string());
            for (const std::string& line : said) std::cerr << line << "\n";
            return painted ? painted : said == c.said ? 0 : 4;
        });
        EXPECT_EQ(status, 0) << testsupport::ChildStatusText(status);
    }
}

TEST(SvgRenderer, ARepaintWithNothingChangedCostsACopy) {
    // As much text as one drawing may lay out, 64 texts of 4,096 characters,
    // and a text showing a value: the first paint lays out and draws every
    // text, a repaint with nothing changed copies the picture it kept. Laid
    // out once and drawn at every paint, a repaint cost a twentieth of the
    // first paint (2.5 ms of 180); a copy costs 0.3 ms. Processor time of
    // this thread, the quickest of ten repaints.
    auto mapping = std::make_shared<CountingMapping>(wxS("V"), wxS("12.5"));
    const Drawing drawing(
        Svg(Times(64, "<text x='0' y='20' font-size='8'>" + Times(410, "abcdefghi ").substr(0, 4096) + "</text>") +
                "<text id='V' x='0' y='40'>#</text>",
            "width='1000' height='1000'"),
        {mapping});
    std::unique_ptr<SvgParserBase> parser = std::make_unique<SvgParser>();
    SvgRenderer<FileLoadPolicy> renderer(drawing.graphic, parser);
    wxImage image(1000, 1000);
    std::unique_ptr<wxGraphicsContext> context(wxGraphicsContext::Create(image));
    auto seconds = [] {
        timespec t{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
    };
    double start = seconds();
    renderer.DrawOnContext(context.get());
    const double first = seconds() - start;
    double quickest = first;
    for (int paint = 0; paint < 10; ++paint) {
        start = seconds();
        renderer.DrawOnContext(context.get());
        quickest = std::min(quickest, seconds() - start);
    }
    std::cerr << "first paint " << first << " s, a repaint " << quickest << " s\n";
    EXPECT_LT(quickest, first / 100);
    EXPECT_EQ(mapping->asked, 11) << "the value is asked for at every paint";
}

TEST(SvgRenderer, PaintsAnewWhenWhatItShowsChanges) {
    // A renderer painted once, then changed, paints what a renderer made in
    // the changed state paints: the picture it keeps is not shown again.
    // (A change of language is the panel's test.)
    const std::string root = "width='200' height='60'";
    const std::string body = "<rect width='200' height='60' fill='#fc3'/>"
                             "<text id='V' x='10' y='40' font-size='20'>#</text>";
    const std::string otherBody = body + "<text x='120' y='40' font-size='20'>Tank</text>";
    const Drawing other(Svg(otherBody, root), {std::make_shared<StaticReplaceMapping>(wxS("V"), wxS("12.5 m3/h"))});
    /// A value the test may change.
    class Value : public TextReplaceMapping {
    public:
        explicit Value(wxString text) : TextReplaceMapping(wxS("V")), m_text(std::move(text)) {}
        wxString GetDisplayValue(const wxString& unitSystem) const override {
            return unitSystem == wxS("us") ? wxS("55.0 gpm") : m_text;
        }
        wxString m_text;
    };
    using Change = std::function<void(SvgRenderer<FileLoadPolicy>&, Value&)>;
    struct Case {
        const char* name;
        Change change;
        /// The changed state: drawing, value, unit system, size.
        std::string body;
        const char* value;
        const char* unitSystem;
        wxSize size;
    };
    const Case cases[] = {
        {"its size", [](auto& renderer, Value&) { renderer.SetSize(400, 120); }, body, "12.5 m3/h", "iso",
         wxSize(400, 120)},
        {"its unit system", [](auto& renderer, Value&) { renderer.SetUnitsystem(wxS("us")); }, body, "12.5 m3/h", "us",
         wxSize(200, 60)},
        {"its drawing", [&](auto& renderer, Value&) { renderer.SetGraphic(other.graphic); }, otherBody, "12.5 m3/h",
         "iso", wxSize(200, 60)},
        {"a value it shows", [](auto&, Value& value) { value.m_text = wxS("13.0 m3/h"); }, body, "13.0 m3/h", "iso",
         wxSize(200, 60)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto value = std::make_shared<Value>(wxS("12.5 m3/h"));
        const Drawing shown(Svg(body, root), {value});
        std::unique_ptr<SvgParserBase> parser = std::make_unique<SvgParser>();
        SvgRenderer<FileLoadPolicy> renderer(shown.graphic, parser);
        const wxImage before = Draw(renderer, wxSize(200, 60));
        EXPECT_TRUE(Same(Draw(renderer, wxSize(200, 60)), before));
        c.change(renderer, *value);
        const wxImage after = Draw(renderer, c.size);

        const Drawing changed(Svg(c.body, root), {std::make_shared<Value>(wxString::FromUTF8(c.value))}, c.unitSystem);
        std::unique_ptr<SvgParserBase> fresh = std::make_unique<SvgParser>();
        SvgRenderer<FileLoadPolicy> reference(changed.graphic, fresh);
        reference.SetSize(c.size.x, c.size.y);
        EXPECT_TRUE(Same(after, Draw(reference, c.size)));
        EXPECT_FALSE(Same(after, before));
    }
}

TEST(SvgRenderer, ValuesPaintAndNamesCostWhatTheyAreCharged) {
    // Drawings whose work the views take for a small part of what it costs:
    // blanks looked through again at every reading, long values copied into
    // every run, pixels of a gradient, glyphs of thousands of pixels, names
    // that all have one hash in the maps of ids and of class rules, and a
    // picture whose data inflate far beyond its pixels. Each is read once and
    // painted twice in a child process with 512 MiB of room and 20 s of
    // processor time (80 s under the address sanitizer), and says in one line
    // why it ended, if it did not end whole. With every loop charged for
    // what it does, each takes a second or two. Before, on a machine busy
    // with other builds, they took from 8 s and a gigabyte (the glyphs) to
    // more than a minute and 7.4 GB (the long fill).
    // How a drawing ends: whole, stopped by its budget of work (said by the
    // canvas or by the reader of its texts, whichever ran out first), or by
    // another bound.
    enum Ending { kWhole, kCanvasStop, kReaderStop };
    struct Case {
        const char* name;
        std::function<std::string()> body;
        std::string root;
        Ending ending;
        std::string bound = {}; ///< the warning of another bound, before the ending's
    };
    const std::string square = "width='1000' height='1000'";
    const Case cases[] = {
        // Each text node is known blank or not once.
        {"a text with an id whose child holds 4 MiB of blanks, through four levels of ten references",
         [] { return hostile::BlanksBelowText(std::size_t{4} << 20, 4); }, square, kWhole},
        // A fill that long is not read; the runs themselves spend the budget.
        {"a fill of 64 KiB inherited by 256 runs of a text drawn 116 times",
         [] { return hostile::LongInheritedFill(std::size_t{64} << 10, 256, 116); }, square, kReaderStop,
         "SVG view: values of more than 128 characters are not read"},
        // A pixel of a radial gradient costs some sixty of one colour.
        {"1,000 rectangles over a drawing of 2048 x 2048 under a skewed radial gradient, and a mebibyte of "
         "description",
         [] { return hostile::Description(std::size_t{1} << 20) + hostile::SkewedGradientRectangles(1000); },
         hostile::kLargestCanvas, kCanvasStop},
        {"160 texts of one letter each at a size of 3,000 over a drawing of 320 x 240",
         [] { return hostile::HugeGlyphs(160, 3000); }, hostile::kSmallCanvas, kWhole,
         "SVG view: texts of glyphs larger than 1024 pixels are not drawn"},
        // Names of one toolkit hash spread under the keyed hash; the
        // references to a missing element still cost what they walk.
        {"32,768 ids of one hash", [] { return hostile::CollidingIds(32768); }, square, kWhole},
        {"8,191 ids of one hash and 1,000 references to a missing one, through two levels of ten references",
         [] { return hostile::MissingReferences(8191, 1000, 2); }, square, kReaderStop},
        {"8,191 class rules of one hash and 20,000 groups naming a missing one",
         [] { return hostile::MissingClass(8191, 20000, "g"); }, square, kWhole},
        // A rule keeps its values once for the classes it names, and a class
        // its name and its rule: what a list of selectors costs to read.
        {"a rule of 2,017 declarations naming 100,000 classes", [] { return hostile::ClassFanout(100000, "c", 2000); },
         square, kWhole},
        {"a rule of 57 declarations naming 2,000,000 classes", [] { return hostile::ClassFanout(2000000, "", 40); },
         square, kWhole},
        // A gradient's own values are looked at in place, once; a root value
        // too long to mean anything is not split into words.
        {"a gradient of coordinates of 2 MB each, taken by 20,000 gradients",
         [] { return hostile::LongGradientChain(2000000, 20000); }, square, kWhole,
         "SVG drawing: values of more than 128 characters are not read"},
        {"a root whose preserveAspectRatio holds 8 million words", [] { return std::string("<text y='20'>a</text>"); },
         hostile::LongRootPlacement(8000000), kWhole, "SVG view: values of more than 128 characters are not read"},
        {"a picture of one pixel whose data go on with 11.5 MiB of deflated zeros",
         [] { return hostile::InflatingPicture(std::size_t{23} << 19); }, square, kWhole,
         "SVG view: pictures whose data inflate beyond their pixels are not drawn"},
        // A character no installed font has is drawn as a box of its code,
        // and its text tries every installed font once in each font.
        {"720 texts of 364 ideographs each at a size of 1", [] { return hostile::BoxedCharacters(720, 364, 1); },
         square, kReaderStop},
        {"256 texts at sizes of their own, a letter and a pictograph no font has by turns, and a mebibyte of "
         "description",
         [] { return hostile::FallbackInEveryFont(256, 1024) + hostile::Description(std::size_t{1} << 20); }, square,
         kReaderStop},
        // Each change to another font is a piece laid out apart.
        {"64 texts of 4,096 characters, a letter and an arrow only another font has by turns",
         [] { return hostile::FontAlternation(64, 4096, "Liberation Serif"); }, square, kReaderStop},
        {"64 texts of 4,096 characters, a letter and a right-to-left mark by turns",
         [] { return hostile::DirectionMarks(64, 4096); }, square, kReaderStop},
        // Each question mark between letters is a run of its own direction,
        // though of no script: the text library says so.
        {"64 texts of 4,096 characters, a letter and an Arabic question mark by turns",
         [] { return hostile::AlternatingDirections(64, 4096); }, square, kReaderStop},
        // The views draw texts unclipped (the canvas applies no clip of a
        // text); a clip the graphics library would keep as more boxes than
        // the document may keep clips away the canvas's shapes under it.
        {"a text of 4,096 runs under a clip of 200 bars across and 200 down, in a drawing of a megabyte",
         [] { return hostile::TextUnderBars(200, 4096) + hostile::Description(900000); }, square, kWhole},
        {"3,200 texts under a clip of 200 bars across inside one of 200 bars down, in a drawing of a megabyte",
         [] { return hostile::TextsUnderCrossedClips(200, 3200) + hostile::Description(800000); }, square, kWhole,
         fmt::format("PDF document: a clip of more than {} boxes clips away everything it holds",
                     PdfDocument::kMaxClipBoxes)},
        // Each turn of a text is a face of its own, its glyphs rendered anew.
        {"one text of 364 letters at a size of 4 drawn through 800 references each turned by an angle of its own",
         [] { return hostile::TurnedLetters(4, 800) + hostile::Description(800000); }, square, kReaderStop},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Drawing drawing(Svg(c.body(), c.root));
        const double budget =
            aquacommon::WorkMeter(aquacommon::svg::DrawingBytes(drawing.graphic.GetDocument()->GetRoot()),
                                  aquacommon::svg::kDrawingWork)
                .Budget();
        std::vector<std::string> expected;
        if (!c.bound.empty()) expected.push_back(c.bound);
        if (c.ending != kWhole)
            expected.push_back(fmt::format("{}: stopped after {:.0f} units of work, the most this drawing may cost",
                                           c.ending == kCanvasStop ? "SVG drawing" : "SVG view", budget));
        const auto start = std::chrono::steady_clock::now();
        const int status = testsupport::InChild([&] {
            if (!testsupport::LimitAddressSpace(512 * 1024)) return 2;
            if (!testsupport::LimitResource(RLIMIT_CPU, kSeconds)) return 2;
            testsupport::LogCapture log;
            std::unique_ptr<SvgParserBase> parser = std::make_unique<SvgParser>();
            SvgRenderer<FileLoadPolicy> renderer(drawing.graphic, parser);
            const wxSize size = renderer.GetDrawableMinSize();
            if (size.x > 0 && size.y > 0)
                for (int paint = 0; paint < 2; ++paint) Draw(renderer, size);
            std::vector<std::string> said;
            for (const wxString& message : log.Messages()) said.push_back(message.utf8_string());
            for (const std::string& line : said) std::cerr << line << "\n";
            if (size.x <= 0 || size.y <= 0) return 3;
            return said == expected ? 0 : 4;
        });
        EXPECT_EQ(status, 0) << testsupport::ChildStatusText(status);
        std::cerr << c.name << ": " << std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count()
                  << " s\n";
    }
}

TEST(SvgRenderer, ClipsAndFontsCostWhatTheLibrariesDoWithThem) {
    // As the report's reading (SvgConverter): the graphics library copies
    // the boxes of the clip in force whenever it saves its state, and cuts
    // them for a clip set inside; the canvas counts the boxes of a clip set
    // inside another by setting both again on a scratch, box by box; the
    // text library lays a font smaller than a unit out enlarged, three times
    // dearer than one of an ordinary size, and compares each font it is
    // asked for with every font before it of its family and style whose
    // size has the same whole part. Before each was charged, 20,000
    // nested viewports took the views 2.7 to 4 s and 3,000 clipped groups 4
    // s (both stopped by the ceiling), 250 texts of sizes below a unit 2.5
    // s, 256 texts of sizes 0.001 apart within one point 2 to 2.8 s. Each drawing is read once and painted twice in a child process with
    // 512 MiB and 20 s of processor time (80 s under the address sanitizer):
    // its budget ends it (the canvas's, or that of the views' reader of
    // texts), never its ceiling, also where it had but half its allowance
    // of processor time (as on a machine twice as slow: work priced at a
    // half to a third of what it costs reached it). It runs with no other
    // test beside it (tests/CMakeLists.txt, ALONE).
    enum Ending { kCanvasStop, kReaderStop };
    struct Case {
        const char* name;
        std::function<std::string()> body;
        Ending ending;
        double allowance; ///< the share of its allowance of processor time
    };
    const Case cases[] = {
        {"20,000 viewports nested 200 deep under a clip of 62 bars each way, in a drawing of a megabyte",
         [] { return hostile::ViewportsUnderBars(62, 200, 100) + hostile::Description(900000); }, kCanvasStop, 1},
        {"3,000 empty groups clipped inside a clip of 62 bars each way, in a drawing of a megabyte",
         [] { return hostile::ClippedEmptyGroups(62, 3000) + hostile::Description(900000); }, kCanvasStop, 0.5},
        {"250 texts of sizes of their own below a unit, in a drawing of a megabyte",
         [] {
             std::string texts;
             for (int i = 0; i < 250; ++i)
                 texts +=
                     fmt::format("<text x='10' y='{}' font-size='{:.4f}'>ab</text>", 10 + i * 3, 0.05 + i * 0.0037);
             return texts + hostile::Description(900000);
         },
         kReaderStop, 0.5},
        {"256 texts of sizes of their own within one point, in a drawing of a megabyte",
         [] { return hostile::TextsInSizesWithinOnePoint(256) + hostile::Description(900000); }, kReaderStop, 0.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Drawing drawing(Svg(c.body(), "width='1000' height='1000'"));
        const double budget =
            aquacommon::WorkMeter(aquacommon::svg::DrawingBytes(drawing.graphic.GetDocument()->GetRoot()),
                                  aquacommon::svg::kDrawingWork)
                .Budget();
        const std::vector<std::string> expected{
            fmt::format("{}: stopped after {:.0f} units of work, the most this drawing may cost",
                        c.ending == kCanvasStop ? "SVG drawing" : "SVG view", budget)};
        const int status = testsupport::InChild([&] {
            if (!testsupport::LimitAddressSpace(512 * 1024)) return 2;
            if (!testsupport::LimitResource(RLIMIT_CPU, kSeconds)) return 2;
            const testsupport::AllowanceScale allowance(c.allowance);
            testsupport::LogCapture log;
            std::unique_ptr<SvgParserBase> parser = std::make_unique<SvgParser>();
            SvgRenderer<FileLoadPolicy> renderer(drawing.graphic, parser);
            const wxSize size = renderer.GetDrawableMinSize();
            if (size.x <= 0 || size.y <= 0) return 3;
            for (int paint = 0; paint < 2; ++paint) Draw(renderer, size);
            std::vector<std::string> said;
            for (const wxString& message : log.Messages()) said.push_back(message.utf8_string());
            for (const std::string& line : said) std::cerr << line << "\n";
            return said == expected ? 0 : 4;
        });
        EXPECT_EQ(status, 0) << testsupport::ChildStatusText(status);
    }
}

TEST(SvgRenderer, GlyphsTheGraphicsLibraryDroppedCostTheirLoadAgain) {
    // The graphics library keeps 16,384 glyphs of all its fonts and drops
    // one at random to load another; each glyph a view draws takes a place
    // in the font its text is laid out in and in the one a paint draws it
    // in. Charged as kept until its faces and characters were more than
    // 16,384 pairs, one face's 4,096 glyphs at three sizes drawn 24 times
    // took 4.3 to 5.1 s to read and paint (950,000 glyph loads), against 0.8
    // to 1.0 s at one size 72 times (all kept). Each drawing is read and
    // painted with two and with three uses of its texts, in a child process
    // with 512 MiB and 40 s of processor time (400 s under the address
    // sanitizer; some 5 s here): where its glyphs are more than the library keeps, the
    // third use costs a character half again what it costs at one size in
    // one face, and no more than a bigger glyph's pixels more where they are
    // kept.
    struct Case {
        const char* name;
        int faces, sizes;
        std::size_t glyphs;
        bool kept;
    };
    const Case cases[] = {
        {"one face's 2,048 glyphs at three sizes: kept", 1, 3, 2048, true},
        {"one face's 4,096 glyphs at three sizes", 1, 3, 4096, false},
        {"six faces' 4,096 glyphs", 6, 1, 4096, false},
    };
    // What the third use of a drawing's texts costs a character.
    const auto thirdUse = [](int faces, int sizes, std::size_t glyphs) {
        double units[2] = {};
        for (int uses = 2; uses <= 3; ++uses) {
            const Drawing drawing(
                Svg(hostile::GlyphsPastTheCache(faces, sizes, glyphs, uses), "width='1000' height='1000'"));
            testsupport::LogCapture log;
            auto owned = std::make_unique<SvgParser>(aquacommon::WorkRate{0, 4e9, 4e9});
            const SvgParser& reader = *owned;
            std::unique_ptr<SvgParserBase> parser = std::move(owned);
            SvgRenderer<FileLoadPolicy> renderer(drawing.graphic, parser);
            Draw(renderer, renderer.GetDrawableMinSize());
            if (!log.Messages().empty()) return -1.0;
            units[uses - 2] = reader.WorkUsed();
        }
        return (units[1] - units[0]) / (static_cast<double>(faces * sizes) * static_cast<double>(glyphs));
    };
#if defined(__SANITIZE_ADDRESS__)
    constexpr rlim_t kTenReadings = 400;
#else
    constexpr rlim_t kTenReadings = 40;
#endif
    const int status = testsupport::InChild([&] {
        if (!testsupport::LimitAddressSpace(512 * 1024)) return 2;
        if (!testsupport::LimitResource(RLIMIT_CPU, kTenReadings)) return 2;
        bool right = true;
        std::map<std::size_t, double> ones;
        for (const Case& c : cases) {
            if (!ones.count(c.glyphs)) ones[c.glyphs] = thirdUse(1, 1, c.glyphs);
            const double one = ones[c.glyphs];
            const double each = thirdUse(c.faces, c.sizes, c.glyphs);
            std::cerr << c.name << ": " << each << " units a character, " << one << " at one size in one face\n";
            right = right && one > 0 && (c.kept ? each > 0 && each < 1.2 * one : each > 1.5 * one);
        }
        return right ? 0 : 4;
    });
    EXPECT_EQ(status, 0) << testsupport::ChildStatusText(status);
}

TEST(SvgRenderer, EachDrawingsFontsCostItWhatTheyCostAloneWhateverWasShownBefore) {
    // The text library keeps the pattern of every font a font map was asked
    // for, as long as the map lives, and compares each new font with those
    // of its family and style whose size has the same whole part. The views
    // asked the process's shared map: each drawing shown made the next
    // one's fonts dearer, which its meter never saw (eight drawings of 120
    // sizes 0.001 apart within one point, each read and painted twice one
    // after the other in one process: 0.7 s for the first, 4.6 s for the
    // sixth, beyond 25 s for all eight). Each drawing now has a font map of
    // its own. In a child process with 512 MiB and 20 s of processor time
    // (80 s under the address sanitizer), the eight are read and painted
    // one after the other: each whole, charged the units of the first
    // (within the pixels of its glyphs, of sizes a little larger).
    std::vector<std::string> drawings;
    for (int k = 0; k < 8; ++k) {
        std::string texts;
        for (int i = 0; i < 120; ++i)
            texts += fmt::format("<text x='10' y='{}' font-size='{:.3f}'>ab</text>", 10 + i * 8, 8 + 0.12 * k + i * 0.001);
        drawings.push_back(Svg(texts + hostile::Description(900000), "width='1000' height='1000'"));
    }
    const int status = testsupport::InChild([&] {
        if (!testsupport::LimitAddressSpace(512 * 1024)) return 2;
        if (!testsupport::LimitResource(RLIMIT_CPU, kSeconds)) return 2;
        testsupport::LogCapture log;
        double first = 0;
        for (const std::string& svg : drawings) {
            const Drawing drawing(svg);
            auto owned = std::make_unique<SvgParser>();
            const SvgParser& parser = *owned;
            std::unique_ptr<SvgParserBase> holder = std::move(owned);
            const double start = aquacommon::WorkMeter::ThreadSeconds();
            SvgRenderer<FileLoadPolicy> renderer(drawing.graphic, holder);
            const wxSize size = renderer.GetDrawableMinSize();
            if (size.x <= 0 || size.y <= 0) return 3;
            for (int paint = 0; paint < 2; ++paint) Draw(renderer, size);
            std::cerr << parser.WorkUsed() << " units, "
                      << aquacommon::WorkMeter::ThreadSeconds() - start << " s" << std::endl;
            if (first == 0) first = parser.WorkUsed();
            // The same texts but for their sizes: their glyphs' pixels differ a little.
            if (std::fabs(parser.WorkUsed() - first) > 0.01 * first) return 4;
        }
        for (const wxString& message : log.Messages()) std::cerr << message << "\n";
        return log.Messages().empty() ? 0 : 5;
    });
    EXPECT_EQ(status, 0) << testsupport::ChildStatusText(status);
}

TEST(SvgRenderer, EveryDrawingOfTheModulesIsShownWhole) {
    // The drawings of the image archives and of the drawing tests cost a
    // small part of their budget of work: each is read and painted without
    // a warning, also with half its allowance of processor time (as on a
    // machine twice as slow): far from its ceiling.
    std::vector<std::pair<std::filesystem::path, std::string>> drawings;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(testsupport::SourceDir() / "tests/fixtures"))
        if (entry.path().extension() == ".svg")
            drawings.emplace_back(entry.path(), testsupport::ReadFileBytes(entry.path()));
    ASSERT_GE(drawings.size(), 8u);
    for (const auto& [path, svg] : drawings) {
        for (const double scale : testsupport::kHonestScales) {
            SCOPED_TRACE(path.string() + " at " + std::to_string(scale) + " of the allowance");
            const testsupport::AllowanceScale allowance(scale);
            const Drawing drawing(svg);
            testsupport::LogCapture log;
            std::unique_ptr<SvgParserBase> parser = std::make_unique<SvgParser>();
            SvgRenderer<FileLoadPolicy> renderer(drawing.graphic, parser);
            ASSERT_GT(renderer.GetDrawableMinSize().x, 0);
            Draw(renderer, renderer.GetDrawableMinSize());
            for (const wxString& message : log.Messages()) ADD_FAILURE() << message;
        }
    }
    EXPECT_EQ(aquacommon::WorkMeter::CeilingsReached(), 0u);
}

TEST(SvgRenderer, LaysOutEachTextOnce) {
    // 64 texts of 4096 characters, as much text as one drawing may lay out,
    // painted a hundred times in a child process with 8 s of processor
    // time (32 s under the address sanitizer, which makes our code some
    // four times slower): laid out at every paint, that took 18 s; laid out
    // once, about one (ten under the sanitizer).
#if defined(__SANITIZE_ADDRESS__)
    constexpr rlim_t kPaintSeconds = 32;
#else
    constexpr rlim_t kPaintSeconds = 8;
#endif
    const Drawing drawing(
        Svg(Times(64, "<text x='0' y='20' font-size='8'>" + Times(410, "abcdefghi ").substr(0, 4096) + "</text>"),
            "width='1000' height='1000'"));
    const int status = testsupport::InChild([&] {
        if (!testsupport::LimitResource(RLIMIT_CPU, kPaintSeconds)) return 2;
        std::unique_ptr<SvgParserBase> parser = std::make_unique<SvgParser>();
        SvgRenderer<FileLoadPolicy> renderer(drawing.graphic, parser);
        wxImage image(1000, 1000);
        for (int paint = 0; paint < 100; ++paint) {
            std::unique_ptr<wxGraphicsContext> context(wxGraphicsContext::Create(image));
            renderer.DrawOnContext(context.get());
        }
        // 3: the reading reached the ceiling of processor time beneath its meter.
        return aquacommon::WorkMeter::CeilingsReached() == 0 ? 0 : 3;
    });
    EXPECT_EQ(status, 0) << testsupport::ChildStatusText(status);
}

TEST(SvgRenderer, AReadingBeyondItsAllowanceOfProcessorTimeStopsThereWithItsWarning) {
    // As the report's reading (SvgConverter): 100,000 texts, whose reading
    // is the views' own (the canvas draws no text), read with a budget of a
    // billion units that are meant to cost 0.1 ns each: to the ceiling every
    // price is a hundred times too low. The budget would let the reading go
    // on to the bound of elements (2.5 to 3.5 s here); the ceiling stops it once it has
    // taken its allowance (0.4 s), within a few hundredths of a second
    // after, and says so in one warning that names it. In a child process
    // with 512 MiB and 20 s of processor time (80 s under the address
    // sanitizer), which measures the reading.
    constexpr aquacommon::WorkRate kRate{0, 1e9, 1e9, 0.1e-9, 2};
    const Drawing drawing(
        Svg(hostile::Fanout("<text id='l0' x='1' y='5' font-size='4'>ab</text>", 5), "width='100' height='100'"));
    const int status = testsupport::InChild([&] {
        if (!testsupport::LimitAddressSpace(512 * 1024)) return 2;
        if (!testsupport::LimitResource(RLIMIT_CPU, kSeconds)) return 2;
        testsupport::LogCapture log;
        const double start = aquacommon::WorkMeter::ThreadSeconds();
        const double allowance = aquacommon::WorkMeter(0, kRate).Allowance();
        std::unique_ptr<SvgParserBase> parser = std::make_unique<SvgParser>(kRate);
        SvgRenderer<FileLoadPolicy> renderer(drawing.graphic, parser);
        if (renderer.GetDrawableMinSize() != wxSize(100, 100)) return 3;
        const double seconds = aquacommon::WorkMeter::ThreadSeconds() - start;
        std::vector<std::string> said;
        for (const wxString& message : log.Messages()) said.push_back(message.utf8_string());
        for (const std::string& line : said) std::cerr << line << "\n";
        std::cerr << seconds << " s of an allowance of " << allowance << " s\n";
        const std::vector<std::string> expected{fmt::format(
            "SVG view: stopped after {:.2f} s of processor time, the most this drawing may take", allowance)};
        if (said != expected) return 4;
        if (seconds < allowance || seconds > 1.1 * allowance + 0.05) return 5;
        return aquacommon::WorkMeter::CeilingsReached() == 1 ? 0 : 6;
    });
    // 3: no canvas; 4: other warnings; 5: stopped before its allowance or
    // long after it; 6: not counted once.
    EXPECT_EQ(status, 0) << testsupport::ChildStatusText(status);
}

TEST(SvgRenderer, HostileDrawingsAreShownInBoundedTimeAndMemory) {
    // Each drawing is parsed and painted five times in a child process with
    // 512 MiB of room and 20 s of processor time (it takes a few seconds;
    // 80 s under the address sanitizer, whose debug build is some twenty
    // times slower on these paths), and says why it stopped in one line.
    // Unbounded, the pictures took 150 s and 12 GB to parse and 15 s a
    // paint, the see-through rectangles 43 s, the fonts 400 s a paint and
    // the long text 25 s a paint. The drawings of testsupport::hostile took
    // from 14 s (and 660 MB) to more than 90 s, or ran out of memory, before
    // every loop of the reading and of the canvas was charged to the
    // drawing's one budget of work, and from 15 s to several minutes while
    // some loops were charged nothing and some work a tenth of its cost.
    const std::string png = BlackPng(SvgParser::MaxCanvasSide(), SvgParser::MaxCanvasSide());
    std::string families;
    for (int i = 0; i < 100000; ++i)
        families += "<text x='10' y='" + std::to_string(10 + i % 900) + "' font-size='8' font-family='f" +
                    std::to_string(i) + "'>a</text>";
    // A path's box is the drawing's whatever its edges: these fill the read
    // bound with edges that each cross every row.
    std::string zigzags;
    for (int path = 0; path < 68; ++path) {
        zigzags += "<path fill='none' stroke='black' d='M0 0";
        for (int i = 0; i < 21000; ++i)
            zigzags += " L" + std::to_string(i * 0.01).substr(0, 6) + (i % 2 ? " 1000" : " 0");
        zigzags += "'/>";
    }
    // How a drawing ends: whole, stopped by its budget of work (said by the
    // canvas or by the reader of its texts, whichever ran out first), or by
    // another bound.
    enum Ending { kWhole, kCanvasStop, kReaderStop };
    struct Case {
        const char* name;
        std::string body;
        Mappings mappings;
        Ending ending;
        std::vector<std::string> others = {}; ///< further warnings
    };
    const Case cases[] = {
        {"a thousand pictures of 2048 x 2048 pixels",
         Times(1000, "<image width='10' height='10' xlink:href='data:image/png;base64," + png + "'/>"),
         {},
         kWhole,
         {"SVG view: pictures beyond 16777216 pixels are not drawn"}},
        {"a million see-through rectangles over the whole drawing",
         testsupport::hostile::Fanout("<rect id='l0' width='1000' height='1000' fill='#f00' fill-opacity='0.01'/>", 6),
         {},
         kCanvasStop},
        {"a thousand see-through pictures over the whole drawing, each used a thousand times",
         testsupport::hostile::Fanout(
             "<image id='l0' width='1000' height='1000' xlink:href='data:image/png;base64," + png + "'/>", 3),
         {},
         kReaderStop},
        {"68 paths of 21,000 edges, each across the whole drawing", zigzags, {}, kCanvasStop},
        {"100,000 texts, each in a family of its own",
         families,
         {},
         kReaderStop,
         {"SVG view: texts in more than 256 fonts are not drawn"}},
        {"a text of 15 MB",
         "<text x='0' y='20' font-size='10'>" + Times(1500000, "abcdefghij ").substr(0, 15 << 20) + "</text>",
         {},
         kWhole,
         {"SVG view: texts are cut after 4096 characters"}},
        {"a value of 4 MB in a thousand texts",
         Times(1000, "<text id='V' y='20'>#</text>"),
         {Values(wxS("V"), wxString(4 << 20, 'v'), wxString(4 << 20, 'v'))},
         kWhole,
         {"SVG view: texts beyond 262144 characters are not drawn"}},
        {"20,000 stops taken by 10,000 gradients that refer to them",
         hostile::GradientReferences(20000, 10000),
         {},
         kWhole},
        {"a rule of 60,000 selectors and values of 1,000 characters",
         hostile::ManySelectors(60000),
         {},
         kWhole,
         {"SVG drawing: values of more than 128 characters are not read"}},
        // The class list is read once, with the group.
        {"a group naming 50,000 classes, drawn 20 times", hostile::LongClassList(50000, 20), {}, kWhole},
        {"a text of 30,000 children, drawn 20,000 times", hostile::TextChildren(30000, 20000), {}, kReaderStop},
        {"a clip path of 20,000 crossing edges", hostile::CrossingClip(20000), {}, kCanvasStop},
        // The graphics library steps 70,700 dashes a tenth of a point long
        // along the zigzag: beyond what one stroke may have.
        {"a zigzag of 2,000 vertices with a wide dashed stroke, drawn 30 times",
         hostile::DashedWideStroke(2000, 30),
         {},
         kCanvasStop,
         {fmt::format("SVG drawing: strokes of more than {:.0f} dashes are drawn solid",
                      aquacommon::svg::kMaxStrokeDashes)}},
        {"a text that switches its font 256 times, drawn 770 times", hostile::FontSwitches(770), {}, kReaderStop},
        {"10,000 children no reader draws, reached through five levels of ten references",
         hostile::SkippedChildren(10000, 5),
         {},
         kCanvasStop},
        {"a display of a megabyte in a class rule of 200,000 elements",
         hostile::ClassValue("display", std::string(1 << 20, 'x'), 200000),
         {},
         kCanvasStop,
         {"SVG drawing: values of more than 128 characters are not read"}},
        {"a font size of a megabyte in a class rule of 10,000 elements",
         hostile::ClassValue("font-size", std::string(1 << 20, '1'), 10000),
         {},
         kWhole,
         {"SVG drawing: values of more than 128 characters are not read"}},
        {"a switch whose first child names 500,000 languages, drawn 1,000 times",
         hostile::SwitchLanguages(500000, 1000),
         {},
         kWhole},
        {"a filled star of 12,001 crossing edges under a round clip", hostile::StarUnderClip(12001), {}, kCanvasStop},
        {"the longest path data an element may have, drawn 100 times",
         hostile::LongPath(aquacommon::svg::kMaxPathData, 100),
         {},
         kCanvasStop},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Drawing drawing(Svg(c.body, "width='1000' height='1000'"), c.mappings);
        const double budget =
            aquacommon::WorkMeter(aquacommon::svg::DrawingBytes(drawing.graphic.GetDocument()->GetRoot()),
                                  aquacommon::svg::kDrawingWork)
                .Budget();
        std::vector<std::string> expected = c.others;
        if (c.ending != kWhole)
            expected.push_back(fmt::format("{}: stopped after {:.0f} units of work, the most this drawing may cost",
                                           c.ending == kCanvasStop ? "SVG drawing" : "SVG view", budget));
        const auto start = std::chrono::steady_clock::now();
        const int status = testsupport::InChild([&] {
            if (!testsupport::LimitAddressSpace(512 * 1024)) return 2;
            if (!testsupport::LimitResource(RLIMIT_CPU, kSeconds)) return 2;
            testsupport::LogCapture log;
            std::unique_ptr<SvgParserBase> parser = std::make_unique<SvgParser>();
            SvgRenderer<FileLoadPolicy> renderer(drawing.graphic, parser);
            if (renderer.GetDrawableMinSize() != wxSize(1000, 1000)) return 3;
            for (int paint = 0; paint < 5; ++paint) Draw(renderer, wxSize(1000, 1000));
            std::vector<std::string> said;
            for (const wxString& message : log.Messages()) said.push_back(message.utf8_string());
            for (const std::string& line : said) std::cerr << line << "\n";
            return said == expected ? 0 : 4;
        });
        EXPECT_EQ(status, 0) << testsupport::ChildStatusText(status);
        std::cerr << c.name << ": " << std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count()
                  << " s\n";
    }
}

namespace {

/// Dark pixels (of text) in the rectangle (x0, y0)-(x1, y1) of the picture.
int Ink(const wxImage& image, int x0, int y0, int x1, int y1) {
    int ink = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) ink += image.GetRed(x, y) < 100 && image.GetBlue(x, y) < 100;
    return ink;
}

/// The share of the pixels of two pictures of one size whose colours differ
/// by more than a quarter of their range (1 when their sizes differ).
double DifferingShare(const wxImage& a, const wxImage& b) {
    if (a.GetSize() != b.GetSize()) return 1;
    const unsigned char* p = a.GetData();
    const unsigned char* q = b.GetData();
    const long pixels = static_cast<long>(a.GetWidth()) * a.GetHeight();
    long differing = 0;
    for (long i = 0; i < pixels; ++i)
        for (int c = 0; c < 3; ++c)
            if (std::abs(p[3 * i + c] - q[3 * i + c]) > 64) {
                ++differing;
                break;
            }
    return static_cast<double>(differing) / static_cast<double>(pixels);
}

/// Reads a drawing of 400 by 200 units that says "before" at its top left
/// and "after" at its bottom left, with a red square of 80 units at (300,
/// 100), and paints it at its size and at twice it, in a child process with
/// 512 MiB of room and kSeconds of processor time. 0 when both paintings
/// show the texts and the square and the messages said are `expected`; 3
/// when the drawing is not of its size, 5 when a painting lacks a text or
/// the square, 4 when other messages were said.
int PaintedAroundInChild(const Drawing& drawing, const std::vector<std::string>& expected) {
    return testsupport::InChild([&] {
        if (!testsupport::LimitAddressSpace(512 * 1024)) return 2;
        if (!testsupport::LimitResource(RLIMIT_CPU, kSeconds)) return 2;
        testsupport::LogCapture log;
        std::unique_ptr<SvgParserBase> parser = std::make_unique<SvgParser>();
        SvgRenderer<FileLoadPolicy> renderer(drawing.graphic, parser);
        if (renderer.GetDrawableMinSize() != wxSize(400, 200)) return 3;
        int painted = 0;
        for (const int scale : {1, 2}) {
            renderer.SetSize(400 * scale, 200 * scale);
            const wxImage image = Draw(renderer, wxSize(400 * scale, 200 * scale));
            int red = 0;
            for (int y = 110 * scale; y < 170 * scale; ++y)
                for (int x = 310 * scale; x < 370 * scale; ++x) red += IsRed(image, x, y);
            const int first = Ink(image, 10 * scale, 10 * scale, 80 * scale, 35 * scale);
            const int last = Ink(image, 10 * scale, 170 * scale, 80 * scale, 195 * scale);
            std::cerr << "at " << scale << ": red " << red << ", ink before " << first << ", after " << last << "\n";
            if (red < 3600 * scale * scale || first < 50 * scale || last < 50 * scale) painted = 5;
        }
        std::vector<std::string> said;
        for (const wxString& message : log.Messages()) said.push_back(message.utf8_string());
        for (const std::string& line : said) std::cerr << line << "\n";
        return painted ? painted : said == expected ? 0 : 4;
    });
}

} // namespace

TEST(SvgRenderer, AStrokeOfDashesBeyondCountOrFlattenedBeyondWritingSpoilsNothingElse) {
    // A line shrunk a billion times along itself is a few pixels long on
    // the canvas and 5e10 dashes long in its own units, where the graphics
    // library steps its dashes: turned by 30 degrees it took the view 5.3 s
    // and 992 MB, and the drawing was blank at both scales with no error
    // said. A stroke of more dashes than one stroke may have is drawn
    // solid; one the document's writer (which draws the canvas) can't take
    // at all, under a transform that shrinks one axis a billion times more
    // than the other, is left out. Either way the drawing's texts before
    // and after it and its red square are painted, at its size and at
    // twice it. Each is read and painted twice in a child process with 512
    // MiB of room and 20 s of processor time (80 s under the address
    // sanitizer).
    const std::string solid = fmt::format("SVG drawing: strokes of more than {:.0f} dashes are drawn solid",
                                          aquacommon::svg::kMaxStrokeDashes);
    const std::string flat = "PDF document: strokes under a transform that shrinks one axis a billion times more "
                             "than the other are not drawn";
    const std::string beyond = "PDF document: shapes and texts farther than 8000000 points from the page, and "
                               "gradients of numbers beyond 1e+30, are not drawn";
    const std::string before = "<text x='10' y='30' font-size='20'>before</text>";
    const std::string after = "<rect x='300' y='100' width='80' height='80' fill='#f00'/>"
                              "<text x='10' y='190' font-size='20'>after</text>";
    struct Case {
        const char* name;
        std::string body;
        std::string warning;
    };
    const Case cases[] = {
        {"a line of 1e11 units under scale(1e-9 1e9), turned by 30 degrees",
         "<g transform='translate(100 100) rotate(30) scale(1e-9 1e9)'><path d='M0 0 L1e11 0' stroke='#000' "
         "stroke-width='1e-9' stroke-dasharray='1 1'/></g>",
         flat},
        {"a line of 1e8 units under scale(1e-6 1e2), turned by 30 degrees",
         "<g transform='translate(100 100) rotate(30) scale(1e-6 1e2)'><path d='M0 0 L1e8 0' stroke='#00f' "
         "stroke-width='0.02' stroke-dasharray='1 1'/></g>",
         solid},
        // Flattened by transforms whose every entry the document's writer
        // takes (nested); a transform of an entry beyond them (1e40 and
        // more) is not taken at all, with the warning of what lies beyond
        // reach.
        {"a rectangle under scale(1e-20 1e20) nested 8 deep",
         "<g transform='translate(100 100)'>" + Times(8, "<g transform='scale(1e-20 1e20)'>") +
             "<rect width='1e160' height='1e-160' fill='none' stroke='#000'/>" + Times(8, "</g>") + "</g>",
         flat},
        {"a rectangle under scale(1e-17 1e17) nested 10 deep",
         "<g transform='translate(100 100)'>" + Times(10, "<g transform='scale(1e-17 1e17)'>") +
             "<rect width='1e170' height='1e-170' fill='none' stroke='#000'/>" + Times(10, "</g>") + "</g>",
         flat},
        {"a rectangle under scale(1e-160 1e160)",
         "<g transform='translate(100 100) scale(1e-160 1e160)'><rect width='1e160' height='1e-160' fill='none' "
         "stroke='#000'/></g>",
         beyond},
        {"a nested drawing stretched out of its proportions",
         "<svg x='100' y='80' width='50' height='10' viewBox='0 0 1e16 1e-16' preserveAspectRatio='none'>"
         "<g transform='scale(1e-20 1e20)'><rect width='1e36' height='1e-36' fill='none' stroke='#000'/></g></svg>",
         flat},
        {"a nested drawing stretched beyond the writer's numbers",
         "<svg x='100' y='80' width='50' height='10' viewBox='0 0 1e160 1e-160' preserveAspectRatio='none'>"
         "<rect width='1e160' height='1e-160' fill='none' stroke='#000'/></svg>",
         beyond},
        {"four references of scale(1e-40 1e40)",
         "<defs><rect id='r' width='1e160' height='1e-160' fill='none' stroke='#000'/>"
         "<use id='u1' href='#r' transform='scale(1e-40 1e40)'/><use id='u2' href='#u1' "
         "transform='scale(1e-40 1e40)'/><use id='u3' href='#u2' transform='scale(1e-40 1e40)'/></defs>"
         "<use href='#u3' transform='translate(100 100) scale(1e-40 1e40)'/>",
         beyond},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Drawing drawing(Svg(before + c.body + after, "width='400' height='200'"));
        const int status = PaintedAroundInChild(drawing, {c.warning});
        EXPECT_EQ(status, 0) << testsupport::ChildStatusText(status);
    }
}

TEST(SvgRenderer, StrokesCostWhatTheLibraryDoesWithThemAndSpoilNothingElse) {
    // The canvas is drawn by the report's converter through the document's
    // writer, which hands the graphics library a dash list cut where an
    // entry covers any line it draws. Cut along the largest axis, a gap of
    // 1e12 units under scale(1.2e-5 1e4) became some 2,400 units, and the
    // library stepped millions of dashes along lines that had one each (11 s
    // and 578 MB; the drawing's work spent, its texts lost). A stroke was
    // charged for its whole length on the canvas, however much of it lies
    // beyond the drawing: a crop of a plan, or one circle far larger than
    // the drawing, spent the drawing's work. Each drawing is read and
    // painted whole, at its size and at twice it, without a warning (but
    // that a circle beyond the reach of the graphics library's coordinates,
    // which wrapped it around onto the canvas, is left out), in a child
    // process with 512 MiB of room and kSeconds of processor time.
    const std::string before = "<text x='10' y='30' font-size='20'>before</text>";
    const std::string after = "<rect x='300' y='100' width='80' height='80' fill='#f00'/>"
                              "<text x='10' y='190' font-size='20'>after</text>";
    std::string zigzag = "M0 0";
    for (int i = 1; i <= 900; ++i) zigzag += fmt::format(" L{} {}", i % 2 ? 3.2e7 : 0.0, i * 1e-5);
    std::string crop;
    for (int i = 0; i < 150; ++i)
        crop +=
            fmt::format("<line x1='0' y1='{0}' x2='100000' y2='{0}' stroke='#00f' stroke-width='0.2'/>", 40 + i * 0.25);
    const std::vector<std::string> beyond{"PDF document: shapes and texts farther than 8000000 points from the page, "
                                          "and gradients of numbers beyond 1e+30, are not drawn"};
    struct Case {
        const char* name;
        std::string body;
        std::vector<std::string> said = {};
    };
    const Case cases[] = {
        {"a gap of 1e12 units under scale(1.2e-5 1e4), 900 lines",
         "<g transform='translate(10 50) scale(1.2e-5 1e4)'><path d='" + zigzag +
             "' fill='none' stroke='#00f' stroke-width='1e-4' stroke-dasharray='1 1e12'/></g>"},
        {"150 lines beyond the drawing's area", crop},
        {"a circle of radius 1e5", "<circle cx='200' cy='100' r='1e5' fill='none' stroke='#00f'/>"},
        {"a circle of radius 1e30", "<circle cx='200' cy='100' r='1e30' fill='none' stroke='#00f'/>", beyond},
        {"a circle of radius 1e307", "<circle cx='200' cy='100' r='1e307' fill='none' stroke='#00f'/>", beyond},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Drawing drawing(Svg(before + c.body + after, "width='400' height='200'"));
        const int status = PaintedAroundInChild(drawing, c.said);
        EXPECT_EQ(status, 0) << testsupport::ChildStatusText(status);
    }
}

TEST(SvgRenderer, TinyTextsUnderLargeScalesAreShownAsTheCanvasShowsThem) {
    // The text library keeps font sizes and the places of letters in whole
    // 1/1024 of a unit: a text of font-size 0.0024 under scale(1e4), 24
    // pixels on the canvas, was shown in a font 20 % smaller with its
    // letters up to ten pixels out of place ("Tny  t ext   her e"), and one
    // of 2.4e-5 under scale(1e6) not at all. Each is shown as the same text
    // at its size on the canvas is, at the drawing's size and at twice it.
    // Each in a child process with 512 MiB and 20 s of processor time.
    const auto at = [](const std::string& scale, const std::string& size, const std::string& x, const std::string& y) {
        return Svg(fmt::format("<g transform='scale({})'><text x='{}' y='{}' font-size='{}'>Tiny text here</text></g>",
                               scale, x, y, size),
                   "width='300' height='100'");
    };
    const Drawing plain(at("1", "24", "10", "50"));
    struct Case {
        const char* name;
        std::string svg;
    };
    const Case cases[] = {
        {"0.0024 under scale(1e4)", at("1e4", "0.0024", "1e-3", "5e-3")},
        {"2.4e-5 under scale(1e6)", at("1e6", "2.4e-5", "1e-5", "5e-5")},
        {"2.4e-9 under scale(1e10)", at("1e10", "2.4e-9", "1e-9", "5e-9")},
        {"0.5 under scale(48)", at("48", "0.5", "0.20833333333333334", "1.0416666666666667")},
        {"under a viewBox", Svg("<text x='1e-3' y='5e-3' font-size='0.0024'>Tiny text here</text>",
                                "width='300' height='100' viewBox='0 0 0.03 0.01'")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Drawing drawing(c.svg);
        const int status = testsupport::InChild([&] {
            if (!testsupport::LimitAddressSpace(512 * 1024)) return 2;
            if (!testsupport::LimitResource(RLIMIT_CPU, kSeconds)) return 2;
            testsupport::LogCapture log;
            for (const int scale : {1, 2}) {
                const wxSize size(300 * scale, 100 * scale);
                std::unique_ptr<SvgParserBase> shownParser = std::make_unique<SvgParser>();
                SvgRenderer<FileLoadPolicy> shown(drawing.graphic, shownParser);
                std::unique_ptr<SvgParserBase> sameParser = std::make_unique<SvgParser>();
                SvgRenderer<FileLoadPolicy> same(plain.graphic, sameParser);
                shown.SetSize(size.x, size.y);
                same.SetSize(size.x, size.y);
                const wxImage a = Draw(shown, size), b = Draw(same, size);
                const double differing = DifferingShare(a, b);
                std::cerr << "at " << scale << ": " << differing * 100 << " % of the pixels differ, ink "
                          << Ink(a, 0, 0, size.x, size.y) << " against " << Ink(b, 0, 0, size.x, size.y) << "\n";
                if (!(differing < 0.002) || Ink(b, 0, 0, size.x, size.y) < 500) return 5;
            }
            return log.Messages().empty() ? 0 : 4;
        });
        EXPECT_EQ(status, 0) << testsupport::ChildStatusText(status);
    }
}
