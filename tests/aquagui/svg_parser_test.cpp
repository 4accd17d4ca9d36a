// What the views read of a plant drawing: the canvas, viewBox and aspect
// ratio, and the texts and pictures they draw on top, with positions, styles,
// colours and transforms as SVG (and the report) means them; values that do
// not read, non-finite numbers and oversized drawings spoil nothing else.
#include <aquagui/views/svg_parser.h>

#include <aquacommon/svg/svg_to_pdf_converter.h>
#include <aquacommon/xml_parse.h>

#include "log_capture.h"
#include "png_text.h"

#include <testsupport/address_space.h>
#include <testsupport/child_process.h>

#include <gtest/gtest.h>

#include <wx/base64.h>
#include <wx/mstream.h>
#include <wx/xml/xml.h>

#include <cmath>
#include <thread>
#include <filesystem>
#include <chrono>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using testsupport::BlackPng;

using TextElement = SvgParserBase::TextElement;

/// SVG text read as the load policies read a drawing.
std::unique_ptr<wxXmlDocument> Document(const std::string& text) {
    // maxDepth bounds how deeply elements may nest, and keepWhitespace keeps blank text nodes,
    // which the run tests need because blanks between spans are theirs to judge. A drawing that
    // does not read is recorded as a failure, but the document is still returned and the test goes
    // on. The message holds just the first 300 characters because some drawings here run to a
    // mebibyte and more.
    auto doc = std::make_unique<wxXmlDocument>();
    aquacommon::XmlParseOptions options;
    options.maxDepth = 512;
    options.keepWhitespace = true;
    EXPECT_EQ(aquacommon::ParseXml(text.data(), text.size(), *doc, options), aquacommon::XmlParseResult::Read)
        << text.substr(0, 300);
    return doc;
}

// The body and the root attributes are pasted in unescaped, so both have to be well-formed XML
// already. The xlink prefix is declared here because the bodies write xlink:href, which needs it.
// A test that passes its own root attributes replaces the default size of 200 x 100, so it must
// give a size again if it wants one.
std::string Svg(const std::string& body, const std::string& root = "width=\"200\" height=\"100\"") {
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" " + root + ">" +
           body + "</svg>";
}

/// A parser with the document it read (the result refers to both).
struct Parsed {
    // The document is declared before the parser, so it is built first and destroyed last.
    // Swapping the two members would free the nodes while the parser still exists, and would also
    // break the initialiser order of the constructor.
    std::unique_ptr<wxXmlDocument> document;
    SvgParser parser;
    SvgParserBase::ParserResult* result = nullptr;

    // The rate sets the budget of work for reading the drawing. Tests that probe another bound
    // pass a larger one so that the budget does not end the drawing first; the others take the
    // default for drawings.
    explicit Parsed(const std::string& svg, const aquacommon::WorkRate& rate = aquacommon::svg::kDrawingWork)
        : document(Document(svg)), parser(rate) {
        result = parser.ParseXml(document.get());
    }
    std::size_t Count() const { return result->m_elements.size(); }
    // A wrong index is recorded as a failure, and then at() throws instead of reading past the
    // end. The cast to a reference throws as well if the element is a picture, so callers check
    // the count first and use this just for texts.
    const TextElement& Text(std::size_t i = 0) const {
        EXPECT_LT(i, Count());
        return dynamic_cast<const TextElement&>(*result->m_elements.at(i));
    }
};

// The point is transformed as a position, so translations count. Mapping (0, 0) therefore gives
// the translation part of the matrix, which several tests use to see where an element lands.
wxPoint2DDouble Map(const Affine2DMatrix& m, double x, double y) { return m.TransformPoint(wxPoint2DDouble(x, y)); }

/// A 2 x 1 PNG picture as base64.
std::string TinyPng() {
    // The two pixels differ, red on the left and blue on the right, so a test can tell from pixel
    // (1, 0) that the picture was really decoded and that its pixels are in order.
    wxImage image(2, 1);
    image.SetRGB(0, 0, 255, 0, 0);
    image.SetRGB(1, 0, 0, 0, 255);
    return testsupport::Base64Png(image);
}

// The whole message has to match, numbers included, so a changed limit or wording in a warning
// fails the tests that call this. The capture must exist before the drawing is parsed, or the
// message is not in it.
bool Warned(const testsupport::LogCapture& log, const char* text) {
    for (const wxString& message : log.Messages())
        if (message == wxString::FromUTF8(text)) return true;
    return false;
}

} // namespace

// Each case maps one point through the transform the parser stored for the text, which joins the
// text's own transform with those of its ancestors. Comparing a mapped point rather than matrix
// entries keeps the test independent of how the matrix stores its numbers.
TEST(SvgParser, ReadsTransformsOfTextsAndTheirAncestors) {
    struct Case {
        const char* name;
        const char* body; ///< one text at (0, 0)
        double x, y;      ///< a point of the text's user space
        double mappedX, mappedY;
    };
    // In a list the rightmost function applies first: for translate(10,20) scale(2), the point (1,
    // 1) becomes (2, 2) and then (12, 22). matrix(a b c d e f) gives x = a*x + c*y + e and y = b*x
    // + d*y + f, so (1, 1) becomes 1+3+5 = 9 and 2+4+6 = 12. Turning (11, 10) about (10, 10) by 90
    // degrees takes the offset (1, 0) to (0, 1), hence (10, 11). Functions that do not read leave
    // the point where it was.
    const Case cases[] = {
        {"translate with comma and blank", "<text transform=\"translate(10, 20)\">a</text>", 0, 0, 10, 20},
        {"translate with a blank", "<text transform=\"translate(10 20)\">a</text>", 0, 0, 10, 20},
        {"translate with a comma", "<text transform=\"translate(10,20)\">a</text>", 0, 0, 10, 20},
        {"translate of x only", "<text transform=\"translate(10)\">a</text>", 0, 0, 10, 0},
        {"a list, applied right to left", "<text transform=\"translate(10,20) scale(2)\">a</text>", 1, 1, 12, 22},
        {"rotate turns x toward y", "<text transform=\"rotate(90)\">a</text>", 1, 0, 0, 1},
        {"rotate about a point keeps it", "<text transform=\"rotate(90 10 10)\">a</text>", 10, 10, 10, 10},
        {"rotate about a point", "<text transform=\"rotate(90 10 10)\">a</text>", 11, 10, 10, 11},
        {"scale of both axes", "<text transform=\"scale(2)\">a</text>", 3, 4, 6, 8},
        {"scale of each axis", "<text transform=\"scale(2 3)\">a</text>", 3, 4, 6, 12},
        {"skewX", "<text transform=\"skewX(45)\">a</text>", 0, 1, 1, 1},
        {"skewY", "<text transform=\"skewY(45)\">a</text>", 1, 0, 1, 1},
        {"matrix", "<text transform=\"matrix(1 2 3 4 5 6)\">a</text>", 1, 1, 9, 12},
        {"rotate with two numbers is no transform", "<text transform=\"rotate(45 10)\">a</text>", 1, 0, 1, 0},
        {"an unknown function is no transform", "<text transform=\"turn(45)\">a</text>", 1, 0, 1, 0},
        {"the text's own first, then its group's",
         "<g transform=\"translate(10,0)\"><text transform=\"rotate(90)\">a</text></g>", 1, 0, 10, 1},
        {"groups nested outward", "<g transform=\"scale(2)\"><g transform=\"translate(1,1)\"><text>a</text></g></g>", 0,
         0, 2, 2},
        {"the root's own transform takes no part", "<text>a</text>", 1, 1, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case runs under a root with scale(5), not just the last one. If the root's
        // transform were joined in, each expected point other than the origin would come out five
        // times as large, or its translation would.
        const Parsed parsed(Svg(c.body, "width=\"200\" height=\"100\" transform=\"scale(5)\""));
        ASSERT_EQ(parsed.Count(), 1u);
        // The tolerance below absorbs rounding: the sine and cosine of 90 degrees and the tangent
        // of 45 degrees are not exact in floating point.
        const wxPoint2DDouble p = Map(parsed.Text().m_transform, c.x, c.y);
        EXPECT_NEAR(p.m_x, c.mappedX, 1e-9);
        EXPECT_NEAR(p.m_y, c.mappedY, 1e-9);
    }
}

TEST(SvgParser, ReadsTheViewBoxAndAspectRatioOfTheRoot) {
    struct Case {
        const char* name;
        const char* root;
        // The align numbers in the table follow 1 + x + 3*y, with Min, Mid and Max counted as 0, 1
        // and 2, and 0 stands for none. So xMaxYMin is 1+2+0 = 3, xMidYMid is 1+1+3 = 5 and
        // xMinYMax is 1+0+6 = 7. meetOrSlice is 1 for slice and 0 otherwise.
        int align, meetOrSlice;
        bool viewBox;
        double x, y, w, h;
    };
    // A value that does not read falls back as a whole: "xMinYMin cover" gives 5 and 0, not the
    // alignment from its readable first word. Numbers of a viewBox may be parted by commas or
    // blanks, and a short one still counts as present, with 0 for what it lacks.
    const Case cases[] = {
        {"nothing given", "", 5, 0, false, 0, 0, 0, 0},
        {"none", "preserveAspectRatio=\"none\" viewBox=\"0 0 200 150\"", 0, 0, true, 0, 0, 200, 150},
        {"xMidYMid slice", "preserveAspectRatio=\"xMidYMid slice\" viewBox=\"1,2,3,4\"", 5, 1, true, 1, 2, 3, 4},
        {"xMaxYMin alone meets", "preserveAspectRatio=\"xMaxYMin\"", 3, 0, false, 0, 0, 0, 0},
        {"defer is passed over", "preserveAspectRatio=\"defer xMinYMax slice\"", 7, 1, false, 0, 0, 0, 0},
        {"blanks around words", "preserveAspectRatio=\"  xMinYMin   meet \"", 1, 0, false, 0, 0, 0, 0},
        {"a word in the wrong case is SVG's default", "preserveAspectRatio=\"XMidYMid meet\"", 5, 0, false, 0, 0, 0, 0},
        {"an unknown second word is SVG's default", "preserveAspectRatio=\"xMinYMin cover\"", 5, 0, false, 0, 0, 0, 0},
        {"a short viewBox reads 0 for the numbers it lacks, as the report reads it", "viewBox=\"0 0 100\"", 5, 0, true,
         0, 0, 100, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The width and height are given in every case, so a viewBox in the result comes from the
        // root attribute under test and not from the size of the drawing.
        const Parsed parsed(Svg("<text>a</text>", std::string("width=\"20\" height=\"10\" ") + c.root));
        EXPECT_EQ(parsed.result->m_align, c.align);
        EXPECT_EQ(parsed.result->m_meetOrSlice, c.meetOrSlice);
        const auto& box = parsed.result->m_viewBox;
        EXPECT_EQ(box.present, c.viewBox);
        // Without a viewBox the four numbers carry no meaning, so they are compared just where one
        // is expected.
        if (!c.viewBox) continue;
        EXPECT_DOUBLE_EQ(box.x, c.x);
        EXPECT_DOUBLE_EQ(box.y, c.y);
        EXPECT_DOUBLE_EQ(box.width, c.w);
        EXPECT_DOUBLE_EQ(box.height, c.h);
        EXPECT_EQ(parsed.Count(), 1u) << "an odd root attribute drops nothing";
    }
}

TEST(SvgParser, ReadsFontSizesAndPositionsAsLengths) {
    struct Case {
        const char* name;
        const char* text;
        double points; ///< the font's size
        double top;    ///< y of the run: its baseline less the size in user units
        double start;  ///< x of the run with its shift
    };
    // A user unit is a CSS pixel, 96 to the inch, and a point is 1/72 inch, so pixels times 0.75
    // give points. 12px is 9 points and its top is 50 - 12 = 38; 12pt is 16 units, so its top is
    // 50 - 16 = 34. 150% of the default 12 is 18 units, that is 13.5 points with the top at 32. An
    // em counts the size inherited from the parent: 2em under 10 is 20 units, or 15 points.
    const Case cases[] = {
        {"pixels", "<text x=\"5\" y=\"50\" font-size=\"12px\">a</text>", 9, 38, 5},
        {"points", "<text y=\"50\" font-size=\"12pt\">a</text>", 12, 34, 0},
        {"a bare number is pixels", "<text y=\"50\" font-size=\"12\">a</text>", 9, 38, 0},
        {"picas", "<text y=\"50\" font-size=\"2pc\">a</text>", 24, 18, 0},
        {"an inch is 72 points and 96 units, as SVG has it", "<text y=\"100\" font-size=\"1in\">a</text>", 72, 4, 0},
        {"millimetres", "<text y=\"100\" font-size=\"25.4mm\">a</text>", 72, 4, 0},
        {"em of the inherited size", "<g font-size=\"10\"><text y=\"50\" font-size=\"2em\">a</text></g>", 15, 30, 0},
        {"percent of the inherited size", "<text y=\"50\" style=\"font-size:150%\">a</text>", 13.5, 32, 0},
        {"the default size", "<text y=\"50\">a</text>", 9, 38, 0},
        {"inherited from a group", "<g style=\"font-size:20px\"><text y=\"50\">a</text></g>", 15, 30, 0},
        {"positions with units", "<text x=\"1in\" y=\"1in\" font-size=\"16\">a</text>", 12, 80, 96},
        {"the first of a position list", "<text x=\"7 8 9\" y=\"20,30\" font-size=\"10\">a</text>", 7.5, 10, 7},
        {"a position that does not read is 0", "<text x=\"left\" y=\"10\" font-size=\"10\">a</text>", 7.5, 0, 0},
        {"dx and dy shift the start", "<text x=\"5\" y=\"20\" dx=\"3\" dy=\"4\" font-size=\"10\">a</text>", 7.5, 14, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Parsed parsed(Svg(c.text));
        ASSERT_EQ(parsed.Count(), 1u);
        const TextElement& text = parsed.Text();
        // Sizes such as 7.5 and 13.5 points need the fractional getter; the integer one would lose
        // the half.
        EXPECT_NEAR(text.m_font.GetFractionalPointSize(), c.points, 1e-6);
        EXPECT_NEAR(text.m_y, c.top, 1e-9);
        // The two shifts are kept differently: dy is already part of m_y (20 + 4 - 10 = 14 in the
        // last case), while dx stays in m_dx beside the unshifted x, so the start is the sum 5 + 3
        // = 8. Code that places a run has to add m_dx itself.
        EXPECT_NEAR(text.m_x + text.m_dx, c.start, 1e-9);
    }
}

TEST(SvgParser, ReadsColoursAsSvgMeansThem) {
    struct Case {
        const char* name;
        const char* text;
        int r, g, b, alpha;
        // Visibility is a flag of its own and can't be told from the colour: fill none leaves
        // opaque black in place and sets the flag, while an opacity of 0 gives alpha 0 and sets it
        // too.
        bool visible;
    };
    // Three hex digits double each digit, so #234 is 0x22, 0x33, 0x44. In rgb(10%, 20, 300) the
    // parts may mix: 10% of 255 is 25.5, rounded to 26, and 300 is clamped to 255. An opacity of
    // 0.5 is 127.5, rounded to alpha 128. In the last case the style attribute's inherit beats the
    // red of the fill attribute, and the value then comes from the group.
    const Case cases[] = {
        {"six hex digits", "<text fill=\"#ff8000\">a</text>", 255, 128, 0, 255, true},
        {"three hex digits", "<text fill=\"#fff\">a</text>", 255, 255, 255, 255, true},
        {"three hex digits, mixed", "<text fill=\"#234\">a</text>", 0x22, 0x33, 0x44, 255, true},
        {"a colour name", "<text fill=\"red\">a</text>", 255, 0, 0, 255, true},
        {"a colour name in any case", "<text fill=\"RoyalBlue\">a</text>", 65, 105, 225, 255, true},
        {"rgb with percentages, clamped", "<text fill=\"rgb(10%, 20, 300)\">a</text>", 26, 20, 255, 255, true},
        {"no fill is black", "<text>a</text>", 0, 0, 0, 255, true},
        {"none paints nothing", "<text fill=\"none\">a</text>", 0, 0, 0, 255, false},
        {"four hex digits do not read: black", "<text fill=\"#abcd\">a</text>", 0, 0, 0, 255, true},
        {"a gradient: its fallback colour", "<text fill=\"url(#g) #00f\">a</text>", 0, 0, 255, 255, true},
        {"fill-opacity", "<text fill=\"#00f\" fill-opacity=\"0.5\">a</text>", 0, 0, 255, 128, true},
        {"fill-opacity 0 paints nothing", "<text fill-opacity=\"0\">a</text>", 0, 0, 0, 0, false},
        {"inherited from a group", "<g fill=\"lime\"><text>a</text></g>", 0, 255, 0, 255, true},
        {"inherit takes the group's", "<g fill=\"lime\"><text fill=\"red\" style=\"fill:inherit\">a</text></g>", 0, 255,
         0, 255, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Parsed parsed(Svg(c.text));
        // A text that paints nothing still counts as an element: the cases with fill none and
        // opacity 0 expect one as well, just marked invisible.
        ASSERT_EQ(parsed.Count(), 1u);
        const TextElement& text = parsed.Text();
        EXPECT_EQ(text.m_colour.Red(), c.r);
        EXPECT_EQ(text.m_colour.Green(), c.g);
        EXPECT_EQ(text.m_colour.Blue(), c.b);
        EXPECT_EQ(text.m_colour.Alpha(), c.alpha);
        EXPECT_EQ(!text.m_invisible, c.visible);
    }
}

TEST(SvgParser, TakesStylesFromAttributesClassRulesAndStyleAttributes) {
    struct Case {
        const char* name;
        const char* body;
        int red, blue; ///< of the text's colour
        double points; ///< its size
        bool bold;
    };
    // The order of strength is presentation attribute, then class rule, then style attribute.
    // Between two class rules of equal weight the order in the sheet decides, not the order of
    // names in the class attribute: class "b a" is blue because .b stands later. Rules of several
    // style elements add up, and a class without a rule leaves the defaults, black at 9 points.
    const Case cases[] = {
        {"a class of a plain style sheet",
         "<style>.a { fill: blue; font-size: 20px }</style><text class=\"a\">x</text>", 0, 255, 15, false},
        {"a class of a CDATA style sheet",
         "<style><![CDATA[\n\t.a {fill:#0000ff;}\n]]></style><text class=\"a\">x</text>", 0, 255, 9, false},
        {"a rule without a blank before its brace", "<style>.st0{fill:#0000ff;}</style><text class=\"st0\">x</text>", 0,
         255, 9, false},
        {"two style sheets both count",
         "<style>.a{fill:#00f}</style><style>.b{font-weight:bold}</style><text class=\"a b\">x</text>", 0, 255, 9,
         true},
        {"the style attribute wins over the class",
         "<style>.a{fill:blue}</style><text class=\"a\" style=\"fill:red\">x</text>", 255, 0, 9, false},
        {"the class wins over the presentation attribute",
         "<style>.a{fill:blue}</style><text class=\"a\" fill=\"red\">x</text>", 0, 255, 9, false},
        {"the later rule wins", "<style>.a{fill:red} .b{fill:blue}</style><text class=\"b a\">x</text>", 0, 255, 9,
         false},
        {"comments in the sheet", "<style>/* .a{fill:red} */ .a{fill:blue}</style><text class=\"a\">x</text>", 0, 255,
         9, false},
        {"blanks in declarations", "<text style=\" fill : blue ; font-weight : 700 \">x</text>", 0, 255, 9, true},
        {"an unknown class", "<style>.a{fill:blue}</style><text class=\"c\">x</text>", 0, 0, 9, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Parsed parsed(Svg(c.body));
        ASSERT_EQ(parsed.Count(), 1u);
        const TextElement& text = parsed.Text();
        // Red and blue are enough here, since the expected colours are red, blue or the default
        // black, which has neither.
        EXPECT_EQ(text.m_colour.Red(), c.red);
        EXPECT_EQ(text.m_colour.Blue(), c.blue);
        EXPECT_NEAR(text.m_font.GetFractionalPointSize(), c.points, 1e-6);
        EXPECT_EQ(text.m_font.GetWeight() == wxFONTWEIGHT_BOLD, c.bold);
    }
}

TEST(SvgParser, ReadsFontsOfTexts) {
    struct Case {
        const char* name;
        const char* text;
        wxString face; ///< empty: none named
        wxFontFamily family;
        bool italic, underlined, struck;
        wxString anchor;
    };
    // A quoted first name of a list counts as the face, without its quotes, and the rest of the
    // list is dropped. A generic word such as serif names no face and selects a font family of the
    // toolkit instead.
    const Case cases[] = {
        {"a named face", "<text font-family=\"DejaVu Sans\">a</text>", wxS("DejaVu Sans"), wxFONTFAMILY_DEFAULT, false,
         false, false, wxS("start")},
        {"the first of a list, unquoted", "<text font-family=\"'Liberation Serif', serif\">a</text>",
         wxS("Liberation Serif"), wxFONTFAMILY_DEFAULT, false, false, false, wxS("start")},
        {"a generic family", "<text font-family=\"monospace\">a</text>", wxString(), wxFONTFAMILY_TELETYPE, false,
         false, false, wxS("start")},
        {"serif", "<text font-family=\"serif\">a</text>", wxString(), wxFONTFAMILY_ROMAN, false, false, false,
         wxS("start")},
        {"italic and underlined",
         "<text font-style=\"italic\" text-decoration=\"underline\" font-family=\"sans-serif\">a</text>", wxString(),
         wxFONTFAMILY_SWISS, true, true, false, wxS("start")},
        {"struck through, anchored in the middle",
         "<text style=\"text-decoration:line-through;text-anchor:middle\" font-family=\"serif\">a</text>", wxString(),
         wxFONTFAMILY_ROMAN, false, false, true, wxS("middle")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Parsed parsed(Svg(c.text));
        ASSERT_EQ(parsed.Count(), 1u);
        const TextElement& text = parsed.Text();
        // For a generic family the face name depends on the fonts installed, so just the family is
        // compared. For a named face it is the other way round, and the family in the table is a
        // filler.
        if (c.face.empty()) {
            EXPECT_EQ(text.m_font.GetFamily(), c.family);
        } else {
            EXPECT_EQ(text.m_font.GetFaceName(), c.face);
        }
        EXPECT_EQ(text.m_font.GetStyle() == wxFONTSTYLE_ITALIC, c.italic);
        EXPECT_EQ(text.m_font.GetUnderlined(), c.underlined);
        EXPECT_EQ(text.m_font.GetStrikethrough(), c.struck);
        // Most cases give no text-anchor and still expect "start", so the parser has to put the
        // default into the style map and not leave the key out.
        EXPECT_EQ(text.m_style.at(wxS("text-anchor")), c.anchor);
    }
}

TEST(SvgParser, ReadsTextsAndTheirSpansAsRuns) {
    // One stretch of text with a single style. A chunk is the group of runs that the anchor aligns
    // together: x is where the chunk starts, dx the run's own shift, and top the baseline less the
    // font size.
    struct Run {
        const char* text;
        const char* id;
        // How the run joins the line: kNewChunk starts at its own x, kAfterChunk starts a chunk
        // where the last one ended, and kInChunk continues the current chunk.
        int flow;
        int anchor;
        double x, dx, top;
    };
    struct Case {
        const char* name;
        const char* body;
        std::vector<Run> runs;
    };
    const int New = TextElement::kNewChunk, After = TextElement::kAfterChunk, In = TextElement::kInChunk;
    const int Start = TextElement::kStart, Middle = TextElement::kMiddle, End = TextElement::kEnd;
    // In the chunk at x 525, "permeate" keeps that x, carries dx 4 and has its top at 70 - 10 =
    // 60. A dy stays in force after its span closes: b and the following c both have their top at
    // 20 + 5 - 10 = 15. The id of a text goes to its first run that is not blank and to no later
    // one, so w gets an empty id. An empty text is kept if it has an id, as a place that can still
    // be addressed, and dropped if it has none.
    const Case cases[] = {
        {"one text",
         "<text id=\"T\" x=\"10\" y=\"30\" font-size=\"10\">Feed</text>",
         {{"Feed", "T", New, Start, 10, 0, 20}}},
        {"blanks collapsed, ends trimmed",
         "<text font-size=\"10\" y=\"10\">\n  a \t  b  \n</text>",
         {{"a b", "", New, Start, 0, 0, 0}}},
        {"spans continue the chunk, each with its id",
         "<text x=\"525\" y=\"70\" font-size=\"10\" text-anchor=\"end\"><tspan id=\"T_PERMEATE\">###</tspan>"
         "<tspan dx=\"4\" fill=\"#555\">permeate</tspan></text>",
         {{"###", "T_PERMEATE", New, End, 525, 0, 60}, {"permeate", "", In, End, 525, 4, 60}}},
        {"a span with x starts a chunk",
         "<text x=\"5\" y=\"20\" font-size=\"10\">a<tspan x=\"50\" y=\"40\" text-anchor=\"middle\">b</tspan></text>",
         {{"a", "", New, Start, 5, 0, 10}, {"b", "", New, Middle, 50, 0, 30}}},
        {"a span with only y starts a chunk after the last",
         "<text x=\"5\" y=\"20\" font-size=\"10\">a<tspan y=\"40\" dx=\"2\">b</tspan></text>",
         {{"a", "", New, Start, 5, 0, 10}, {"b", "", After, Start, 5, 2, 30}}},
        {"dy moves the baseline of what follows",
         "<text y=\"20\" font-size=\"10\">a<tspan dy=\"5\">b</tspan>c</text>",
         {{"a", "", New, Start, 0, 0, 10}, {"b", "", In, Start, 0, 0, 15}, {"c", "", In, Start, 0, 0, 15}}},
        {"nested spans: the deepest size for its text",
         "<text y=\"50\" font-size=\"10\"><tspan font-size=\"20\"><tspan font-size=\"30\">a</tspan></tspan></text>",
         {{"a", "", New, Start, 0, 0, 20}}},
        {"an inner id owns the text",
         "<text id=\"A\" y=\"10\" font-size=\"10\"><tspan id=\"B\">v</tspan></text>",
         {{"v", "B", New, Start, 0, 0, 0}}},
        {"the first text that is not blank is the element's",
         "<text id=\"A\" y=\"10\" font-size=\"10\"> <tspan>v</tspan>w</text>",
         {{"v", "A", New, Start, 0, 0, 0}, {"w", "", In, Start, 0, 0, 0}}},
        {"an empty text with an id is an empty run",
         "<text id=\"T_RECOVERY\" x=\"3\" y=\"10\" font-size=\"10\"></text>",
         {{"", "T_RECOVERY", New, Start, 3, 0, 0}}},
        {"an empty text without an id is nothing", "<text x=\"3\" y=\"10\"> </text>", {}},
        {"texts in defs are not drawn", "<defs><text>a</text></defs>", {}},
        {"texts not displayed", "<g display=\"none\"><text>a</text></g><text style=\"display:none\">b</text>", {}},
        {"spans not displayed",
         "<text y=\"10\" font-size=\"10\">a<tspan display=\"none\">b</tspan></text>",
         {{"a", "", New, Start, 0, 0, 0}}},
        {"texts in links", "<a><text y=\"10\" font-size=\"10\">a</text></a>", {{"a", "", New, Start, 0, 0, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Parsed parsed(Svg(c.body));
        // The number of runs is settled before the loop, because Text(i) throws for an index past
        // the end; a case with no runs is done here.
        ASSERT_EQ(parsed.Count(), c.runs.size());
        for (std::size_t i = 0; i < c.runs.size(); ++i) {
            SCOPED_TRACE(i);
            const Run& r = c.runs[i];
            const TextElement& text = parsed.Text(i);
            EXPECT_EQ(text.m_kind, SvgParserBase::Element::kText);
            EXPECT_EQ(text.m_text, wxString::FromUTF8(r.text));
            EXPECT_EQ(text.m_id, wxString::FromUTF8(r.id));
            EXPECT_EQ(text.m_flow, r.flow);
            EXPECT_EQ(text.m_anchor, r.anchor);
            EXPECT_DOUBLE_EQ(text.m_x, r.x);
            EXPECT_DOUBLE_EQ(text.m_dx, r.dx);
            EXPECT_DOUBLE_EQ(text.m_y, r.top);
        }
    }
}

TEST(SvgParser, ReadsEmbeddedPngPictures) {
    const std::string png = TinyPng();
    struct Case {
        const char* name;
        std::string reference;
        bool picture;
    };
    // The kind is decided by the reference's media type before the bytes are looked at: the same
    // PNG data called image/jpeg gives no picture, and neither does a type without base64. Blanks
    // and line breaks inside the data are passed over, as editors wrap long lines. A file name is
    // not followed.
    const Case cases[] = {
        {"a PNG data reference", "data:image/png;base64," + png, true},
        {"broken into lines", "data:image/png;base64," + png.substr(0, 8) + "\n  " + png.substr(8), true},
        {"another kind of picture", "data:image/jpeg;base64," + png, false},
        {"not base64", "data:image/png;utf8," + png, false},
        {"no PNG inside", "data:image/png;base64,aGVsbG8gd29ybGQgaGVsbG8gd29ybGQ=", false},
        {"a file", "plant.png", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Parsed parsed(Svg("<g transform=\"translate(5 6)\"><image id=\"I\" x=\"1\" y=\"2\" width=\"30\" "
                                "height=\"20mm\" xlink:href=\"" +
                                c.reference + "\"/></g>"));
        // A reference that gives no picture still makes an element, with its id, place and size
        // filled in and an empty image, so code that draws has to check IsOk first.
        ASSERT_EQ(parsed.Count(), 1u);
        const auto& image = dynamic_cast<const SvgParserBase::ImageElement&>(*parsed.result->m_elements[0]);
        EXPECT_EQ(image.m_kind, SvgParserBase::Element::kImage);
        EXPECT_EQ(image.m_id, wxS("I"));
        EXPECT_DOUBLE_EQ(image.m_x, 1);
        EXPECT_DOUBLE_EQ(image.m_y, 2);
        EXPECT_DOUBLE_EQ(image.m_width, 30);
        // 20mm is 20 * 96 / 25.4, about 75.59 units.
        EXPECT_NEAR(image.m_height, 20 * 96 / 25.4, 1e-9);
        // The group's translate(5 6) ends up in the transform and the image's own x and y stay in
        // m_x and m_y, so the origin maps to 5 and not to 6.
        EXPECT_NEAR(Map(image.m_transform, 0, 0).m_x, 5, 1e-12);
        EXPECT_EQ(image.m_image.IsOk(), c.picture);
        if (c.picture) {
            EXPECT_EQ(image.m_image.GetSize(), wxSize(2, 1));
            EXPECT_EQ(image.m_image.GetBlue(1, 0), 255);
        }
    }
}

TEST(SvgParser, PassesOverWhatCannotBeDrawn) {
    // A PNG header that claims a picture far beyond any canvas.
    const unsigned char header[] = {0x89, 'P',  'N',  'G', '\r', '\n', 0x1a, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R', 0,
                                    1,    0x86, 0xa0, 0,   1,    0x86, 0xa0, 8,    6, 0, 0, 0,  0,   0,   0,   0};
    const std::string huge(wxBase64Encode(header, sizeof header).utf8_str());
    struct Case {
        const char* name;
        std::string body;
        std::size_t elements;
    };
    // 1e308 inches times 96 overflows to infinity, and two nested scales of 1e300 multiply to
    // 1e600, which is beyond a double too. A scale of 0 can't be inverted. Each text that has to
    // vanish stands before a plain text "b", so a count of 1 together with the text "b" shows that
    // just the bad one was dropped.
    const Case cases[] = {
        {"a position beyond finite numbers", "<text x=\"1e308in\">a</text><text>b</text>", 1},
        {"a transform beyond finite numbers",
         "<g transform=\"scale(1e300)\"><text transform=\"scale(1e300)\">a</text></g><text>b</text>", 1},
        {"a singular transform", "<text transform=\"scale(0)\">a</text><text>b</text>", 1},
        {"a font of no size", "<text font-size=\"0\">a</text><text>b</text>", 1},
        {"a font larger than any canvas", "<text font-size=\"1e7\">a</text><text>b</text>", 1},
        {"a picture claiming a huge size stays empty",
         "<image width=\"1\" height=\"1\" xlink:href=\"data:image/png;base64," + huge + "\"/>", 1},
        {"shapes, use and unknown elements are the canvas's", "<rect width=\"5\" height=\"5\"/><use/><foo/>", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Parsed parsed(Svg(c.body));
        ASSERT_EQ(parsed.Count(), c.elements);
        // With one element expected, its kind tells which check applies: a text must be the
        // surviving "b", a picture must have stayed empty. The case of shapes expects no element,
        // so the pointer is null and both checks are passed over.
        const SvgParserBase::Element* only = c.elements == 1 ? parsed.result->m_elements[0].get() : nullptr;
        if (only && only->m_kind == SvgParserBase::Element::kText) {
            EXPECT_EQ(parsed.Text().m_text, wxS("b"));
        } else if (only) {
            EXPECT_FALSE(dynamic_cast<const SvgParserBase::ImageElement&>(*only).m_image.IsOk());
        }
        EXPECT_TRUE(parsed.result->m_canvas.IsOk()) << "the rest of the drawing stays";
    }
}

TEST(SvgParser, BoundsWhatOneDrawingReadsAsTheReportDoes) {
    // The loop runs to the maximum inclusive, so the element gets one attribute more than allowed:
    // 257 where the warning names 256. The names are numbered because XML forbids an attribute
    // twice in one element.
    std::string many;
    for (std::size_t i = 0; i <= SvgToPdfConverter::kMaxAttributes; ++i) many += " a" + std::to_string(i) + "=\"1\"";
    struct Case {
        const char* name;
        std::string body;
        std::size_t groups; ///< empty groups put before the body
        std::size_t elements;
        const char* warning;
    };
    // The bounded XML reader refuses a file of that many elements before the
    // parser sees it; a document built in memory still meets the parser's bound.
    const Case cases[] = {
        {"an element with too many attributes", "<text" + many + ">a</text><text>b</text>", 0, 1,
         "elements with more than 256 attributes"},
        // Each element costs the canvas and the texts' reader a look, so the
        // budget of work runs out before either has seen as many elements
        // as one drawing may draw.
        {"more elements than a drawing may have", "<text>late</text>", SvgToPdfConverter::kMaxDrawnElements, 0,
         "units of work, the most this drawing may cost"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::LogCapture log;
        // The document is built and parsed by hand here, not through Parsed, because the groups
        // have to be added between reading the text and parsing the drawing.
        auto document = Document(Svg(c.body));
        wxXmlNode* root = document->GetRoot();
        // Each group goes in front of the first child, so the text "late" stays last and is
        // reached after all of them. Inserting at the front also takes constant time, while
        // appending walks the whole list of children for every node. The parent owns the node from
        // then on, so nothing is deleted here.
        for (std::size_t i = 0; i < c.groups; ++i)
            root->InsertChild(new wxXmlNode(wxXML_ELEMENT_NODE, wxS("g")), root->GetChildren());
        SvgParser parser;
        EXPECT_EQ(parser.ParseXml(document.get())->m_elements.size(), c.elements);
        bool warned = false;
        // The table holds a part of each warning, so it is searched for inside the messages and
        // not compared whole.
        for (const wxString& message : log.Messages()) warned = warned || message.Contains(c.warning);
        EXPECT_TRUE(warned);
    }
}

TEST(SvgParser, MakesTheCanvasOfTheDrawingsSize) {
    struct Case {
        const char* name;
        const char* root;
        wxSize canvas; ///< 0 x 0: none
        std::optional<SvgParserBase::ViewBox> viewBox;
    };
    // The longest side a canvas may have. The cases are stated relative to it, so they hold for
    // another bound as long as it stays below 8192.
    const int side = SvgParser::MaxCanvasSide();
    // 10cm is 10 * 96 / 2.54 = 377.95 units, rounded to 378. A drawing of 8192 x 1024 is 8 to 1,
    // so the reduced canvas is side x side/8. Its viewBox then takes the full size, 8192 x 1024,
    // because the texts keep their places in the drawing's units and have to be scaled to the
    // smaller canvas. A viewBox the drawing brings itself already says this and is left alone.
    const Case cases[] = {
        {"width and height", "width=\"540\" height=\"300\"", wxSize(540, 300), std::nullopt},
        {"lengths with units", "width=\"10cm\" height=\"1in\"", wxSize(378, 96), std::nullopt},
        {"the viewBox's size without width and height", "viewBox=\"0 0 120 80\"", wxSize(120, 80),
         SvgParserBase::ViewBox{true, 0, 0, 120, 80}},
        {"percentages take the viewBox's", "width=\"100%\" height=\"100%\" viewBox=\"0 0 120 80\"", wxSize(120, 80),
         SvgParserBase::ViewBox{true, 0, 0, 120, 80}},
        {"no size at all", "", wxSize(0, 0), std::nullopt},
        {"larger than the bound: reduced, its size its viewBox", "width=\"8192\" height=\"1024\"",
         wxSize(side, side / 8), SvgParserBase::ViewBox{true, 0, 0, 8192, 1024}},
        {"larger than the bound with a viewBox: the viewBox stays",
         "width=\"8192\" height=\"8192\" viewBox=\"0 0 10 10\"", wxSize(side, side),
         SvgParserBase::ViewBox{true, 0, 0, 10, 10}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Parsed parsed(Svg("<rect width=\"100%\" height=\"100%\" fill=\"#0f0\"/>", c.root));
        const wxBitmap& canvas = parsed.result->m_canvas;
        // An invalid bitmap has no size to ask for, so "no canvas" is turned into 0 x 0 to match
        // the table.
        EXPECT_EQ(canvas.IsOk() ? canvas.GetSize() : wxSize(0, 0), c.canvas);
        EXPECT_EQ(parsed.result->m_viewBox.present, c.viewBox.has_value());
        if (c.viewBox) {
            EXPECT_DOUBLE_EQ(parsed.result->m_viewBox.width, c.viewBox->width);
            EXPECT_DOUBLE_EQ(parsed.result->m_viewBox.height, c.viewBox->height);
        }
    }
}

TEST(SvgParser, ACanvasShowsTheShapesButNotTheTexts) {
    const Parsed parsed(Svg("<rect x=\"0\" y=\"0\" width=\"10\" height=\"10\" fill=\"#00f\"/>"
                            "<text x=\"100\" y=\"90\" font-size=\"80\" fill=\"#f00\">W</text>",
                            "width=\"200\" height=\"100\""));
    // The views draw the texts on top of the canvas, so a text painted here as well would appear
    // twice. The large red letter would leave many pixels if it were painted.
    const wxImage canvas = parsed.result->m_canvas.ConvertToImage();
    ASSERT_TRUE(canvas.IsOk());
    EXPECT_EQ(canvas.GetBlue(5, 5), 255);
    int red = 0;
    // Pixels count as red if they are strong in red and mostly opaque; the alpha channel is asked
    // for first, because an image without one has no alpha to read. An opaque white background
    // would count as well, so a total of 0 also shows that the area beside the blue rectangle was
    // not filled with white.
    for (int y = 0; y < canvas.GetHeight(); ++y)
        for (int x = 0; x < canvas.GetWidth(); ++x)
            red += canvas.GetRed(x, y) > 128 && (!canvas.HasAlpha() || canvas.GetAlpha(x, y) > 128);
    EXPECT_EQ(red, 0);
    EXPECT_EQ(parsed.Count(), 1u);
}

TEST(SvgParser, GivesAFreshResultWithoutADrawingAndForEachParse) {
    SvgParser parser;
    // No document gives an empty result with SVG's defaults, not a null pointer, so callers can
    // read the result without a check.
    const SvgParserBase::ParserResult* none = parser.ParseXml(nullptr);
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(none->m_align, 5);
    EXPECT_EQ(none->m_meetOrSlice, 0);
    EXPECT_FALSE(none->m_viewBox.present);
    EXPECT_TRUE(none->m_elements.empty());
    EXPECT_FALSE(none->m_canvas.IsOk());

    // A document without a root element takes the same way as none at all: an empty result and no
    // failure.
    wxXmlDocument empty;
    EXPECT_TRUE(parser.ParseXml(&empty)->m_elements.empty());

    const auto first =
        Document(Svg("<text>a</text><text>b</text>", "viewBox=\"0 0 1 1\" preserveAspectRatio=\"none\""));
    // One parser reads several drawings in turn. The first has two texts, a viewBox and align
    // none, so anything carried over into the second, which has one text and no such attributes,
    // would show in the checks below. The result of a parse is read before the next call of
    // ParseXml.
    EXPECT_EQ(parser.ParseXml(first.get())->m_elements.size(), 2u);
    const auto second = Document(Svg("<text>c</text>"));
    const SvgParserBase::ParserResult* result = parser.ParseXml(second.get());
    EXPECT_EQ(result->m_elements.size(), 1u);
    EXPECT_EQ(result->m_align, 5);
    EXPECT_FALSE(result->m_viewBox.present);
}

TEST(SvgParser, ReadsTextsWhereverTheDrawingShowsThem) {
    // As the report draws them: through references (to texts, groups and
    // symbols), in the child a switch chooses and in nested drawings; never
    // in what SVG does not draw by itself.
    struct Shown {
        const char* text;
        double x, y; ///< where the run's transform puts the point (0, 0)
    };
    struct Case {
        const char* name;
        const char* body;
        std::vector<Shown> texts;
    };
    // A reference's x and y act as a translation inside its own transform: translate(0 2), x 10
    // and the group's translate(1 0) give (11, 2). A reference to one of its own ancestors is
    // followed once, so the text appears at 0 and at 1 and no further. "t" without # refers to
    // nothing. In the nested drawing, a viewBox of 100 in a size of 50 scales by 0.5, so 100
    // becomes 50 and the drawing's x of 10 makes it 60. A switch takes the first child that
    // qualifies and drops the rest.
    const Case cases[] = {
        {"a text through a reference",
         "<defs><text id='t'>a</text></defs><use xlink:href='#t' x='5' y='6'/>",
         {{"a", 5, 6}}},
        {"a group through two references",
         "<defs><g id='g' transform='translate(1 0)'><text>a</text><text>b</text></g></defs>"
         "<use href='#g'/><use href='#g' x='10' transform='translate(0 2)'/>",
         {{"a", 1, 0}, {"b", 1, 0}, {"a", 11, 2}, {"b", 11, 2}}},
        {"a symbol through a reference", "<symbol id='s'><text>a</text></symbol><use href='#s' x='3'/>", {{"a", 3, 0}}},
        {"a reference inside what it refers to ends",
         "<g id='a'><text>a</text><use href='#a' x='1'/></g>",
         {{"a", 0, 0}, {"a", 1, 0}}},
        {"a reference that is not displayed", "<defs><text id='t'>a</text></defs><use href='#t' display='none'/>", {}},
        {"references to nothing", "<use href='#none'/><use href='t'/><text id='t'>a</text>", {{"a", 0, 0}}},
        {"the first child of a switch", "<switch><text>a</text><text>b</text></switch>", {{"a", 0, 0}}},
        {"a switch passes over what needs an extension",
         "<switch><foreignObject requiredExtensions='http://example.org/x'><text>x</text></foreignObject>"
         "<g transform='translate(4 0)'><text>a</text></g></switch>",
         {{"a", 4, 0}}},
        {"a switch chooses the drawing's own language, English",
         "<switch><text systemLanguage='de'>Zulauf</text><text systemLanguage='en-US'>Feed</text>"
         "<text>other</text></switch>",
         {{"Feed", 0, 0}}},
        {"a nested drawing at its place", "<svg x='10' y='20'><text>a</text></svg>", {{"a", 10, 20}}},
        {"a nested drawing fits its viewBox into its size",
         "<svg x='10' width='50' height='50' viewBox='0 0 100 100'><text transform='translate(100 0)'>a</text></svg>",
         {{"a", 60, 0}}},
        {"a nested drawing of no size", "<svg width='0'><text>a</text></svg>", {}},
        {"a symbol by itself", "<symbol><text>a</text></symbol>", {}},
        {"texts in defs by themselves", "<defs><text>a</text><g><text>b</text></g></defs>", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Parsed parsed(Svg(c.body));
        ASSERT_EQ(parsed.Count(), c.texts.size());
        for (std::size_t i = 0; i < c.texts.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(parsed.Text(i).m_text, wxString::FromUTF8(c.texts[i].text));
            // These texts have no x or y of their own, so the mapped origin is exactly what the
            // references, groups and nested drawings around them contribute.
            const wxPoint2DDouble origin = Map(parsed.Text(i).m_transform, 0, 0);
            EXPECT_NEAR(origin.m_x, c.texts[i].x, 1e-9);
            EXPECT_NEAR(origin.m_y, c.texts[i].y, 1e-9);
        }
    }
}

TEST(SvgParser, ReadsPicturesThroughReferences) {
    const Parsed parsed(Svg("<defs><image id='i' width='2' height='1' xlink:href='data:image/png;base64," + TinyPng() +
                            "'/></defs><use href='#i' x='7'/><switch><use href='#i' y='3'/></switch>"));
    // The image in defs is not drawn by itself; each reference makes an element of its own, in
    // drawing order, and one inside a switch counts like the other.
    ASSERT_EQ(parsed.Count(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
        const auto& image = dynamic_cast<const SvgParserBase::ImageElement&>(*parsed.result->m_elements[i]);
        EXPECT_TRUE(image.m_image.IsOk());
        EXPECT_NEAR(Map(image.m_transform, 0, 0).m_x, i == 0 ? 7 : 0, 1e-12);
        EXPECT_NEAR(Map(image.m_transform, 0, 0).m_y, i == 0 ? 0 : 3, 1e-12);
    }
}

TEST(SvgParser, DecodesPicturesUpToWhatOneDrawingMayHold) {
    // The decoded pictures of one drawing hold at most 16 Mi pixels, four
    // of the largest canvas: a picture that would take more is not decoded
    // (with a warning), a later one that still fits is.
    const std::string large = "<image width='10' height='10' xlink:href='data:image/png;base64," +
                              BlackPng(SvgParser::MaxCanvasSide(), SvgParser::MaxCanvasSide()) + "'/>";
    // A picture of just 2 pixels, used to show that the bound looks at what is left and does not
    // simply stop at the first refusal.
    const std::string small = "<image width='10' height='10' xlink:href='data:image/png;base64," + TinyPng() + "'/>";
    // Inflating a picture's data is charged: a description of a mebibyte
    // gives the drawing the budget of four large pictures.
    const std::string padding = "<desc>" + std::string(1 << 20, 'x') + "</desc>";
    testsupport::LogCapture log;
    // Parsed reads the drawing in its constructor, so the log capture has to be declared before
    // it.
    const Parsed parsed(
        Svg(padding + large + large + small + large + large + large + small, "width='2048' height='2048'"));
    ASSERT_EQ(parsed.Count(), 7u);
    std::string decoded;
    // One sign for each picture, so a failure shows at a glance which were decoded. The refused
    // ones are still elements, which is why the count above is 7.
    for (const auto& element : parsed.result->m_elements)
        decoded += dynamic_cast<const SvgParserBase::ImageElement&>(*element).m_image.IsOk() ? "+" : "-";
    // A large picture has 2048 x 2048 = 4 Mi pixels. After large, large, small, large the drawing
    // holds 12 Mi + 2 pixels, so the next large one would pass 16 Mi by just 2 pixels and is
    // refused, as is the one after it. The last small picture needs 2 pixels and fits.
    EXPECT_EQ(decoded, "++++--+");
    EXPECT_TRUE(Warned(log, "SVG view: pictures beyond 16777216 pixels are not drawn"));
}

TEST(SvgParser, BoundsThePaintedAreaOfOneDrawing) {
    // Pictures count for the share of the drawing they cover, together with
    // what the canvas painted, each 32 times (a picture is filtered as it
    // is drawn): 600 see-through rectangles over the whole drawing leave 400
    // areas, room for twelve pictures over the whole drawing.
    std::string body;
    // Each rectangle covers the whole drawing of 200 x 100 and so counts as one area, however
    // faint its fill: 600 of the 1000 areas are gone before the first picture.
    for (int i = 0; i < 600; ++i) body += "<rect width='200' height='100' fill-opacity='0.01'/>";
    const std::string picture =
        "<image width='400' height='200' x='-100' y='-50' xlink:href='data:image/png;base64," + TinyPng() + "'/>";
    // Of the 400 areas left, each picture takes 32: twelve make 384 and a thirteenth would make
    // 416. The picture is twice the drawing's width and height but sticks out on all sides, and
    // just the part inside counts; by its full size it would cost 128 areas and no more than three
    // would fit.
    for (int i = 0; i < 1000; ++i) body += picture;
    // 20 x 10 of 200 x 100 is a hundredth of the drawing, so a picture costs 0.32 areas and 3000
    // of them cost 960, just under the bound of 1000.
    const std::string corner = "<image width='20' height='10' xlink:href='data:image/png;base64," + TinyPng() + "'/>";
    struct Case {
        const char* name;
        std::string body;
        std::size_t pictures;
        bool warned;
    };
    const Case cases[] = {
        {"over the whole drawing", body, 12, true},
        {"a hundredth of the drawing each",
         [&] {
             std::string b;
             for (int i = 0; i < 3000; ++i) b += corner;
             return b;
         }(),
         3000, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::LogCapture log;
        // The bound of the painted area on its own: a budget of work far
        // beyond the largest, which would end the drawing first.
        const Parsed parsed(Svg(c.body), aquacommon::WorkRate{0, 1e12, 1e12});
        EXPECT_EQ(parsed.Count(), c.pictures);
        // The comparison works both ways: the drawing over the bound must warn, and the one below
        // it must not.
        EXPECT_EQ(Warned(log, "SVG view: stopped after painting 1000 times the drawing's area, the most one drawing "
                              "may paint"),
                  c.warned);
    }
}

TEST(SvgParser, TextsInOneFontShareIt) {
    const Parsed parsed(Svg("<text font-size='10'>a</text><text font-size='10'>b</text>"
                            "<text font-size='10' font-weight='bold'>c</text><text font-size='11'>d</text>"
                            "<text font-size='10' font-family='serif'>e</text><g font-size='10'><text>f</text></g>"));
    ASSERT_EQ(parsed.Count(), 6u);
    // The pointer to the shared data is compared, not the font's properties: copies of a wxFont
    // point to the same data, while two fonts made separately with equal values do not.
    auto font = [&](std::size_t i) { return parsed.Text(i).m_font.GetRefData(); };
    EXPECT_EQ(font(0), font(1));
    // The size of the last text comes from its group, so what counts for sharing is the font that
    // results after inheritance, not the attributes written on the text.
    EXPECT_EQ(font(0), font(5));
    EXPECT_NE(font(0), font(2));
    EXPECT_NE(font(0), font(3));
    EXPECT_NE(font(0), font(4));
    EXPECT_NE(font(2), font(3));
}

TEST(SvgParser, GlyphsOfFacesTheGraphicsLibraryNoLongerKeepsCostThemAgain) {
    // Texts under turns of their own, drawn once or twice over. The graphics
    // library keeps the glyphs of 256 faces (a font under a turn), beyond
    // which a paint renders every glyph of every text again, and 16,384
    // glyphs in all, beyond which it drops one at random for each it loads
    // (the more the glyphs beyond, the more of them it loads again). Charged
    // as kept, 6,000 texts of 62 letters under 1,000 turns took 3.7 s a
    // paint (9.5 s for a reading and three paints). The second drawing of
    // the texts must cost their glyphs again beyond, and nothing more within.
    auto texts = [](int turns, int times, const std::string& letters) {
        // Every turn gives its own angle, n + 0.5 degrees, and so its own face. The number of
        // turns has to stay below 360, or angles would repeat and the count of faces in a case
        // would no longer be right. A second time round repeats the same texts at the same angles.
        std::string body;
        for (int time = 0; time < times; ++time)
            for (int turn = 0; turn < turns; ++turn)
                body += "<text transform='rotate(" + std::to_string(turn) + ".5)' font-size='2'>" + letters + "</text>";
        return Svg(body);
    };
    constexpr double kRendered = aquacommon::svg::kWorkPerGlyphRendered;
    struct Case {
        const char* name;
        int turns;
        std::string letters;
        // An upper limit of 1e9 means none. The case within the limits allows less than one
        // rendering of all its 800 glyphs, since the second drawing still costs some work of other
        // kinds.
        double againAtLeast, againBelow; ///< the second drawing's work, in glyphs rendered
    };
    // 200 faces of 87 glyphs are 17,400, which is 1,016 beyond the 16,384 kept, and at least
    // 17,400 / 16 = 1,087 must be charged again. 250 faces make 21,750, which is 5,366 beyond, and
    // at least 5,437 are due. Both stay below 256 faces, so just the glyph limit is at work. The
    // letters leave out & and <, which XML would not take unescaped.
    const Case cases[] = {
        {"100 faces of 8 glyphs: kept", 100, "abcdefgh", 0, 100 * 8},
        {"300 faces of 8 glyphs: beyond the faces kept", 300, "abcdefgh", 300 * 8, 1e9},
        {"200 faces of 87 glyphs: a few beyond the glyphs kept", 200,
         "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789!#$%()*+,-./:;=?@[]^_{|}~", 200 * 87 / 16, 1e9},
        {"250 faces of 87 glyphs: more beyond the glyphs kept", 250,
         "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789!#$%()*+,-./:;=?@[]^_{|}~", 250 * 87 / 4, 1e9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The largest budget, whatever the drawing's size.
        const aquacommon::WorkRate rate{128, 128e6, 128e6};
        const Parsed once(texts(c.turns, 1, c.letters), rate);
        const Parsed twice(texts(c.turns, 2, c.letters), rate);
        // If the budget had ended either drawing early, the second would not have twice the texts,
        // and the difference of work below would mean nothing.
        ASSERT_EQ(twice.Count(), 2 * once.Count());
        // Both drawings hold the same texts, so the difference is the cost of drawing them a
        // second time; dividing by the work of one rendered glyph turns it into a number of
        // glyphs.
        const double again = (twice.parser.WorkUsed() - once.parser.WorkUsed()) / kRendered;
        std::cerr << c.name << ": the second drawing costs " << again << " glyphs rendered\n";
        EXPECT_GE(again, c.againAtLeast);
        EXPECT_LT(again, c.againBelow);
    }
}

TEST(SvgParser, BoundsTheFontsAndTheLengthOfTexts) {
    // Every font costs a look-up that the font library keeps: one drawing
    // uses at most 256; a text is cut after 4096 characters. (The budget of
    // work of a drawing of a few kilobytes holds some 48 look-ups: a
    // description pads the drawing with a mebibyte and the budget with it.)
    std::string families = "<desc>" + std::string(1 << 20, 'x') + "</desc>";
    // 300 families ask for 300 fonts, of which the first 256 are granted.
    for (int i = 0; i < 300; ++i) families += "<text font-family='family" + std::to_string(i) + "'>a</text>";
    struct Case {
        const char* name;
        std::string body;
        std::size_t runs;
        std::size_t longest;
        const char* warning;
    };
    // In the first case the text added at the end uses family3, which is among the 256 fonts
    // already granted, so it is drawn although the limit was reached: 256 + 1 = 257 runs. In the
    // last case the span may hold 4096 - 4000 = 96 of its 200 characters, and nothing is left for
    // the z, so there are two runs and the longest is the first, with 4000.
    const Case cases[] = {
        {"300 texts, each in a family of its own", families + "<text font-family='family3'>b</text>", 257, 1,
         "SVG view: texts in more than 256 fonts are not drawn"},
        {"a text of 10,000 characters", "<text>" + std::string(10000, 'x') + "</text>", 1, 4096,
         "SVG view: texts are cut after 4096 characters"},
        {"the cut counts what spans hold",
         "<text>" + std::string(4000, 'x') + "<tspan>" + std::string(200, 'y') + "</tspan>z</text>", 2, 4000,
         "SVG view: texts are cut after 4096 characters"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::LogCapture log;
        const Parsed parsed(Svg(c.body));
        EXPECT_EQ(parsed.Count(), c.runs);
        std::size_t longest = 0, total = 0;
        for (std::size_t i = 0; i < parsed.Count(); ++i) {
            longest = std::max(longest, parsed.Text(i).m_text.length());
            total += parsed.Text(i).m_text.length();
        }
        EXPECT_EQ(longest, c.longest);
        EXPECT_LE(total, 4096u * c.runs);
        EXPECT_TRUE(Warned(log, c.warning));
    }
}

TEST(SvgParser, ShapesTheGraphicsLibraryCannotPaintAreLeftOutWithAWarning) {
    // A drawing whose canvas the graphics library can't paint (here: the
    // picture of 2048 x 2048 pixels, 16 MiB, finds no room in a process
    // whose address space is limited and taken up but for 4 MiB) is shown
    // without its shapes, with a warning saying so; before, the view showed
    // nothing of them and said nothing. In a child process with 10 s of
    // processor time; the address sanitizer reserves more address space
    // than any limit would leave.
    if (!testsupport::kCanLimitAddressSpace) GTEST_SKIP() << "the address space can't be limited in this build";
    // 2048 x 2048 pixels of 4 bytes make the 16 MiB that have to fail; the size is the largest
    // canvas side, so the drawing is not reduced to something smaller.
    const std::string svg = Svg("<rect width='2048' height='2048' fill='red'/>", "width='2048' height='2048'");
    // The limits apply to a whole process and the memory taken is not given back, so this runs in
    // a child. The lambda's return value becomes the child's status, with a number for each way to
    // fail.
    const int status = testsupport::InChild([&] {
        testsupport::LogCapture log;
        // The document is read before memory is limited, so a failure later belongs to the
        // painting and not to reading the XML.
        const auto document = Document(svg);
        SvgParser parser;
        // The text library set up first, with the thread it starts for it,
        // which has ended (its memory would come back while the drawing is
        // read).
        Parsed warm(Svg("<text x='5' y='20'>warm</text>"));
        // Linux lists one entry for each thread of the process in this directory, so more than one
        // means that a thread besides this one still runs. The wait gives up after 10,000 steps of
        // a millisecond, about ten seconds, with status 5.
        for (int wait = 0; std::distance(std::filesystem::directory_iterator("/proc/self/task"),
                                         std::filesystem::directory_iterator()) > 1;
             ++wait) {
            if (wait == 10000) return 5;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        if (!testsupport::LimitAddressSpace(64 * 1024) || !testsupport::LimitResource(RLIMIT_CPU, 10)) return 2;
        // Every block the allocator can still hand out taken (the heaps of
        // the threads of the process it was forked from have room that
        // needs no more address space), then 4 MiB of them given back.
        constexpr std::size_t kBlock = 64 * 1024;
        std::vector<void*> taken;
        // The room for the pointers is reserved before memory runs out: growing the vector in the
        // loop would itself need memory and throw. Its capacity also ends the loop, after 65,536
        // blocks of 64 KiB, or 4 GiB, if the limit did not bite.
        taken.reserve(1 << 16);
        while (taken.size() < taken.capacity())
            if (void* block = std::malloc(kBlock))
                taken.push_back(block);
            else
                break;
        // 64 blocks of 64 KiB are the 4 MiB given back: room for the parser's small allocations
        // and for the warning, but not for the picture of 16 MiB. The blocks still held stay taken
        // until the child ends.
        for (std::size_t given = 0; given < 64 && !taken.empty(); ++given) {
            std::free(taken.back());
            taken.pop_back();
        }
        const SvgParserBase::ParserResult* result = parser.ParseXml(document.get());
        // A result is still expected, just without a canvas: running out of memory for the shapes
        // must not end the process or lose the result as a whole.
        if (!result || result->m_canvas.IsOk()) return 3;
        return Warned(log, "SVG view: the shapes the graphics library could not draw are left out") ? 0 : 4;
    });
    // 3: a canvas was painted after all; 4: no warning; 5: the text
    // library's thread did not end.
    EXPECT_EQ(status, 0) << testsupport::ChildStatusText(status);
}
