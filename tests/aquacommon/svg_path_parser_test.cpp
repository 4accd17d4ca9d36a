// Path data, style text and viewBox of the SVG path parser, as tables.
#include <aquacommon/svg/svg_path_parser.h>

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <string>
#include <vector>

namespace {

using Cmd = SvgPathCommand;

/// Commands written as "M(10,20) L(30,40) Z()" for readable expectations.
std::string Text(const std::vector<SvgPathCommand>& commands) {
    // Indexed by the numeric command type: 1 is M, 2 is m, 3 is L, up to 19 for Z. The order must
    // follow those numbers, with the absolute letter before its relative one. Closing has a single
    // entry, so "z" in the data prints as Z().
    static const char* letters = "?MmLlHhVvCcSsQqTtAaZ";
    std::string out;
    for (const SvgPathCommand& c : commands) {
        if (!out.empty()) out += ' ';
        // The range check keeps the index inside the string. A type such as 42 prints as '?'
        // instead of reading past the end.
        out += c.type >= 1 && c.type <= 19 ? letters[c.type] : '?';
        out += '(';
        // {:g} drops trailing zeros and keeps six significant digits, so 0.50 prints as 0.5 and
        // 1e2 as 100. Two values that differ further down look equal here.
        for (std::size_t i = 0; i < c.params.size(); ++i) out += (i ? "," : "") + fmt::format("{:g}", c.params[i]);
        out += ')';
    }
    return out;
}

// One row of the table below. `parsed` is what Text() makes of the commands read from `data`, and
// `absolute` is what it makes of those same commands after conversion.
struct PathCase {
    const char* name;
    const char* data;
    const char* parsed;
    const char* absolute; ///< nullptr: not checked
};

} // namespace

// The conversion carries a current point from command to command. In the row with relative curves,
// c starts at (10,10) and ends at (15,16), so s is shifted by (15,16) and ends at (17,18), q then
// ends at (19,20), and t 3 3 becomes T(22,23). After Z the point goes back to the last moveto,
// which is why l 5 5 becomes L(25,5) when the subpath began at (20,0).
TEST(SvgPathParser, PathDataAndItsAbsoluteForm) {
    // Missing numbers are filled with 0 once a command has at least one, so "M 7" gives M(7,0).
    // With none at all a line or curve vanishes, while a lone M still gives M(0,0).
    const PathCase cases[] = {
        {"implicit lines after a moveto", "M 10 20 30 40 50 60", "M(10,20) L(30,40) L(50,60)",
         "M(10,20) L(30,40) L(50,60)"},
        {"relative moveto repeats as relative lines", "m 1 1 2 2", "m(1,1) l(2,2)", "M(1,1) L(3,3)"},
        {"a sign starts the next number", "M10-20", "M(10,-20)", nullptr},
        {"a second point starts the next number", "M.5.5", "M(0.5,0.5)", nullptr},
        {"exponents", "M1e2,3", "M(100,3)", nullptr},
        {"exponent with a sign", "M2e-3 4E+1", "M(0.002,40)", nullptr},
        {"1.5.5 is two numbers", "M 1.5.5", "M(1.5,0.5)", nullptr},
        {"a letter without numbers adds nothing", "M 0 0 L", "M(0,0)", nullptr},
        {"a letter directly followed by a letter", "M 0 0 L H 5", "M(0,0) H(5)", nullptr},
        {"an M alone", "M", "M(0,0)", "M(0,0)"},
        {"a missing number reads as 0", "M 7", "M(7,0)", nullptr},
        {"a command without numbers ends nothing", "M 0 0 L 10 0 Q", "M(0,0) L(10,0)", nullptr},
        {"after Z the current point is the subpath start", "M 0 0 h 10 v 10 z m 5 5", "M(0,0) h(10) v(10) Z() m(5,5)",
         "M(0,0) H(10) V(10) Z() M(5,5)"},
        {"the second subpath's start counts", "M 0 0 l 10 0 z M 20 0 l 10 0 z l 5 5",
         "M(0,0) l(10,0) Z() M(20,0) l(10,0) Z() l(5,5)", "M(0,0) L(10,0) Z() M(20,0) L(30,0) Z() L(25,5)"},
        {"relative arc moves only its end point", "M 2 3 a 5 5 30 1 0 10 10", "M(2,3) a(5,5,30,1,0,10,10)",
         "M(2,3) A(5,5,30,1,0,12,13)"},
        {"data starting with a number is empty", "10 20", "", ""},
        {"implicit repetition of every kind", "M0 0 C 1 2 3 4 5 6 7 8 9 10 11 12",
         "M(0,0) C(1,2,3,4,5,6) C(7,8,9,10,11,12)", nullptr},
        {"relative curves shift every pair", "M 10 10 c 1 2 3 4 5 6 s 1 1 2 2 q 1 1 2 2 t 3 3",
         "M(10,10) c(1,2,3,4,5,6) s(1,1,2,2) q(1,1,2,2) t(3,3)",
         "M(10,10) C(11,12,13,14,15,16) S(16,17,17,18) Q(18,19,19,20) T(22,23)"},
        {"unknown letters are skipped", "M 0 0 X L 1 1", "M(0,0) L(1,1)", nullptr},
        {"commas and line ends separate", "M1,2\n\tL3,4\r\nZ", "M(1,2) L(3,4) Z()", nullptr},
        {"a stray character ends the data", "M 1 2 L 3 4 # L 5 6", "M(1,2) L(3,4)", nullptr},
        {"a stray character inside a command", "M 1 2 L 3 # 4", "M(1,2) L(3,0)", nullptr},
        {"a stray character after a moveto", "M 1 2 #", "M(1,2)", nullptr},
        {"a lone sign or point reads as 0", "M - . L +", "M(0,0) L(0,0)", nullptr},
        {"huge numbers read as 0", "M 1e999 5", "M(0,5)", nullptr},
    };
    for (const PathCase& c : cases) {
        SCOPED_TRACE(c.name);
        SvgPathParser parser;
        // A new parser for each row keeps one row's data from influencing the next.
        const auto commands = parser.ParsePathData(wxString::FromUTF8(c.data));
        EXPECT_EQ(Text(commands), c.parsed) << c.data;
        // This tests the pointer and not the text: an empty string is still compared, as in the
        // row whose data starts with a number.
        if (c.absolute) {
            // The converter gets the commands just parsed, so a parsing error can make this
            // expectation fail as well.
            EXPECT_EQ(Text(parser.ConvertToAbsolute(commands)), c.absolute) << c.data;
        }
    }
}

// Commands built by hand reach the converter with kinds and parameter counts that the path table
// above doesn't cover.
TEST(SvgPathParser, ConversionCopiesUnknownKindsAndShortCommands) {
    SvgPathParser parser;
    // The current point is (1,1) after the moveto and has to stay there through the next three
    // commands. The last relative line (1,1) shows it by ending at (2,2); had one of the commands
    // between them moved the point, the sum would be different.
    const std::vector<SvgPathCommand> in{{Cmd::PathMoveTo, {1, 1}},
                                         {42, {7, 7}},
                                         {Cmd::PathLineToRel, {2}},
                                         {Cmd::PathArcToRel, {1, 2}},
                                         {Cmd::PathLineToRel, {1, 1}}};
    const auto out = parser.ConvertToAbsolute(in);
    // The lines below index into the result, so a wrong size has to end the test here.
    ASSERT_EQ(out.size(), 5u);
    EXPECT_EQ(out[1].type, 42);
    EXPECT_EQ(out[1].params, (std::vector<double>{7, 7}));
    // A relative command that is too short still changes to its absolute kind. For this line just
    // the kind is checked, not what becomes of its single number.
    EXPECT_EQ(out[2].type, Cmd::PathLineTo);
    EXPECT_EQ(out[3].type, Cmd::PathArcTo);
    EXPECT_EQ(out[3].params, (std::vector<double>{1, 2})); // no end point to shift
    EXPECT_EQ(out[4].params, (std::vector<double>{2, 2})); // from (1, 1): nothing else moved
}

TEST(SvgPathParser, StyleText) {
    // The defaults a style starts from appear in the rows as no paint, width 0, opacities 1 and no
    // dashes. A row states them again for whatever its text leaves alone.
    struct Case {
        const char* name;
        const char* text;
        const char* fill;
        const char* stroke;
        double strokeWidth;
        const char* fillRule;
        double fillOpacity, strokeOpacity;
        std::vector<double> dashes;
    };
    // The most lengths a dash list may have, and one more: a list of more
    // is longer than a value may be, and is not read.
    std::string most = "stroke-dasharray:1";
    // The string already holds the first length, so the loop starts at 1 and adds kMaxDashes - 1
    // more. Odd steps add ",1" and even ones " 1", so both separators count towards the same
    // limit.
    for (std::size_t i = 1; i < aquacommon::svg::kMaxDashes; ++i) most += i % 2 ? ",1" : " 1";
    const std::string tooMany = most + ",1";
    // The readable list comes first: the oversized one after it must be ignored as a whole,
    // leaving {4, 2}, whereas "none" in the same place would clear the list.
    const std::string afterAList = "stroke-dasharray:4 2;" + tooMany;
    // The rows keep pointers into the three strings above, which therefore must not be changed or
    // go out of scope while the table is in use.
    const Case cases[] = {
        {"empty text gives the defaults", "", "", "", 0, "", 1, 1, {}},
        {"pieces, blanks around the colon, units",
         "fill:#ff0000; stroke : none;;stroke-width:2px",
         "#ff0000",
         "none",
         2,
         "",
         1,
         1,
         {}},
        {"names are case-sensitive", "Fill:red;FILL:blue", "", "", 0, "", 1, 1, {}},
        {"later pieces win", "fill:red;fill:green", "green", "", 0, "", 1, 1, {}},
        {"a value without a number leaves the field", "stroke-width:thick;fill-opacity:x", "", "", 0, "", 1, 1, {}},
        {"opacities are not clamped", "fill-opacity:1.5;stroke-opacity:-0.25", "", "", 0, "", 1.5, -0.25, {}},
        {"a reference no drawing resolves paints nothing",
         "fill-rule:evenodd;fill:url(#g1)",
         "none",
         "",
         0,
         "evenodd",
         1,
         1,
         {}},
        {"its fallback colour", "fill:url(#g1) red", "red", "", 0, "", 1, 1, {}},
        {"colours are read into what they mean", "fill:RGB(100%, 0%, 0%);stroke:#F00", "red", "red", 0, "", 1, 1, {}},
        {"dash list with commas", "stroke-dasharray:4, 2", "", "", 0, "", 1, 1, {4, 2}},
        {"dash list with blanks", "stroke-dasharray:5 3", "", "", 0, "", 1, 1, {5, 3}},
        {"dash none", "stroke-dasharray:none", "", "", 0, "", 1, 1, {}},
        {"dash none clears an earlier list", "stroke-dasharray:4;stroke-dasharray:none", "", "", 0, "", 1, 1, {}},
        {"an unreadable dash makes no dashes", "stroke-dasharray:4,x,2", "", "", 0, "", 1, 1, {}},
        {"a negative dash makes no dashes", "stroke-dasharray:4,-2", "", "", 0, "", 1, 1, {}},
        {"a dash list of the most lengths", most.c_str(), "", "", 0, "", 1, 1,
         std::vector<double>(aquacommon::svg::kMaxDashes, 1)},
        {"a dash list of more lengths is not read", tooMany.c_str(), "", "", 0, "", 1, 1, {}},
        {"nor does it clear an earlier list", afterAList.c_str(), "", "", 0, "", 1, 1, {4, 2}},
        {"a piece without colon is skipped", "fill red;stroke:blue", "", "blue", 0, "", 1, 1, {}},
        {"unknown names are ignored", "font-size:12;opacity:0.5;fill:#abc", "#abc", "", 0, "", 1, 1, {}},
    };
    // One parser serves all rows, so a value left over from an earlier text would show up in a
    // later row that expects the default.
    SvgPathParser parser;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const SvgStyle s = parser.ParseStyle(wxString::FromUTF8(c.text));
        // A paint as its text means it: "" none given, "none", or a colour.
        auto paint = [](const char* text) {
            // Expected and parsed paints are compared by meaning and not by spelling: "red" in a
            // row matches both #F00 and RGB(100%, 0%, 0%). Strokes go through the fill property
            // here too, as the text of a paint is all that matters.
            return aquacommon::svg::ReadValue(aquacommon::svg::SvgProperty::Fill, wxString::FromUTF8(text)).paint;
        };
        EXPECT_EQ(s.fill, paint(c.fill));
        EXPECT_EQ(s.stroke, paint(c.stroke));
        EXPECT_DOUBLE_EQ(s.strokeWidth, c.strokeWidth);
        // The style holds a flag instead of the rule's name, so an empty rule in the table stands
        // for false.
        EXPECT_EQ(s.evenOdd, std::string(c.fillRule) == "evenodd");
        EXPECT_DOUBLE_EQ(s.fillOpacity, c.fillOpacity);
        EXPECT_DOUBLE_EQ(s.strokeOpacity, c.strokeOpacity);
        EXPECT_EQ(s.strokeDashArray, c.dashes);
    }
}

TEST(SvgPathParser, ViewBox) {
    struct Case {
        const char* text;
        double x, y, w, h;
        bool valid;
    };
    // Just the empty text is invalid in these rows. Three numbers leave the height at 0 and
    // letters read as 0, yet both boxes count as valid, so a caller can't take `valid` to mean
    // that the box has an area. In the third row the comma and the blanks separate alike, and 1e2
    // gives a height of 100.
    const Case cases[] = {
        {"", 0, 0, 0, 0, false},
        {"0 0 100", 0, 0, 100, 0, true},
        {"-10,5.5 200 1e2", -10, 5.5, 200, 100, true},
        {"  1\t2\n3\r4 ", 1, 2, 3, 4, true},
        {"a b c d", 0, 0, 0, 0, true},
    };
    SvgPathParser parser;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const SvgViewBox box = parser.ParseViewBox(wxString::FromUTF8(c.text));
        EXPECT_EQ(box.valid, c.valid);
        EXPECT_DOUBLE_EQ(box.x, c.x);
        EXPECT_DOUBLE_EQ(box.y, c.y);
        EXPECT_DOUBLE_EQ(box.width, c.w);
        EXPECT_DOUBLE_EQ(box.height, c.h);
    }
}

TEST(SvgPathParser, LongPathDataReadsEveryCommand) {
    // Reading advances by whole numbers: 100,000 segments in one pass.
    std::string data = "M0 0";
    // Appends " L1 -1", " L2 -2" and so on, so that the last command can be told from the others
    // by its numbers.
    for (int i = 1; i <= 100000; ++i) data += fmt::format(" L{} {}", i, -i);
    SvgPathParser parser;
    const auto commands = parser.ParsePathData(wxString::FromUTF8(data));
    // The moveto and 100,000 lines. The size is asserted because back() needs a command to look
    // at.
    ASSERT_EQ(commands.size(), 100001u);
    EXPECT_EQ(commands.back().params, (std::vector<double>{100000, -100000}));
}
