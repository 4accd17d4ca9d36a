#pragma once
// Drawings whose work grows far beyond their size, made the way a hostile
// sender would make them: each costs the report's converter or the views
// minutes or gigabytes unless every loop that grows with the drawing is
// charged to the drawing's one budget of work. Shared by the tests of the
// converter and of the views; each function gives the content of the root
// "svg" element of a drawing of 1000 x 1000 units.
#include <fmt/format.h>

#include <cmath>
#include <cstddef>
#include <random>
#include <string>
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
    std::string body = "<defs><switch id='s'><g systemLanguage='" + list + "'><rect width='5' height='5'/></g>"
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

} // namespace testsupport::hostile
