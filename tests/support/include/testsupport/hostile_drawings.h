#pragma once
// Drawings whose work grows far beyond their size, made the way a hostile
// sender would make them: each costs the report's converter or the views
// minutes or gigabytes unless every loop that grows with the drawing is
// charged to the drawing's one budget of work. Shared by the tests of the
// converter and of the views; each function gives the content of the root
// "svg" element of a drawing of 1000 x 1000 units, unless it names other
// root attributes (kLargestCanvas, kSmallCanvas).
#include <testsupport/colliding_names.h>
#include <testsupport/png_chunks.h>

#include <fmt/format.h>

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <random>
#include <string>
#include <tuple>
#include <vector>

namespace testsupport::hostile {

/// `shape` (an element with the id "l0") drawn through `levels` levels of
/// ten references each: 10^levels times.
inline std::string Fanout(const std::string& shape, int levels) {
    std::string body = "<defs>" + shape;
    for (int level = 1; level <= levels; ++level) {
        body += fmt::format("<g id='l{}'>", level);
        for (int j = 0; j < 10; ++j) body += fmt::format("<use href='#l{}'/>", level - 1);
        body += "</g>";
    }
    return body + fmt::format("</defs><use href='#l{}'/>", levels);
}

/// `count` class names of a few letters each: "xa", "xb", ... "xZZ".
inline std::vector<std::string> ClassNames(int count) {
    static const char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
    std::vector<std::string> names;
    names.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        std::string name;
        int j = i;
        do {
            name.insert(name.begin(), letters[j % 52]);
            j /= 52;
        } while (j > 0);
        names.push_back("x" + name);
    }
    return names;
}

/// One gradient of `stops` bare stops, and `references` gradients without
/// stops of their own that refer to it (each takes its stops).
inline std::string GradientReferences(int stops, int references) {
    std::string body = "<defs><linearGradient id='a'>";
    for (int i = 0; i < stops; ++i) body += "<stop/>";
    body += "</linearGradient>";
    for (int i = 0; i < references; ++i) body += fmt::format("<linearGradient id='g{}' href='#a'/>", i);
    return body + "</defs><rect width='10' height='10' fill='url(#g1)'/>";
}

/// One class rule naming `selectors` classes, with each of the seventeen
/// properties the readers take from class rules set to 1,000 characters.
inline std::string ManySelectors(int selectors) {
    static const char* properties[] = {"fill",         "stroke",         "stroke-width",     "fill-rule",
                                       "fill-opacity", "stroke-opacity", "stroke-dasharray", "font-family",
                                       "font-weight",  "font-style",     "text-anchor",      "text-decoration",
                                       "font-size",    "letter-spacing", "word-spacing",     "display",
                                       "clip-rule"};
    std::string body = "<style>";
    bool first = true;
    for (const std::string& name : ClassNames(selectors)) {
        body += (first ? "." : ",.") + name;
        first = false;
    }
    body += "{";
    for (const char* property : properties) body += fmt::format("{}:{};", property, std::string(1000, 'x'));
    return body + "}</style><rect width='10' height='10'/>";
}

/// One class rule naming `classes` classes, `prefix` and a number in base
/// 36 each (".c0" to ".c255r" for 100,000 with the prefix "c"), setting the
/// seventeen properties the readers take from class rules and one of them
/// `repeats` times more, and a rectangle: a rule fanned out to many classes.
inline std::string ClassFanout(int classes, const std::string& prefix, int repeats) {
    std::string body = "<style>";
    body.reserve(static_cast<std::size_t>(classes) * (prefix.size() + 6) + static_cast<std::size_t>(repeats) * 18 +
                 512);
    for (int i = 0; i < classes; ++i) {
        char digits[8];
        int n = 0;
        for (int v = i; n == 0 || v > 0; v /= 36) digits[n++] = "0123456789abcdefghijklmnopqrstuvwxyz"[v % 36];
        body += i == 0 ? "." : ",.";
        body += prefix;
        while (n > 0) body += digits[--n];
    }
    body += "{fill:red;stroke:blue;stroke-width:2;fill-rule:evenodd;fill-opacity:0.5;stroke-opacity:0.5;"
            "stroke-dasharray:1 2;font-family:Arial;font-weight:bold;font-style:italic;text-anchor:middle;"
            "text-decoration:underline;font-size:12;letter-spacing:1;word-spacing:1;display:inline;clip-rule:evenodd;";
    for (int i = 0; i < repeats; ++i) body += "clip-rule:evenodd;";
    return body + "}</style><rect width='10' height='10'/>";
}

/// A group naming `classes` classes (each with a rule), drawn `uses` times.
inline std::string LongClassList(int classes, int uses) {
    const std::vector<std::string> names = ClassNames(classes);
    std::string selectors, list;
    for (const std::string& name : names) {
        selectors += (selectors.empty() ? "." : ",.") + name;
        list += (list.empty() ? "" : " ") + name;
    }
    std::string body = "<style>" + selectors + "{fill:red}</style><defs><g id='g' class='" + list +
                       "'><rect width='10' height='10'/></g></defs>";
    for (int i = 0; i < uses; ++i) body += "<use href='#g'/>";
    return body;
}

/// A text of `children` empty child elements, drawn `uses` times.
inline std::string TextChildren(int children, int uses) {
    std::string body = "<defs><text id='t'>";
    for (int i = 0; i < children; ++i) body += "<b/>";
    body += "</text></defs>";
    for (int i = 0; i < uses; ++i) body += "<use href='#t'/>";
    return body;
}

/// A clip path of `edges` edges between random points of the drawing's
/// border (most of them cross each other), applied to a triangle.
inline std::string CrossingClip(int edges) {
    std::mt19937 random(1);
    std::uniform_int_distribution<int> side(0, 3), along(0, 999);
    std::string path;
    for (int i = 0; i < edges; ++i) {
        const int s = side(random), t = along(random);
        const int x = s == 0 || s == 2 ? t : s == 1 ? 1000 : 0;
        const int y = s == 1 || s == 3 ? t : s == 2 ? 1000 : 0;
        path += fmt::format("{}{} {}", i == 0 ? "M" : " L", x, y);
    }
    return "<defs><clipPath id='c'><path d='" + path +
           "z'/></clipPath></defs><path d='M0 0 L1000 0 L500 1000z' clip-path='url(#c)'/>";
}

/// A zigzag of `vertices` vertices with a stroke 1,000 units wide dashed
/// every 0.005 units, drawn `uses` times.
inline std::string DashedWideStroke(int vertices, int uses) {
    std::string path = "M0 500";
    for (int i = 0; i < vertices; ++i) path += i % 2 ? " l5 5" : " l5 -5";
    std::string body = "<defs><path id='z' fill='none' stroke='#000' stroke-width='1000' stroke-dasharray='0.005' d='" +
                       path + "'/></defs>";
    for (int i = 0; i < uses; ++i) body += "<use href='#z'/>";
    return body;
}

/// A text of 256 one-character runs, each in a size of its own, drawn
/// `uses` times: every run switches the font.
inline std::string FontSwitches(int uses) {
    std::string body = "<defs><text id='t' x='0' y='100'>";
    for (int i = 0; i < 256; ++i) body += fmt::format("<tspan font-size='{}'>a</tspan>", 8 + i);
    body += "</text></defs>";
    for (int i = 0; i < uses; ++i) body += "<use href='#t'/>";
    return body;
}

/// A group of `children` elements no reader draws, reached through
/// `levels` levels of ten references each: every reference walks them all.
inline std::string SkippedChildren(int children, int levels) {
    std::string body = "<defs><g id='l0'>";
    for (int i = 0; i < children; ++i) body += "<x/>";
    body += "</g>";
    for (int level = 1; level <= levels; ++level) {
        body += fmt::format("<g id='l{}'>", level);
        for (int j = 0; j < 10; ++j) body += fmt::format("<use href='#l{}'/>", level - 1);
        body += "</g>";
    }
    return body + fmt::format("</defs><use href='#l{}'/>", levels);
}

/// A class rule setting `property` to `value`, and `elements` groups of that
/// class: every element applies the value.
inline std::string ClassValue(const std::string& property, const std::string& value, int elements) {
    std::string body = "<style>.c{" + property + ":" + value + "}</style>";
    for (int i = 0; i < elements; ++i) body += "<g class='c'/>";
    return body;
}

/// A switch whose first child names `languages` languages (none of them
/// English), drawn `uses` times: every drawing tests them all.
inline std::string SwitchLanguages(int languages, int uses) {
    std::string list;
    list.reserve(static_cast<std::size_t>(languages) * 3);
    for (int i = 0; i < languages; ++i) list += i == 0 ? "fr" : ",fr";
    std::string body = "<defs><switch id='s'><g systemLanguage='" + list +
                       "'><rect width='5' height='5'/></g>"
                       "<rect width='10' height='10'/></switch></defs>";
    for (int i = 0; i < uses; ++i) body += "<use href='#s'/>";
    return body;
}

/// One text in a list of `families` font families that no machine has.
inline std::string FamilyList(int families) {
    std::string list;
    for (int i = 0; i < families; ++i) list += fmt::format("{}q{}", i == 0 ? "" : ",", i % 10);
    return "<text x='10' y='100' font-family='" + list + "'>a</text>";
}

/// `depth` nested groups, each with the id `id`, around `elements` empty
/// elements: putting a value into each walks all that is below it.
inline std::string NestedIds(const std::string& id, int depth, int elements) {
    std::string body;
    for (int i = 0; i < depth; ++i) body += "<g id='" + id + "'>";
    for (int i = 0; i < elements; ++i) body += "<bb></bb>";
    for (int i = 0; i < depth; ++i) body += "</g>";
    return body;
}

/// A filled star of `points` points whose edges all cross, under a round
/// clip path.
inline std::string StarUnderClip(int points) {
    std::string path;
    const int step = points / 2;
    for (int i = 0; i < points; ++i) {
        const double angle = 6.283185307179586 * static_cast<double>((static_cast<long>(i) * step) % points) / points;
        path += fmt::format("{}{:.2f} {:.2f}", i == 0 ? "M" : " L", 500 + 450 * std::cos(angle),
                            500 + 450 * std::sin(angle));
    }
    return "<defs><clipPath id='c'><circle cx='500' cy='500' r='400'/></clipPath></defs><path clip-path='url(#c)' "
           "d='" +
           path + "z'/>";
}

/// A path of about `characters` characters of line commands of one unit
/// each (two or three characters a command), drawn `uses` times.
inline std::string LongPath(std::size_t characters, int uses) {
    std::string d = "M0 500";
    while (d.size() + 12 < characters) d += "h1v1h1v-1";
    std::string body = "<defs><path id='p' fill='none' stroke='#000' d='" + d + "'/></defs>";
    for (int i = 0; i < uses; ++i) body += "<use href='#p'/>";
    return body;
}

/// `count` stroked paths of five edges each, spread over the drawing.
inline std::string StrokedPaths(int count) {
    std::string body;
    for (int i = 0; i < count; ++i)
        body += fmt::format("<path fill='none' stroke='#000' d='M{} {}l3 0l0 3l-3 0l1 -1l1 1'/>", i % 331 * 3,
                            i / 331 % 331 * 3);
    return body;
}

/// `count` rectangles of 3 x 3 units in rows across the drawing.
inline std::string SmallRectangles(int count) {
    std::string body;
    for (int i = 0; i < count; ++i)
        body += fmt::format("<rect x='{}' y='{}' width='3' height='3'/>", i % 333 * 3, i / 333 % 333 * 3);
    return body;
}

/// `count` texts of two letters each.
inline std::string ShortTexts(int count) {
    std::string body;
    for (int i = 0; i < count; ++i)
        body += fmt::format("<text x='{}' y='{}' font-size='8'>ab</text>", i % 100 * 10, 10 + i / 100 % 99 * 10);
    return body;
}

/// Root attributes of a drawing the size of the largest canvas of the views.
inline constexpr const char* kLargestCanvas = "width='2048' height='2048'";
/// Root attributes of a drawing of 320 x 240 units.
inline constexpr const char* kSmallCanvas = "width='320' height='240'";

/// A description of `characters` letters: it gives a drawing the work of
/// its size (the largest budget from some 900 KB on), and no reader draws it.
inline std::string Description(std::size_t characters) { return "<desc>" + std::string(characters, 'x') + "</desc>"; }

/// A text with an id whose child element (none that a reader draws) holds
/// `blanks` spaces, drawn through `levels` levels of ten references: the
/// text's own text is looked for among the blanks at every reading.
inline std::string BlanksBelowText(std::size_t blanks, int levels) {
    return Fanout("<text id='l0' x='0' y='20'><x>" + std::string(blanks, ' ') + "</x></text>", levels);
}

/// `depth` nested groups, each with the id `id` and a line end of its own
/// before the next, around `blanks` spaces: the value put into each group
/// goes into its line end, after a search through all the blanks below it.
inline std::string NestedIdsAroundBlanks(const std::string& id, int depth, std::size_t blanks) {
    std::string body;
    for (int i = 0; i < depth; ++i) body += "<g id='" + id + "'>\n";
    body += std::string(blanks, ' ');
    for (int i = 0; i < depth; ++i) body += "</g>";
    return body;
}

/// A text whose fill is a colour of `length` characters (blanks inside an
/// rgb()), of `runs` runs of one letter each (apart by elements no reader
/// draws, so each run inherits the fill), drawn `uses` times; with a
/// description of a mebibyte, for the largest budget of work.
inline std::string LongInheritedFill(std::size_t length, int runs, int uses) {
    const std::string open = "rgb(255,0,", close = "0)";
    const std::string fill = open + std::string(length - open.size() - close.size(), ' ') + close;
    std::string body = Description(std::size_t{1} << 20) + "<defs><text id='t' x='0' y='20' fill='" + fill + "'>";
    for (int i = 0; i < runs; ++i) body += "a<b/>";
    body += "</text></defs>";
    for (int i = 0; i < uses; ++i) body += "<use href='#t'/>";
    return body;
}

/// A radial gradient turned askew, and `count` rectangles over the whole
/// of a drawing of 2048 x 2048 units (kLargestCanvas) filled with it.
inline std::string SkewedGradientRectangles(int count) {
    std::string body = "<defs><radialGradient id='g' gradientTransform='skewX(40)'><stop offset='0' "
                       "stop-color='#f00'/><stop offset='1' stop-color='#00f'/></radialGradient></defs>";
    for (int i = 0; i < count; ++i) body += "<rect width='2048' height='2048' fill='url(#g)'/>";
    return body;
}

namespace detail {

/// Opens `depth` nested viewports over the whole drawing, each turned by a
/// degree about the centre: each clips to its turned square.
inline std::string OpenTurnedViewports(int depth) {
    std::string body;
    for (int i = 0; i < depth; ++i) body += "<svg width='1000' height='1000' transform='rotate(1 500 500)'>";
    return body;
}

} // namespace detail

/// `depth` nested viewports, each turned by a degree, and at the bottom
/// `pairs` references to a pair of small squares, one of them under a clip
/// path of its own: the clip of every square is the whole chain.
inline std::string TurnedViewports(int depth, int pairs) {
    std::string body = "<defs><clipPath id='c'><rect x='503' y='500' width='2' height='2'/></clipPath><g id='p'><rect "
                       "x='500' y='500' width='2' height='2'/><rect x='503' y='500' width='2' height='2' "
                       "clip-path='url(#c)'/></g></defs>" +
                       detail::OpenTurnedViewports(depth);
    for (int i = 0; i < pairs; ++i) body += "<use href='#p'/>";
    for (int i = 0; i < depth; ++i) body += "</svg>";
    return body;
}

/// `depth` nested viewports, each turned by a degree, with a small square
/// in each on the way down and another on the way up, drawn `uses` times;
/// with a description of a mebibyte, for the largest budget of work.
inline std::string TurnedViewportsWalked(int depth, int uses) {
    std::string body = Description(std::size_t{1} << 20) + "<defs><g id='n'>";
    for (int i = 0; i < depth; ++i)
        body += "<svg width='1000' height='1000' transform='rotate(1 500 500)'><rect x='500' y='500' width='2' "
                "height='2'/>";
    for (int i = 0; i < depth; ++i) body += "<rect x='503' y='500' width='2' height='2'/></svg>";
    body += "</g></defs>";
    for (int i = 0; i < uses; ++i) body += "<use href='#n'/>";
    return body;
}

namespace detail {

inline void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

/// 364 letters of the Latin, Greek and Cyrillic alphabets.
inline std::string ManyLetters() {
    std::string letters;
    for (char32_t c = 0x41; c < 0x5b; ++c) AppendUtf8(letters, c);
    for (char32_t c = 0x61; c < 0x7b; ++c) AppendUtf8(letters, c);
    for (char32_t c = 0xc0; c < 0x180; ++c) AppendUtf8(letters, c);
    for (char32_t c = 0x391; c < 0x3a2; ++c) AppendUtf8(letters, c);
    for (char32_t c = 0x3a3; c < 0x3ca; ++c) AppendUtf8(letters, c);
    for (char32_t c = 0x410; c < 0x450; ++c) AppendUtf8(letters, c);
    return letters;
}

} // namespace detail

/// `count` texts of one character each, each another (the letters and
/// digits of Latin, accented Latin and Greek: at most 173), at the font size
/// `size` and placed so that the glyphs cross a drawing of 320 x 240 units
/// (kSmallCanvas).
inline std::string HugeGlyphs(int count, int size) {
    std::vector<char32_t> letters;
    for (char32_t c = U'A'; c <= U'Z'; ++c) letters.push_back(c);
    for (char32_t c = U'a'; c <= U'z'; ++c) letters.push_back(c);
    for (char32_t c = U'0'; c <= U'9'; ++c) letters.push_back(c);
    for (char32_t c = 0xC0; c <= 0xFF; ++c)
        if (c != 0xD7 && c != 0xF7) letters.push_back(c);
    for (char32_t c = 0x391; c <= 0x3C9; ++c)
        if (c != 0x3A2 && (c <= 0x3A9 || c >= 0x3B1)) letters.push_back(c);
    std::string body;
    for (int i = 0; i < count && i < static_cast<int>(letters.size()); ++i) {
        body += fmt::format("<text x='0' y='{}' font-size='{}'>", size / 3, size);
        detail::AppendUtf8(body, letters[static_cast<std::size_t>(i)]);
        body += "</text>";
    }
    return body;
}

/// A text of `glyphs` snowmen (U+2603), stroked and not filled, drawn
/// `uses` times.
inline std::string StrokedGlyphs(int glyphs, int uses) {
    std::string body = "<defs><text id='t' x='0' y='50' fill='none' stroke='#000'>";
    for (int i = 0; i < glyphs; ++i) detail::AppendUtf8(body, 0x2603);
    body += "</text></defs>";
    for (int i = 0; i < uses; ++i) body += "<use href='#t'/>";
    return body;
}

/// `count` distinct names, letters and digits, that all have one hash of
/// the toolkit's string hash (wxStringHash), so a table keyed by it would
/// put them all in one bucket.
inline std::vector<std::string> CollidingNames(int count) {
    int blocks = 0;
    while (blocks < 20 && (1 << blocks) < count) ++blocks;
    std::vector<std::string> names = testsupport::collisions::NamesOfOneHash(blocks, "c");
    names.resize(std::min(names.size(), static_cast<std::size_t>(count)));
    return names;
}

/// `count` groups whose ids all have one hash (CollidingNames).
inline std::string CollidingIds(int count) {
    std::string body;
    for (const std::string& name : CollidingNames(count)) body += "<g id='" + name + "'/>";
    return body;
}

/// `ids` groups whose ids all have one hash, and `references` references to
/// a missing element whose id has that hash too, drawn through `levels`
/// levels of ten references each.
inline std::string MissingReferences(int ids, int references, int levels) {
    const std::vector<std::string> names = CollidingNames(ids + 1);
    std::string shape;
    for (int i = 0; i < ids; ++i) shape += "<g id='" + names[static_cast<std::size_t>(i)] + "'/>";
    shape += "<g id='l0'>";
    for (int i = 0; i < references; ++i) shape += "<use href='#" + names.back() + "'/>";
    return Fanout(shape + "</g>", levels);
}

/// `rules` class rules whose class names all have one hash, and `elements`
/// elements `element` (an element name and attributes) naming a missing
/// class of that hash too.
inline std::string MissingClass(int rules, int elements, const std::string& element) {
    const std::vector<std::string> names = CollidingNames(rules + 1);
    std::string body = "<style>";
    for (int i = 0; i < rules; ++i) body += "." + names[static_cast<std::size_t>(i)] + "{fill:red}";
    body += "</style>";
    for (int i = 0; i < elements; ++i) body += "<" + element + " class='" + names.back() + "'/>";
    return body;
}

namespace detail {

/// Bits in the order deflate packs them: the first in the lowest bit.
class Bits {
public:
    void Put(std::uint32_t value, int count) {
        for (int i = 0; i < count; ++i) Bit((value >> i) & 1);
    }
    /// A Huffman code, its first bit the highest.
    void Code(std::uint32_t code, int length) {
        for (int i = length - 1; i >= 0; --i) Bit((code >> i) & 1);
    }
    void Zeros(std::size_t count) {
        for (; count > 0 && m_used != 0; --count) Bit(0);
        bytes.append(count / 8, '\0');
        for (count %= 8; count > 0; --count) Bit(0);
    }
    std::string bytes;

private:
    void Bit(std::uint32_t bit) {
        if (m_used == 0) bytes += '\0';
        if (bit) bytes.back() = static_cast<char>(bytes.back() | (1 << m_used));
        m_used = (m_used + 1) % 8;
    }
    int m_used = 0;
};

inline std::string Base64(const std::string& bytes) {
    static const char digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string text;
    text.reserve((bytes.size() + 2) / 3 * 4);
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        std::uint32_t n = static_cast<unsigned char>(bytes[i]) << 16;
        if (i + 1 < bytes.size()) n |= static_cast<unsigned char>(bytes[i + 1]) << 8;
        if (i + 2 < bytes.size()) n |= static_cast<unsigned char>(bytes[i + 2]);
        text += digits[(n >> 18) & 63];
        text += digits[(n >> 12) & 63];
        text += i + 1 < bytes.size() ? digits[(n >> 6) & 63] : '=';
        text += i + 2 < bytes.size() ? digits[n & 63] : '=';
    }
    return text;
}

} // namespace detail

/// A PNG picture of one black pixel whose compressed data go on after the
/// pixel with `zeroBytes` bytes of zeros, each for four copies of 258 zeros
/// (deflate's densest): the data inflate to a thousand times their size.
inline std::string InflatingPng(std::size_t zeroBytes) {
    // One block of its own codes: a zero byte (10), the block's end (11) and
    // 258 more of the byte before (0, at the one distance, code 0).
    detail::Bits bits;
    bits.Put(1, 1);  // the last block
    bits.Put(2, 2);  // of codes of its own
    bits.Put(29, 5); // 286 codes of lengths and letters
    bits.Put(0, 5);  // one code of distances
    bits.Put(14, 4); // 18 lengths of the code of code lengths, in deflate's order
    for (const std::uint32_t length : {0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 2}) bits.Put(length, 3);
    // Code of code lengths: 18 (zeros repeated) is 0, length 1 is 10, length 2 is 11.
    bits.Code(3, 2);                   // the zero byte: 2 bits
    bits.Code(0, 1), bits.Put(127, 7); // 138 codes unused
    bits.Code(0, 1), bits.Put(106, 7); // 117 more
    bits.Code(3, 2);                   // the block's end: 2 bits
    bits.Code(0, 1), bits.Put(17, 7);  // 28 unused
    bits.Code(2, 2);                   // 258 of the byte before: 1 bit
    bits.Code(2, 2);                   // the one distance: 1 bit
    bits.Code(2, 2), bits.Code(2, 2);  // the row's filter byte and its pixel, both 0
    bits.Zeros(8 * zeroBytes);         // 258 zeros at distance 1, four to a byte
    bits.Code(3, 2);                   // the block's end
    const std::uint64_t inflated = 2 + std::uint64_t{258} * 4 * zeroBytes;
    std::string data = "\x78\x01" + bits.bytes;
    namespace png = testsupport::png;
    // The stream's check: the Adler-32 of the zeros it inflates to.
    data += png::BigEndian(png::ZerosAdler32(inflated));
    // 8 bits of grey, not interlaced.
    return png::Picture({png::Header(1, 1, 8, 0), png::Chunk("IDAT", data), png::Chunk("IEND", "")});
}

/// A picture of one pixel drawn over 10 x 10 units, whose data inflate far
/// beyond that pixel (InflatingPng).
inline std::string InflatingPicture(std::size_t zeroBytes) {
    return "<image width='10' height='10' xlink:href='data:image/png;base64," +
           detail::Base64(InflatingPng(zeroBytes)) + "'/>";
}

/// A path of about `characters` characters neither filled nor stroked (its
/// stroke misspelt), drawn `uses` times.
inline std::string UnpaintedPath(std::size_t characters, int uses) {
    std::string d = "M0 500";
    while (d.size() + 12 < characters) d += "h1v1h1v-1";
    std::string body = "<defs><path id='p' fill='none' strke='#000' d='" + d + "'/></defs>";
    for (int i = 0; i < uses; ++i) body += "<use href='#p'/>";
    return body;
}

/// A gradient whose coordinates and units are each `length` characters,
/// and `gradients` gradients that take them from it, each painting a square.
inline std::string LongGradientChain(std::size_t length, int gradients) {
    const std::string v(length, '1');
    std::string body = "<defs><linearGradient id='a' x1='" + v + "' y1='" + v + "' x2='" + v + "' y2='" + v +
                       "' gradientUnits='" + v +
                       "'><stop stop-color='red'/><stop offset='1' stop-color='blue'/></linearGradient>";
    for (int i = 0; i < gradients; ++i) body += fmt::format("<linearGradient id='g{}' href='#a'/>", i);
    body += "</defs>";
    for (int i = 0; i < gradients; ++i) body += fmt::format("<rect width='1' height='1' fill='url(#g{})'/>", i);
    return body;
}

/// Root attributes of a drawing of 1000 x 1000 units whose
/// preserveAspectRatio holds `words` words.
inline std::string LongRootPlacement(std::size_t words) {
    std::string placement;
    placement.reserve(2 * words);
    for (std::size_t i = 0; i < words; ++i) placement += "a ";
    return "width='1000' height='1000' preserveAspectRatio='" + placement + "'";
}

/// `count` squares over the drawing, each with a see-through fill of its
/// own opacity.
inline std::string DistinctOpacities(int count) {
    std::string body;
    for (int i = 0; i < count; ++i)
        body += fmt::format("<rect x='{}' y='{}' width='1' height='1' fill-opacity='{:.9f}'/>", i % 1000,
                            i / 1000 % 1000, (i + 1.0) / (count + 2.0));
    return body;
}

/// `texts` texts of `characters` characters each, Latin and Hebrew letters
/// taking turns, centred: the text library lays out each letter on its own.
inline std::string AlternatingScripts(int texts, int characters) {
    std::string body;
    for (int t = 0; t < texts; ++t) {
        body += fmt::format("<text x='500' y='{}' font-size='8' text-anchor='middle'>", 10 + t % 990);
        for (int i = 0; i < characters; ++i) detail::AppendUtf8(body, i % 2 ? 0x5d0 : 0x61);
        body += "</text>";
    }
    return body;
}

/// A text of 364 distinct letters at a size of `size` units, drawn `uses`
/// times, each under a scale of its own (every use a font of its own), in
/// a drawing of `side` x `side` units: shown larger than its canvas, each
/// letter is rendered anew at every use.
inline std::string ScaledLetters(double size, int uses) {
    std::string body = fmt::format("<defs><text id='t' x='0' y='{}' font-size='{}'>", size, size) +
                       detail::ManyLetters() + "</text></defs>";
    for (int i = 0; i < uses; ++i) body += fmt::format("<use href='#t' transform='scale({:.5f})'/>", 1 - 0.0002 * i);
    return body;
}

/// One text of 364 letters of the Latin, Greek and Cyrillic alphabets at
/// the font size `size`, drawn through `uses` references each turned by an
/// angle of its own (and moved over a grid): each angle makes a face of
/// the font in which the text library renders every glyph anew.
inline std::string TurnedLetters(double size, int uses) {
    std::string body =
        fmt::format("<defs><text id='t' x='0' y='0' font-size='{}'>", size) + detail::ManyLetters() + "</text></defs>";
    for (int i = 0; i < uses; ++i)
        body += fmt::format("<use href='#t' transform='translate({} {}) rotate({:.4f})'/>", i % 50 * 20,
                            i / 50 % 50 * 20, i * 0.0137);
    return body;
}

/// `texts` texts of `perText` ideographs each, all distinct, at the font
/// size `size`: no font the tests install has them, so the text library
/// draws each as a box showing its code.
inline std::string BoxedCharacters(int texts, int perText, double size) {
    std::string body;
    char32_t next = 0x4e00;
    for (int t = 0; t < texts; ++t) {
        body += fmt::format("<text x='0' y='{}' font-size='{}'>", 10 + t * 15 % 990, size);
        for (int i = 0; i < perText; ++i, next = next < 0x9fff ? next + 1 : 0x4e00) detail::AppendUtf8(body, next);
        body += "</text>";
    }
    return body;
}

/// `texts` texts of `length` characters, each at a font size of its own,
/// a letter and a pictograph no installed font has by turns: for each
/// size the text library tries every installed font for the pictographs.
inline std::string FallbackInEveryFont(int texts, int length) {
    std::string body;
    for (int t = 0; t < texts; ++t) {
        body += fmt::format("<text x='500' y='{}' font-size='{:.2f}' text-anchor='middle' "
                            "text-decoration='underline'>",
                            10 + t * 3 % 990, 1 + t * 0.05);
        for (int i = 0; i < length; ++i) {
            if (i % 2 == 0)
                body += 'a';
            else
                detail::AppendUtf8(body, 0x1f300 + static_cast<char32_t>((i / 2 + t * 7) % 0x100));
        }
        body += "</text>";
    }
    return body;
}

/// `texts` texts of `length` characters, a letter and a right-to-left mark
/// by turns: each mark starts a piece of another direction, which the
/// text library orders among all those of its line.
inline std::string DirectionMarks(int texts, int length) {
    std::string body;
    for (int t = 0; t < texts; ++t) {
        body += fmt::format("<text x='500' y='{}' font-size='4' text-anchor='middle'>", 10 + t * 15 % 990);
        for (int i = 0; i < length; ++i) {
            if (i % 2 == 0)
                body += 'a';
            else
                detail::AppendUtf8(body, 0x200f);
        }
        body += "</text>";
    }
    return body;
}

/// A text of `length` characters at the font size `size` from (0, `y`),
/// in DejaVu Sans, a letter and an Arabic question mark (U+061F, of no
/// script but of the right-to-left direction; the font has both) by turns:
/// each character a run of its own direction, which the text library
/// shapes and draws on its own. `attributes` go on the text element.
inline std::string AlternatingDirectionsText(int length, double size, double y, const std::string& attributes = {}) {
    std::string text =
        fmt::format("<text x='0' y='{}' font-size='{}' font-family='DejaVu Sans' {}>", y, size, attributes);
    for (int i = 0; i < length; ++i) {
        if (i % 2 == 0)
            text += 'a';
        else
            detail::AppendUtf8(text, 0x61f);
    }
    return text + "</text>";
}

/// `texts` texts of `length` characters a letter and an Arabic question
/// mark by turns (AlternatingDirectionsText), small enough that each is
/// seen whole on a drawing of 1000 x 1000 units.
inline std::string AlternatingDirections(int texts, int length) {
    std::string body;
    for (int t = 0; t < texts; ++t) body += AlternatingDirectionsText(length, 0.4, 10 + t * 15 % 990);
    return body;
}

/// `count` bars 2 units wide and 5 apart over a drawing of 1000 x 1000
/// units, across it (`across`) or down it.
inline std::string Bars(int count, bool across) {
    std::string bars;
    for (int i = 0; i < count; ++i)
        bars += across ? fmt::format("<rect y='{}' width='1000' height='2'/>", i * 5)
                       : fmt::format("<rect x='{}' width='2' height='1000'/>", i * 5);
    return bars;
}

/// A clip path "c" of `bars` bars across and as many down (Bars): the
/// graphics library keeps it as the boxes their union is cut into, some
/// bars squared; and a text of `length` characters a letter and an Arabic
/// question mark by turns under it, seen whole, each character a drawing
/// call of its own.
inline std::string TextUnderBars(int bars, int length) {
    return "<defs><clipPath id='c'>" + Bars(bars, true) + Bars(bars, false) + "</clipPath></defs>" +
           AlternatingDirectionsText(length, 0.4, 10, "clip-path='url(#c)'");
}

/// Two groups, each clipped to `bars` bars (Bars), one across and one down,
/// the second inside the first, around `texts` texts "ab": each clip is a
/// few boxes, what they leave between them some bars squared, which every
/// text's drawing calls copy.
inline std::string TextsUnderCrossedClips(int bars, int texts) {
    std::string body = "<defs><clipPath id='across'>" + Bars(bars, true) + "</clipPath><clipPath id='down'>" +
                       Bars(bars, false) + "</clipPath></defs><g clip-path='url(#across)'><g clip-path='url(#down)'>";
    for (int i = 0; i < texts; ++i)
        body += fmt::format("<text x='{}' y='{}' font-size='4'>ab</text>", i % 50 * 20, 5 + i / 50 * 15 % 990);
    return body + "</g></g>";
}

/// `texts` texts of `length` characters in the font family `family`, a
/// letter and an arrow only another installed font has by turns: the text
/// library lays each piece out in its own font.
inline std::string FontAlternation(int texts, int length, const std::string& family) {
    std::string body;
    for (int t = 0; t < texts; ++t) {
        body += fmt::format("<text x='0' y='{}' font-size='12' font-family='{}'>", 10 + t * 15 % 990, family);
        for (int i = 0; i < length; ++i) {
            if (i % 2 == 0)
                body += 'a';
            else
                detail::AppendUtf8(body, 0x2196 + static_cast<char32_t>((i / 2 + t) % 0x6a));
        }
        body += "</text>";
    }
    return body;
}

/// A text of `glyphs` full blocks (U+2588) at the font size `size`,
/// stroked with a dash list of `dashes` and not filled, drawn `uses` times
/// from (0, `y`): far more dashes along its outlines than one stroke may
/// have, or as many as `dashes` makes.
inline std::string DashedStrokedText(int glyphs, double size, double y, const std::string& dashes, int uses) {
    std::string text =
        fmt::format("<defs><text id='t' x='0' y='{}' font-size='{}' fill='none' stroke='#000' stroke-dasharray='{}'>",
                    y, size, dashes);
    for (int i = 0; i < glyphs; ++i) detail::AppendUtf8(text, 0x2588);
    text += "</text></defs>";
    for (int i = 0; i < uses; ++i) text += "<use href='#t'/>";
    return text;
}

/// A clip path "c" of `bars` bars across and as many down (Bars), and under
/// it `uses` references to a letter over the whole drawing, then the same
/// letter and a small text in a viewport of its own. Each of them is drawn
/// under another clip than the one before it, or reaches other boxes of
/// it, so the document's writer writes the clip again for each.
inline std::string ClipsWrittenByTurns(int bars, int uses) {
    std::string body = "<defs><clipPath id='c'>" + Bars(bars, true) + Bars(bars, false) +
                       "</clipPath><g id='p'><text x='0' y='900' font-size='900'>W</text>"
                       "<svg width='1000' height='1000'><text x='0' y='900' font-size='900'>W</text>"
                       "<text x='10' y='20' font-size='4'>ab</text></svg></g></defs><g clip-path='url(#c)'>";
    for (int i = 0; i < uses; ++i) body += "<use href='#p'/>";
    return body + "</g>";
}

/// A clip path of one star of `points` points whose edges run along no
/// axis (the graphics library keeps it as its outline), over `texts` small
/// texts "ab" spread over the drawing: the document's writer writes the
/// outline again with every text.
inline std::string TextsUnderAStar(int points, int texts) {
    std::string star;
    for (int i = 0; i < points; ++i) {
        const double angle = 6.283185307179586 * i / points;
        const double radius = i % 2 ? 480 : 430;
        star += fmt::format("{}{:.2f},{:.2f}", i == 0 ? "" : " ", 500 + radius * std::cos(angle),
                            500 + radius * std::sin(angle));
    }
    std::string body =
        "<defs><clipPath id='c'><polygon points='" + star + "'/></clipPath></defs><g clip-path='url(#c)'>";
    for (int i = 0; i < texts; ++i)
        body += fmt::format("<text x='{}' y='{}' font-size='4'>ab</text>", 200 + i % 60 * 10, 200 + i / 60 % 60 * 10);
    return body + "</g>";
}

/// `texts` texts of `count` characters each from `first` on (none of which
/// an installed font has: ideographs from U+4E00, or private use characters
/// beyond the first plane from U+100000), small enough that each is seen
/// whole on a drawing of 1000 x 1000 units, under a clip path of `bars` bars
/// across and as many down, 6 units wide and 12.4 apart: the text library
/// draws each character as a frame and a call a digit of its code, each
/// under the clip's boxes.
inline std::string BoxedCharactersUnderBars(int bars, int texts, int count, char32_t first) {
    std::string clip;
    for (int i = 0; i < bars; ++i)
        clip += fmt::format("<rect y='{0:.1f}' width='1000' height='6'/><rect x='{0:.1f}' width='6' height='1000'/>",
                            i * 12.4);
    std::string body = "<defs><clipPath id='c'>" + clip + "</clipPath></defs><g clip-path='url(#c)'>";
    char32_t next = first;
    for (int t = 0; t < texts; ++t) {
        body += fmt::format("<text x='0' y='{}' font-size='{}'>", 100 + t * 13 % 800, 960.0 / count);
        for (int i = 0; i < count; ++i) detail::AppendUtf8(body, next++);
        body += "</text>";
    }
    return body + "</g>";
}

/// A filled star of `points` points (odd) whose every edge crosses the
/// drawing and the others, drawn `uses` times.
inline std::string CrossingStars(int points, int uses) {
    std::string path;
    const int step = points / 2 - 1;
    for (int i = 0; i < points; ++i) {
        const double angle = 6.283185307179586 * static_cast<double>((static_cast<long>(i) * step) % points) / points;
        path += fmt::format("{}{:.1f} {:.1f}", i == 0 ? "M" : " L", 500 + 450 * std::cos(angle),
                            500 + 450 * std::sin(angle));
    }
    std::string body = "<defs><path id='s' d='" + path + "z'/></defs>";
    for (int i = 0; i < uses; ++i) body += "<use href='#s'/>";
    return body;
}

/// A filled comb of `teeth` teeth, each across the drawing and none
/// crossing another, drawn `uses` times.
inline std::string Combs(int teeth, int uses) {
    std::string path;
    for (int i = 0; i < teeth; ++i) {
        const double x = 50 + i * 900.0 / teeth;
        path += fmt::format("{}{:.3f} 50 L{:.3f} 950", i == 0 ? "M" : " L", x, x + 450.0 / teeth);
    }
    std::string body = "<defs><path id='s' d='" + path + "z'/></defs>";
    for (int i = 0; i < uses; ++i) body += "<use href='#s'/>";
    return body;
}

/// `depth` viewports nested in each other, drawn `uses` times, under a
/// clip path of `bars` bars across and as many down (Bars): each viewport
/// saves the state and clips to its rectangle inside the clip's boxes.
inline std::string ViewportsUnderBars(int bars, int depth, int uses) {
    std::string body = "<defs><clipPath id='c'>" + Bars(bars, true) + Bars(bars, false) + "</clipPath><g id='n'>";
    for (int i = 0; i < depth; ++i) body += "<svg width='1000' height='1000'>";
    for (int i = 0; i < depth; ++i) body += "</svg>";
    body += "</g></defs><g clip-path='url(#c)'>";
    for (int i = 0; i < uses; ++i) body += "<use href='#n'/>";
    return body + "</g>";
}

/// `count` empty groups, each clipped by a clip path of two small squares,
/// inside a clip path of `bars` bars across and as many down (Bars): each
/// sets its clip inside the boxes of the other.
inline std::string ClippedEmptyGroups(int bars, int count) {
    std::string body = "<defs><clipPath id='c'>" + Bars(bars, true) + Bars(bars, false) +
                       "</clipPath><clipPath id='o'><rect width='10' height='10'/><rect x='20' width='10' "
                       "height='10'/></clipPath></defs><g clip-path='url(#c)'>";
    for (int i = 0; i < count; ++i) body += "<g clip-path='url(#o)'/>";
    return body + "</g>";
}

/// `count` texts of an Arabic word, bold and italic, each in a font size of
/// its own: each is a font the text library looks up anew.
inline std::string TextsInSizesOfTheirOwn(int count) {
    std::string body;
    for (int i = 0; i < count; ++i) {
        body += fmt::format("<text x='10' y='{}' font-size='{}' font-weight='bold' font-style='italic'>",
                            10 + i * 3 % 990, 8 + i % 1000);
        for (const char32_t c : {0x627, 0x644, 0x645, 0x627, 0x621}) detail::AppendUtf8(body, c);
        body += "</text>";
    }
    return body;
}

/// `count` texts "ab" (at most 1,000), each in a size of its own within one
/// point: 8, 8.001, 8.002 and so on, which the font library hashes alike.
inline std::string TextsInSizesWithinOnePoint(int count) {
    std::string body;
    for (int i = 0; i < count && i < 1000; ++i)
        body += fmt::format("<text x='10' y='{}' font-size='{:.3f}'>ab</text>", 10 + i * 3 % 990, 8 + i * 0.001);
    return body;
}

/// A text of `length` characters at the font size 0.4 from (10, 500), seen
/// whole on a drawing of 1000 x 1000 units, drawn `uses` times, each a
/// hundredth of a unit below the one before: "ab " over and over, or with
/// `marks` a letter under a run of marks (U+0301 and U+0316 by turns) that
/// the text library places one by one over it.
inline std::string LongTextSeenWhole(int length, int uses, bool marks) {
    std::string body = "<defs><text id='t' x='10' y='500' font-size='0.4'>";
    for (int i = 0; i < length; ++i) {
        if (marks)
            detail::AppendUtf8(body, i == 0 ? U'a' : i % 2 ? 0x301 : 0x316);
        else
            body += "ab "[i % 3];
    }
    body += "</text></defs>";
    for (int i = 0; i < uses; ++i) body += fmt::format("<use href='#t' y='{}'/>", i * 0.01);
    return body;
}

/// A path of `steps` lines of a few units each, up and down by turns (a walk
/// the random numbers of a seed choose), filled or stroked 0.1 wide, drawn
/// `uses` times, each a hundredth of a unit to the right of the one before:
/// the document's writer writes every point of it at every use.
inline std::string RandomWalk(int steps, int uses, bool stroked) {
    std::mt19937 random(1);
    std::uniform_int_distribution<int> step(1, 9);
    std::string d = "M1 1";
    for (int i = 0; i < steps; ++i) d += fmt::format("l{} {}", step(random), i % 2 ? step(random) : -step(random));
    std::string body = "<defs><path id='p' d='" + d + "' " +
                       (stroked ? "fill='none' stroke='#000' stroke-width='0.1'" : "fill='#000'") + "/></defs>";
    for (int i = 0; i < uses; ++i) body += fmt::format("<use href='#p' x='{}'/>", i * 0.01);
    return body;
}

/// A face of an installed font as a drawing names it (a family, bold or
/// not, italic or not), with the characters it has.
struct InstalledFace {
    std::string family;
    bool bold = false;
    bool italic = false;
    std::vector<char32_t> characters; ///< in order
};

/// Every installed face a drawing can name, by its family's most particular
/// name (fontconfig lists a condensed face of "DejaVu Sans" as "DejaVu Sans"
/// and "DejaVu Sans Condensed"), bold from its weight and italic from its
/// slant, with the characters its table of characters has that a drawing can
/// hold as text: no controls, nothing XML cannot hold. Ordered by name; a
/// face named as one before it is left out (a drawing would reach the
/// first), and so is a family whose name a drawing's attribute cannot hold
/// as it stands.
inline std::vector<InstalledFace> InstalledFaces() {
    std::vector<InstalledFace> faces;
    FcPattern* all = FcPatternCreate();
    FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, FC_WEIGHT, FC_SLANT, FC_CHARSET, nullptr);
    FcFontSet* set = all && objects ? FcFontList(nullptr, all, objects) : nullptr;
    for (int f = 0; set && f < set->nfont; ++f) {
        const FcPattern* font = set->fonts[f];
        // The family's names, the most particular last.
        FcChar8* name = nullptr;
        FcChar8* each = nullptr;
        for (int n = 0; FcPatternGetString(font, FC_FAMILY, n, &each) == FcResultMatch; ++n) name = each;
        FcCharSet* characters = nullptr;
        if (!name || FcPatternGetCharSet(font, FC_CHARSET, 0, &characters) != FcResultMatch) continue;
        InstalledFace face;
        face.family = reinterpret_cast<const char*>(name);
        if (face.family.find_first_of("'\"&<>") != std::string::npos) continue;
        int weight = FC_WEIGHT_REGULAR, slant = FC_SLANT_ROMAN;
        FcPatternGetInteger(font, FC_WEIGHT, 0, &weight);
        FcPatternGetInteger(font, FC_SLANT, 0, &slant);
        face.bold = weight >= FC_WEIGHT_BOLD;
        face.italic = slant != FC_SLANT_ROMAN;
        FcChar32 map[FC_CHARSET_MAP_SIZE];
        FcChar32 next = 0;
        for (FcChar32 page = FcCharSetFirstPage(characters, map, &next); page != FC_CHARSET_DONE;
             page = FcCharSetNextPage(characters, map, &next))
            for (FcChar32 word = 0; word < FC_CHARSET_MAP_SIZE; ++word)
                for (FcChar32 bit = 0; bit < 32; ++bit) {
                    const char32_t c = page + word * 32 + bit;
                    const bool control = c < 0x20 || (c >= 0x7f && c < 0xa0);
                    const bool xml = c < 0xd800 || (c >= 0xe000 && c < 0xfffe) || (c >= 0x10000 && c <= 0x10ffff);
                    if ((map[word] >> bit & 1) && !control && xml) face.characters.push_back(c);
                }
        faces.push_back(std::move(face));
    }
    if (set) FcFontSetDestroy(set);
    if (objects) FcObjectSetDestroy(objects);
    if (all) FcPatternDestroy(all);
    const auto key = [](const InstalledFace& face) { return std::tie(face.family, face.bold, face.italic); };
    std::stable_sort(faces.begin(), faces.end(), [&](const auto& a, const auto& b) { return key(a) < key(b); });
    faces.erase(std::unique(faces.begin(), faces.end(), [&](const auto& a, const auto& b) { return key(a) == key(b); }),
                faces.end());
    return faces;
}

/// The `n`th of eight spellings of a family name that the font library
/// takes for one (it matches names without regard to case or blanks): as
/// it is, in small letters, in capitals, in letters of both by turns
/// either way, without its blanks, with its blanks doubled, and in small
/// letters without its blanks.
inline std::string FamilySpelling(const std::string& family, int n) {
    std::string spelt;
    for (std::size_t i = 0; i < family.size(); ++i) {
        const char c = family[i];
        const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        const char small = letter ? static_cast<char>(c | 0x20) : c;
        const char capital = letter ? static_cast<char>(c & ~0x20) : c;
        switch (n % 8) {
        case 1: spelt += small; break;
        case 2: spelt += capital; break;
        case 3: spelt += i % 2 ? small : capital; break;
        case 4: spelt += i % 2 ? capital : small; break;
        case 5:
            if (c != ' ') spelt += c;
            break;
        case 6: spelt += c == ' ' ? std::string("  ") : std::string(1, c); break;
        case 7:
            if (c != ' ') spelt += small;
            break;
        default: spelt += c; break;
        }
    }
    return spelt;
}

/// Every character of every installed face (InstalledFaces) in that face,
/// in texts of `length` characters at the font size `size`, side by side in
/// rows across the drawing: the document's writer embeds every glyph of
/// every face, and maps each back to its character through its face's
/// table. With `spellings` above one, a face's texts name its family by
/// turns in as many spellings (FamilySpelling): one font to the font
/// library and to the writer, which embeds its glyphs as one font.
inline std::string EveryGlyphOfEveryFace(std::size_t length, double size, int spellings = 1) {
    std::string body;
    std::size_t texts = 0;
    for (const InstalledFace& face : InstalledFaces())
        for (std::size_t start = 0, turn = 0; start < face.characters.size(); start += length, ++texts, ++turn) {
            const int spelling = static_cast<int>(turn % static_cast<std::size_t>(std::max(1, spellings)));
            body += fmt::format("<text x='{}' y='{}' font-size='{}' font-family='{}' font-weight='{}' "
                                "font-style='{}'>",
                                texts % 100 * 10, 1 + texts / 100 % 999, size, FamilySpelling(face.family, spelling),
                                face.bold ? "bold" : "normal", face.italic ? "italic" : "normal");
            const std::size_t end = std::min(face.characters.size(), start + length);
            for (std::size_t i = start; i < end; ++i) {
                const char32_t c = face.characters[i];
                if (c == U'<')
                    body += "&lt;";
                else if (c == U'&')
                    body += "&amp;";
                else
                    detail::AppendUtf8(body, c);
            }
            body += "</text>";
        }
    return body;
}

/// The first `glyphs` characters of each of the `faces` installed faces
/// with the most characters (InstalledFaces), in texts of 64 characters at
/// `sizes` font sizes (8, 9, ...), all in a group drawn through `uses`
/// references: the same glyphs drawn again and again, in more faces and
/// sizes together than the graphics library keeps glyphs of, so that each
/// is loaded again by the time it is drawn again.
inline std::string GlyphsPastTheCache(int faces, int sizes, std::size_t glyphs, int uses) {
    std::vector<InstalledFace> installed = InstalledFaces();
    std::stable_sort(installed.begin(), installed.end(),
                     [](const auto& a, const auto& b) { return a.characters.size() > b.characters.size(); });
    installed.resize(std::min(installed.size(), static_cast<std::size_t>(std::max(0, faces))));
    std::string body = "<defs><g id='all'>";
    std::size_t texts = 0;
    for (const InstalledFace& face : installed)
        for (int size = 0; size < sizes; ++size)
            for (std::size_t start = 0; start < std::min(glyphs, face.characters.size()); start += 64, ++texts) {
                body += fmt::format("<text x='{}' y='{}' font-size='{}' font-family='{}' font-weight='{}' "
                                    "font-style='{}'>",
                                    texts % 2 * 500, 20 + texts / 2 % 96 * 10, 8 + size, face.family,
                                    face.bold ? "bold" : "normal", face.italic ? "italic" : "normal");
                const std::size_t end = std::min({glyphs, face.characters.size(), start + 64});
                for (std::size_t i = start; i < end; ++i) {
                    const char32_t c = face.characters[i];
                    if (c == U'<')
                        body += "&lt;";
                    else if (c == U'&')
                        body += "&amp;";
                    else
                        detail::AppendUtf8(body, c);
                }
                body += "</text>";
            }
    body += "</g></defs>";
    for (int i = 0; i < uses; ++i) body += "<use href='#all'/>";
    return body;
}

/// `shape` (an element with the id "s") under a grid of `bars` bars across
/// and as many down, each `width` units wide and spread evenly over the
/// drawing, set as two clips, one inside the other (the graphics library
/// keeps their crossings, bars x bars boxes), drawn through `uses`
/// references, at x 0 and 1 by turns: each call reaches other boxes than
/// the one before, so the document's writer writes the clip again for each.
inline std::string UsesUnderAGrid(const std::string& shape, int bars, double width, int uses) {
    std::string across, down;
    for (int i = 0; i < bars; ++i) {
        const double at = i * 1000.0 / bars;
        across += fmt::format("<rect y='{:.3f}' width='1000' height='{}'/>", at, width);
        down += fmt::format("<rect x='{:.3f}' width='{}' height='1000'/>", at, width);
    }
    std::string body = "<defs><clipPath id='across'>" + across + "</clipPath><clipPath id='down'>" + down +
                       "</clipPath>" + shape + "</defs><g clip-path='url(#across)'><g clip-path='url(#down)'>";
    for (int i = 0; i < uses; ++i) body += i % 2 ? "<use href='#s' x='1'/>" : "<use href='#s'/>";
    return body + "</g></g>";
}

/// Root attributes of a drawing of 285 x 400 units of 2.67 pixels (2
/// points on a page) each.
inline constexpr const char* kDotGridCanvas = "viewBox='0 0 285 400' width='760' height='1067'";

/// `count` dots of 0.05 x 0.05 units one unit apart, `perRow` a row (see
/// kDotGridCanvas): no dot touches another on the page.
inline std::string ScatteredDots(int count, int perRow) {
    std::string body;
    for (int i = 0; i < count; ++i)
        body += fmt::format("<rect x='{}' y='{}' width='0.05' height='0.05'/>", i % perRow, i / perRow);
    return body;
}

/// A grid of `columns` lines down and `rows` lines across, 0.05 units wide
/// and one unit apart (see kDotGridCanvas), drawn `uses` times: the pieces
/// of the lines between their crossings come to columns x rows, many times
/// the lines.
inline std::string LineGrid(int columns, int rows, int uses) {
    std::string grid = "<defs><g id='grid'>";
    for (int x = 0; x < columns; ++x) grid += fmt::format("<rect x='{}' width='0.05' height='{}'/>", x, rows);
    for (int y = 0; y < rows; ++y) grid += fmt::format("<rect y='{}' width='{}' height='0.05'/>", y, columns);
    grid += "</g></defs>";
    for (int i = 0; i < uses; ++i) grid += "<use href='#grid'/>";
    return grid;
}

/// `count` linear gradients, each from a colour of its own to white, each
/// filling one dot of 0.05 x 0.05 units one unit apart, 285 a row (see
/// kDotGridCanvas).
inline std::string DistinctGradients(int count) {
    std::string body;
    for (int i = 0; i < count; ++i)
        body += fmt::format("<linearGradient id='g{0}'><stop stop-color='#{1:06x}'/>"
                            "<stop offset='1' stop-color='#fff'/></linearGradient>"
                            "<rect x='{2}' y='{3}' width='0.05' height='0.05' fill='url(#g{0})'/>",
                            i, i * 37 % 0xffffff, i % 285, i / 285 % 400);
    return body;
}

} // namespace testsupport::hostile
