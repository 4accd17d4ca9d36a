// Attribute values and the paint model of the SVG converter, as tables:
// lengths, transforms, colours, references, style resolution and draw codes.
#include "svg_test_support.h"

#include <cmath>

using namespace svgtest;

namespace {

/// An element with the given attributes, as parsed SVG.
std::unique_ptr<wxXmlDocument> SvgOf(const std::string& element) { return ParseSvg(Svg(element)); }

// Looks only at the root's direct children and skips text and comment nodes, so blanks in front of
// an element don't matter. The node still belongs to `doc`, which must outlive the returned
// pointer; a root without child elements gives nullptr.
const wxXmlNode* FirstElement(const wxXmlDocument& doc) {
    for (const wxXmlNode* n = doc.GetRoot()->GetChildren(); n; n = n->GetNext())
        if (n->GetType() == wxXML_ELEMENT_NODE) return n;
    return nullptr;
}

/// The element with the given id anywhere below the root.
const wxXmlNode* ById(const wxXmlNode* node, const wxString& id) {
    // Depth first over the node, its following siblings and everything below them, so the first
    // match in document order wins. A null node skips the loop, which ends the recursion at a
    // childless element and lets a missing id come back as nullptr.
    for (; node; node = node->GetNext()) {
        if (node->GetType() == wxXML_ELEMENT_NODE && node->GetAttribute(wxS("id"), wxString()) == id) return node;
        if (const wxXmlNode* found = ById(node->GetChildren(), id)) return found;
    }
    return nullptr;
}

} // namespace

// The fallback handed to ParseLength is -1, so an absent, empty or unreadable attribute shows up
// as -1. The case "-3" proves that a negative length is itself a value and is not replaced by the
// fallback.
TEST(SvgAttributes, Lengths) {
    struct Case {
        const char* text; ///< nullptr: attribute absent
        double expected;
    };
    // Lengths come out in user units, 96 to the inch: 10pt is 10 * 96 / 72 = 13.3333, and 2.54cm
    // is one inch, so 96. Blanks around the whole value are accepted, but not between number and
    // unit. Percentages, em and numbers too large for a double take the fallback.
    const Case cases[] = {
        {nullptr, -1},     {"", -1},      {"12.5", 12.5}, {" 12.5px ", 12.5}, {"1e2", 100},
        {"10pt", 13.3333}, {"1in", 96},   {"2.54cm", 96}, {"25.4mm", 96},     {"1pc", 16},
        {"50%", -1},       {"auto", -1},  {"10 px", -1},  {"10em", -1},       {"-3", -3},
        {"+.5", 0.5},      {"1e999", -1}, {"12.5.5", -1}, {"px", -1},
    };
    SvgToPdfConverter converter;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text ? c.text : "(absent)");
        // A new node for each case, so that no attribute of the case before is left on it and the
        // absent case really has none.
        wxXmlNode node(wxXML_ELEMENT_NODE, wxS("rect"));
        if (c.text) node.AddAttribute(wxS("x"), wxString::FromUTF8(c.text));
        // The tolerance has to cover the table's own rounding: 13.3333 is about 3.3e-5 below
        // 10pt's exact value.
        EXPECT_NEAR(converter.ParseLength(&node, wxS("x"), -1), c.expected, 1e-4);
    }
    EXPECT_EQ(converter.ParseLength(nullptr, wxS("x"), 7), 7);
}

// A matrix {a, b, c, d, e, f} maps x to a*x + c*y + e and y to b*x + d*y + f. `{}` stands for the
// identity, which is what a list that can't be read yields.
TEST(SvgAttributes, Transforms) {
    struct Case {
        const char* text;
        SvgMatrix expected;
    };
    const double r = std::sqrt(0.5);
    // Lists multiply from left to right: after scale(2) a translate(10 20) moves by 20, 40, while
    // the other order keeps 10, 20. rotate(90 10 10) turns about (10, 10), so e = 10 + 10 = 20 and
    // f = 10 - 10 = 0. One bad item drops the whole list: "translate(1 2) bogus" doesn't keep its
    // translation.
    const Case cases[] = {
        {"translate(10, 20)", {1, 0, 0, 1, 10, 20}},
        {"translate(10,20)", {1, 0, 0, 1, 10, 20}},
        {"translate(10 20)", {1, 0, 0, 1, 10, 20}},
        {"translate(5)", {1, 0, 0, 1, 5, 0}},
        {"scale(2)", {2, 0, 0, 2, 0, 0}},
        {"scale(2, 3)", {2, 0, 0, 3, 0, 0}},
        {"matrix(1 2 3 4 5 6)", {1, 2, 3, 4, 5, 6}},
        {"matrix(1,2,3,4,5)", {}},
        {"rotate(45)", {r, r, -r, r, 0, 0}},
        {"rotate(90 10 10)", {0, 1, -1, 0, 20, 0}},
        {"skewX(45)", {1, 0, 1, 1, 0, 0}},
        {"skewY(45)", {1, 1, 0, 1, 0, 0}},
        {"translate(10 20) scale(2)", {2, 0, 0, 2, 10, 20}},
        {"scale(2),translate(10 20)", {2, 0, 0, 2, 20, 40}},
        {"  translate( 1 , 2 )  ", {1, 0, 0, 1, 1, 2}},
        {"translate(10-5)", {1, 0, 0, 1, 10, -5}},
        {"translate(1 2", {}},
        {"translate(a)", {}},
        {"turn(45)", {}},
        {"translate(1 2) bogus", {}},
        {"", {}},
    };
    SvgToPdfConverter converter;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const SvgMatrix m = converter.ParseTransform(wxString::FromUTF8(c.text));
        // Compared with a tolerance because sine and cosine of whole angles are not exact in
        // doubles: the cosine of 90 degrees comes out near 6e-17, not 0.
        EXPECT_NEAR(m.a, c.expected.a, 1e-12);
        EXPECT_NEAR(m.b, c.expected.b, 1e-12);
        EXPECT_NEAR(m.c, c.expected.c, 1e-12);
        EXPECT_NEAR(m.d, c.expected.d, 1e-12);
        EXPECT_NEAR(m.e, c.expected.e, 1e-12);
        EXPECT_NEAR(m.f, c.expected.f, 1e-12);
    }
}

TEST(SvgAttributes, Colours) {
    struct Case {
        const char* text;
        int r, g, b;
    };
    // Three-digit colours double each digit, so #ABC is AA BB CC = 170, 187, 204. Channels outside
    // 0 to 255 are clamped, and 50% is 127.5, rounded up to 128. Names ignore case and outer
    // blanks. Whatever can't be read becomes black, not an invalid colour.
    const Case cases[] = {
        {"#00ff00", 0, 255, 0},
        {"#ff8000", 255, 128, 0},
        {"#f00", 255, 0, 0},
        {"#fff", 255, 255, 255},
        {"#ABC", 170, 187, 204},
        {"#12345", 0, 0, 0},
        {"#ggg", 0, 0, 0},
        {"rgb(255, 0, 128)", 255, 0, 128},
        {"rgb(300,0,0)", 255, 0, 0},
        {"rgb(-5,0,0)", 0, 0, 0},
        {"rgb(100%, 50%, 0%)", 255, 128, 0},
        {"RGB(1,2,3)", 1, 2, 3},
        {"rgb(1,2)", 0, 0, 0},
        {"rgb(a,2,3)", 0, 0, 0},
        {"red", 255, 0, 0},
        {"white", 255, 255, 255},
        {"DarkOrange", 255, 140, 0},
        {"  teal ", 0, 128, 128},
        {"lightgoldenrodyellow", 250, 250, 210},
        {"aliceblue", 240, 248, 255},
        {"yellowgreen", 154, 205, 50},
        {"grey", 128, 128, 128},
        {"nocolour", 0, 0, 0},
        {"", 0, 0, 0},
    };
    SvgToPdfConverter converter;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const wxColour colour = converter.ParseColour(wxString::FromUTF8(c.text));
        // Stops the test at an invalid colour, since its channels would mean nothing in the checks
        // below.
        ASSERT_TRUE(colour.IsOk());
        EXPECT_EQ(colour.Red(), c.r);
        EXPECT_EQ(colour.Green(), c.g);
        EXPECT_EQ(colour.Blue(), c.b);
        EXPECT_EQ(colour.Alpha(), 255);
    }
}

// Only a complete url(#...) is unwrapped, after trimming. Text without the closing bracket or
// without url( comes back unchanged, so a caller can't take a non-empty result as proof of a
// reference.
TEST(SvgAttributes, UrlReferences) {
    SvgToPdfConverter converter;
    EXPECT_EQ(converter.ExtractUrlId(wxS("url(#grad1)")), wxS("grad1"));
    EXPECT_EQ(converter.ExtractUrlId(wxS(" url(#c) ")), wxS("c"));
    EXPECT_EQ(converter.ExtractUrlId(wxS("url(#c")), wxS("url(#c"));
    EXPECT_EQ(converter.ExtractUrlId(wxS("#c")), wxS("#c"));
}

TEST(SvgAttributes, PaintResolution) {
    struct Case {
        const char* name;
        const char* body; ///< holds an element with id "e" (and maybe a parent "p")
        const char* fill;
        const char* stroke;
        double strokeWidth;
        double fillOpacity;
        double strokeOpacity;
        const char* fillRule;
    };
    // The order in this sheet matters to the cases: .wide is given twice and the later 5 wins,
    // .late overrides its own gold with purple and stands after .red, and the commented-out rule
    // must leave .b without a fill.
    const char* rules = "<style>.red{fill:red} .half{fill-opacity:0.5;stroke-opacity:0.5} "
                        ".a, .b{stroke:navy} /* .b{fill:pink} */ .wide{stroke-width:4} .wide{stroke-width:5} "
                        ".split{fill:lime} .split{stroke:teal} .late{fill:gold;fill:purple}</style>";
    const Case cases[] = {
        {"initial paint", "<rect id='e'/>", "", "", 1, 1, 1, ""},
        {"style attribute beats class beats attribute", "<rect id='e' class='red' style='fill:blue' fill='green'/>",
         "blue", "", 1, 1, 1, ""},
        {"class beats attribute", "<rect id='e' class='red' fill='green'/>", "red", "", 1, 1, 1, ""},
        {"inline style keeps what it does not name", "<rect id='e' class='half' style='stroke:#000'/>", "", "#000", 1,
         0.5, 0.5, ""},
        {"several classes", "<rect id='e' class='red wide'/>", "red", "", 5, 1, 1, ""},
        {"a selector list names each class", "<rect id='e' class='b'/>", "", "navy", 1, 1, 1, ""},
        {"two rules of one class add up", "<rect id='e' class='split'/>", "lime", "teal", 1, 1, 1, ""},
        {"the later rule wins whatever the order of the names", "<rect id='e' class='late red'/>", "purple", "", 1, 1,
         1, ""},
        {"an unknown class changes nothing", "<rect id='e' class='nosuch'/>", "", "", 1, 1, 1, ""},
        {"presentation attributes, all of them",
         "<rect id='e' fill='#f00' stroke='#00f' stroke-width='3' fill-opacity='0.25' stroke-opacity='0.75' "
         "fill-rule='evenodd'/>",
         "#f00", "#00f", 3, 0.25, 0.75, "evenodd"},
        {"inherited from a group", "<g id='p' fill='#123' stroke='#456' stroke-width='2'><rect id='e'/></g>", "#123",
         "#456", 2, 1, 1, ""},
        {"own values beat inherited ones", "<g id='p' fill='#123'><rect id='e' fill='none'/></g>", "none", "", 1, 1, 1,
         ""},
        {"inherit takes the parent's value", "<g id='p' fill='#123'><rect id='e' fill='red' style='fill:inherit'/></g>",
         "#123", "", 1, 1, 1, ""},
        {"stroke width 0 is kept", "<rect id='e' stroke='red' stroke-width='0'/>", "", "red", 0, 1, 1, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The sheet goes in front of the body so that FirstElement finds the style element and not
        // the shape under test.
        auto doc = ParseSvg(Svg(std::string(rules) + c.body));
        SvgToPdfConverter converter;
        // The rules have to be read before any style is resolved, or the class cases would see no
        // classes.
        converter.ParseStyleElement(FirstElement(*doc));
        const wxXmlNode* element = ById(doc->GetRoot(), wxS("e"));
        ASSERT_TRUE(element);
        const wxXmlNode* parent = ById(doc->GetRoot(), wxS("p"));
        // Most cases have no "p", so this also resolves a null node, which has to be harmless.
        // That result is not used: the next call gets nullptr as parent, not a style of defaults.
        const SvgStyle parentStyle = converter.ResolveStyle(parent);
        const SvgStyle s = converter.ResolveStyle(element, parent ? &parentStyle : nullptr);
        EXPECT_EQ(s.fill, PaintOf(c.fill));
        EXPECT_EQ(s.stroke, PaintOf(c.stroke));
        EXPECT_DOUBLE_EQ(s.strokeWidth, c.strokeWidth);
        EXPECT_DOUBLE_EQ(s.fillOpacity, c.fillOpacity);
        EXPECT_DOUBLE_EQ(s.strokeOpacity, c.strokeOpacity);
        // The resolved style keeps the fill rule as a flag, so an empty expectation means the flag
        // is off.
        EXPECT_EQ(s.evenOdd, std::string(c.fillRule) == "evenodd");
    }
}

TEST(SvgAttributes, FontResolution) {
    struct Case {
        const char* name;
        const char* body;
        const char* family;
        double size;
        const char* weight;
        const char* anchor;
    };
    // Relative sizes are taken from the parent's size: 150% of 20 is 30, and 2em of 10 is 20.
    // Points convert as lengths do: 9 * 96 / 72 = 12. A family name with a blank needs no quotes
    // in a rule.
    const Case cases[] = {
        {"defaults", "<text id='e'/>", "Arial", 12, "normal", "start"},
        {"the attribute beats nothing, the style attribute beats it",
         "<text id='e' font-size='10' style='font-size:8'/>", "Arial", 8, "normal", "start"},
        {"units and percentages", "<g id='p' font-size='20'><text id='e' font-size='150%'/></g>", "Arial", 30, "normal",
         "start"},
        {"em", "<g id='p' font-size='10'><text id='e' style='font-size:2em'/></g>", "Arial", 20, "normal", "start"},
        {"points", "<text id='e' font-size='9pt'/>", "Arial", 12, "normal", "start"},
        {"class rules", "<text id='e' class='label'/>", "DejaVu Sans", 7, "bold", "middle"},
        {"inherited from a group", "<g id='p' font-family='Serif' text-anchor='end'><text id='e'/></g>", "Serif", 12,
         "normal", "end"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto doc = ParseSvg(Svg(std::string("<style>.label{font-family:DejaVu Sans;font-size:7px;font-weight:bold;"
                                            "text-anchor:middle}</style>") +
                                c.body));
        SvgToPdfConverter converter;
        converter.ParseStyleElement(FirstElement(*doc));
        const wxXmlNode* parent = ById(doc->GetRoot(), wxS("p"));
        const SvgTextStyle parentFont = converter.ResolveTextStyle(parent);
        // Inheritance goes through the parent's resolved style, one level at a time; the converter
        // is not asked to climb the tree, so the parent must be resolved first.
        const SvgTextStyle font =
            converter.ResolveTextStyle(ById(doc->GetRoot(), wxS("e")), parent ? &parentFont : nullptr);
        EXPECT_EQ(font.fontFamily.Text(), wxString::FromUTF8(c.family));
        EXPECT_NEAR(font.fontSize, c.size, 1e-9);
        // Weight and anchor are turned back into their SVG words, so that the table can hold plain
        // text.
        EXPECT_EQ(aquacommon::svg::WeightText(font.fontWeight), wxString::FromUTF8(c.weight));
        EXPECT_EQ(aquacommon::svg::AnchorText(font.textAnchor), wxString::FromUTF8(c.anchor));
    }
}

TEST(SvgAttributes, DrawStyleCodes) {
    struct Case {
        const char* fill;
        const char* stroke;
        double width;
        int code;
    };
    // The defaults differ: an absent fill paints black, an absent stroke paints nothing. A stroke
    // of width 0 counts as none, so fill "none" with stroke "#000" draws at width 1 and is a no-op
    // at width 0.
    const Case cases[] = {
        {"", "", 1, PDF_STYLE_FILL}, // no fill given: filled (black)
        {"none", "", 1, PDF_STYLE_NOOP},
        {"none", "#000", 1, PDF_STYLE_DRAW},
        {"red", "none", 1, PDF_STYLE_FILL},
        {"red", "blue", 1, PDF_STYLE_FILLDRAW},
        {"url(#g)", "", 1, PDF_STYLE_FILL},
        {"none", "#000", 0, PDF_STYLE_NOOP},
        {"url(#missing)", "", 1, PDF_STYLE_NOOP}, // a reference to nothing paints nothing
    };
    SvgToPdfConverter converter;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.fill) + " / " + c.stroke);
        SvgStyle style;
        style.fill = PaintOf(c.fill);
        style.stroke = PaintOf(c.stroke);
        // A reference the drawing resolved to a gradient.
        if (std::string(c.fill) == "url(#g)") style.fill.kind = SvgPaint::kGradient;
        style.strokeWidth = c.width;
        EXPECT_EQ(converter.GetDrawStyle(style), c.code);
    }
}

// Only the element's own text and character data are joined, in order: "a", then "<b>" as literal
// text, then "c". The tspan's "x" is left out because it belongs to a child element. A null node
// gives an empty string.
TEST(SvgAttributes, TextContentTakesTextAndCharacterData) {
    auto doc = SvgOf("<text id='e'>a<![CDATA[<b>]]><tspan>x</tspan>c</text>");
    EXPECT_EQ(SvgToPdfConverter::GetTextContent(FirstElement(*doc)), wxS("a<b>c"));
    EXPECT_EQ(SvgToPdfConverter::GetTextContent(nullptr), wxString());
}
