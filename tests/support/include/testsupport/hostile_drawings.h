#pragma once
// Drawings whose work grows far beyond their size, made the way a hostile
// sender would make them: each costs the report's converter or the views
// minutes or gigabytes unless every loop that grows with the drawing is
// charged to the drawing's one budget of work. Shared by the tests of the
// converter and of the views; each function gives the content of the root
// "svg" element of a drawing of 1000 x 1000 units.
#include <fmt/format.h>

#include <random>
#include <string>
#include <vector>

namespace testsupport::hostile {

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

} // namespace testsupport::hostile
