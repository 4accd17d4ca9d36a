/*
 * Turns an SVG file into a flat list of shapes and answers geometric questions about that list.
 * Read loads the XML and lets Walk descend it, handing each level the transform and style gathered
 * so far, so points are stored already transformed and colours in one spelling. The queries then
 * compare those points within a tolerance, by default 0.6 units on each axis. CairoSvg covers the
 * writing side for drawings made through cairo; its file has to be finished before Read opens it.
 */
#pragma once
// Reads back what a drawing wrote as SVG, through the toolkit's SVG device
// context (wxSVGFileDC) or a cairo SVG surface under a graphics context, as
// plain shapes with coordinates in the drawing's own units: stroked
// segments, filled outlines, circles and texts. Used to check the layout
// tables of the diagrams.
#include <gtest/gtest.h>

#include <wx/graphics.h>
#include <wx/xml/xml.h>

#include <cairo-svg.h>
#include <cairo.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace svgtest {

struct Point {
    double x = 0;
    double y = 0;
};

/// One drawn element.
struct Shape {
    std::string kind;   ///< "path", "polygon", "ellipse", "rect", "text", "glyphs"
    std::string fill;   ///< "#rrggbb" or "none"
    std::string stroke; ///< "#rrggbb" or "none"
    double strokeWidth = 1;
    std::vector<std::vector<Point>> subpaths; ///< outline points (curve end points only)
    bool closed = false;
    bool curved = false;                   ///< the outline has curves (a circle drawn by cairo)
    double cx = 0, cy = 0, rx = 0, ry = 0; ///< ellipses
    std::string text;                      ///< texts; glyph runs: their glyph count as text
    Point at;                              ///< text position (wxSVGFileDC: baseline start; cairo: first glyph origin)

    /// Bounding box of the outline points.
    void Box(double& x0, double& y0, double& x1, double& y1) const {
        // Starting from an inverted box lets the first point set all four sides. A shape without
        // points keeps it inverted, with x0 at 1e300 and x1 at -1e300.
        x0 = y0 = 1e300;
        x1 = y1 = -1e300;
        for (const auto& sub : subpaths)
            for (const Point& p : sub) {
                x0 = std::min(x0, p.x), y0 = std::min(y0, p.y);
                x1 = std::max(x1, p.x), y1 = std::max(y1, p.y);
            }
    }
};

// An affine transform with its six numbers in the order of SVG's matrix(): a, b, c, d are the
// linear part, e and f the shift. The default values are the identity.
struct Matrix {
    double a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;
    Point Apply(const Point& p) const { return {a * p.x + c * p.y + e, b * p.x + d * p.y + f}; }
    // Order matters: a shift by 10 in x Then a scale by 2 takes x = 3 to 6 and then to 16, while
    // the reverse order would give 26.
    Matrix Then(const Matrix& inner) const { // this * inner: inner applied first
        return {a * inner.a + c * inner.b, b * inner.a + d * inner.b,     a * inner.c + c * inner.d,
                b * inner.c + d * inner.d, a * inner.e + c * inner.f + e, b * inner.e + d * inner.f + f};
    }
};

/// Every number in a text, whatever separates them ("1,2 -3e1" gives 1, 2,
/// -30); read with '.' whatever the locale.
inline std::vector<double> Numbers(const std::string& text) {
    std::vector<double> out;
    const char* p = text.data();
    const char* end = p + text.size();
    while (p < end) {
        double value = 0;
        // std::from_chars accepts a leading minus but no plus, so a plus is stepped over first.
        const char* start = *p == '+' ? p + 1 : p;
        const auto [next, error] = std::from_chars(start, end, value);
        if (error == std::errc() && next != start) {
            out.push_back(value);
            p = next;
        } else {
            // Nothing numeric starts here, so a separator or letter is skipped by one character
            // and the read is tried again.
            ++p;
        }
    }
    return out;
}

/// One number; 0 when the text holds none.
inline double Number(const std::string& text) {
    const std::vector<double> v = Numbers(text);
    return v.empty() ? 0 : v.front();
}

// Folds a transform list into one matrix. Functions are multiplied from left to right, so the
// rightmost acts on a point first: "translate(10) scale(2)" takes x = 3 to 16. Empty text gives
// the identity.
inline Matrix ParseTransform(const std::string& text) {
    Matrix m;
    size_t pos = 0;
    while (pos < text.size()) {
        const size_t open = text.find('(', pos);
        if (open == std::string::npos) break;
        const size_t close = text.find(')', open);
        std::string name = text.substr(pos, open - pos);
        // From the second function on, the text before the bracket also holds the separator that
        // follows the previous one.
        name.erase(0, name.find_first_not_of(" ,"));
        const std::vector<double> v = Numbers(text.substr(open + 1, close - open - 1));
        Matrix t;
        if (name == "matrix" && v.size() == 6)
            t = {v[0], v[1], v[2], v[3], v[4], v[5]};
        else if (name == "translate" && !v.empty())
            t.e = v[0], t.f = v.size() > 1 ? v[1] : 0;
        else if (name == "scale" && !v.empty())
            t.a = v[0], t.d = v.size() > 1 ? v[1] : v[0];
        // An omitted second number was filled in above: 0 for translate, the x factor for scale.
        m = m.Then(t);
        pos = close + 1;
    }
    return m;
}

/// "#rrggbb" from "#RRGGBB", "rgb(r%,g%,b%)", "rgb(r,g,b)" or a few names; "none" stays.
inline std::string Colour(std::string v) {
    // The trimming matters because Style keeps the space after a colon, as in "fill: none".
    v.erase(0, v.find_first_not_of(' '));
    v.erase(v.find_last_not_of(' ') + 1);
    if (v.empty() || v == "none") return "none";
    // Room for exactly '#', six hex digits and the terminating zero.
    char buf[8];
    if (v[0] == '#' && v.size() == 7) {
        std::string lower = v;
        std::transform(lower.begin(), lower.end(), lower.begin(), [](char ch) { return std::tolower(ch); });
        return lower;
    }
    if (v.rfind("rgb(", 0) == 0) {
        const bool percent = v.find('%') != std::string::npos;
        std::vector<double> n = Numbers(v.substr(4));
        if (n.size() != 3) return v;
        int rgb[3];
        // Percentages are scaled to 0..255 and rounded: "rgb(50%,0%,100%)" gives 127.5, 0 and 255,
        // hence "#8000ff".
        for (int i = 0; i < 3; ++i) rgb[i] = static_cast<int>(std::lround(percent ? n[i] * 255 / 100 : n[i]));
        std::snprintf(buf, sizeof buf, "#%02x%02x%02x", rgb[0], rgb[1], rgb[2]);
        return buf;
    }
    static const std::map<std::string, std::string> names{{"black", "#000000"}, {"white", "#ffffff"}};
    const auto it = names.find(v);
    // An unlisted name comes back unchanged, so it matches only a query that uses the same name.
    return it == names.end() ? v : it->second;
}

/// The properties of a style attribute ("a:b; c:d").
inline std::map<std::string, std::string> Style(const std::string& text) {
    std::map<std::string, std::string> out;
    std::stringstream in(text);
    std::string item;
    while (std::getline(in, item, ';')) {
        const size_t colon = item.find(':');
        // Skips pieces without a colon, such as the blank rest after a final semicolon.
        if (colon == std::string::npos) continue;
        std::string key = item.substr(0, colon);
        key.erase(0, key.find_first_not_of(' '));
        key.erase(key.find_last_not_of(' ') + 1);
        // A property given twice keeps its last value. Values are not trimmed here; Colour and
        // Number cope with surrounding spaces.
        out[key] = item.substr(colon + 1);
    }
    return out;
}

// What an element takes over from the elements around it. Walk copies it for each child, so one
// sibling's settings never reach the next.
struct Inherited {
    Matrix m;
    std::map<std::string, std::string> style;
};

// An absent attribute reads as empty text, which Number turns into 0; that is also SVG's default
// for positions such as x and cx.
inline std::string Attr(const wxXmlNode* node, const char* name) {
    return node->GetAttribute(wxString::FromAscii(name), wxString()).utf8_string();
}

// Fills in the paint of a shape, falling back to SVG's initial values: black fill, no stroke,
// width 1.
inline void ApplyStyle(Shape& s, const std::map<std::string, std::string>& style) {
    const auto get = [&](const char* key, const char* fallback) {
        const auto it = style.find(key);
        return it == style.end() ? std::string(fallback) : it->second;
    };
    s.fill = Colour(get("fill", "#000000"));
    s.stroke = Colour(get("stroke", "none"));
    // A fully transparent stroke or fill counts as absent, so HasSegment and Filled do not find
    // invisible drawing. Partial opacity leaves the colour as it is.
    if (style.count("stroke-opacity") && Number(style.at("stroke-opacity")) == 0) s.stroke = "none";
    if (style.count("fill-opacity") && Number(style.at("fill-opacity")) == 0) s.fill = "none";
    s.strokeWidth = Number(get("stroke-width", "1"));
}

// The letter e is left out because it belongs to a number's exponent: "L 1e-5 2" has to stay one
// command with two numbers.
inline bool IsCommand(char ch) { return std::isalpha(static_cast<unsigned char>(ch)) && ch != 'e' && ch != 'E'; }

/// Absolute M, L, C and Z commands (what both writers produce).
inline void ParsePath(Shape& s, const std::string& d, const Matrix& m) {
    std::vector<Point> current;
    const auto finish = [&] {
        // A lone point draws no segment, so a move with nothing after it leaves no subpath.
        if (current.size() > 1) s.subpaths.push_back(current);
        current.clear();
    };
    size_t pos = 0;
    while (pos < d.size()) {
        if (!IsCommand(d[pos])) {
            ++pos;
            continue;
        }
        const char command = d[pos];
        // The arguments run up to the next command letter, so one letter may carry several points:
        // "L 1 2 3 4" adds two.
        size_t end = pos + 1;
        while (end < d.size() && !IsCommand(d[end])) ++end;
        const std::vector<double> v = Numbers(d.substr(pos + 1, end - pos - 1));
        pos = end;
        if (command == 'M') finish();
        if (command == 'M' || command == 'L') {
            for (size_t i = 0; i + 1 < v.size(); i += 2) current.push_back(m.Apply({v[i], v[i + 1]}));
        } else if (command == 'C') {
            // Each curve has six numbers, two control points and then the end point; only the last
            // pair is kept.
            for (size_t i = 0; i + 5 < v.size(); i += 6) current.push_back(m.Apply({v[i + 4], v[i + 5]}));
            s.curved = true;
        } else if (command == 'Z' || command == 'z') {
            s.closed = true;
            // Repeating the first point turns the closing edge into an ordinary pair of
            // neighbours, which HasSegment can find.
            if (!current.empty()) current.push_back(current.front());
            finish();
        }
    }
    finish();
}

// Appends the shapes below a node in document order, recursing through groups. The node's own
// attributes are not read here; the caller passes their effect in through outer.
inline void Walk(const wxXmlNode* node, const Inherited& outer, std::vector<Shape>& out) {
    for (const wxXmlNode* child = node->GetChildren(); child; child = child->GetNext()) {
        if (child->GetType() != wxXML_ELEMENT_NODE) continue;
        const std::string name = child->GetName().utf8_string();
        // These hold definitions or descriptions, not drawing. Glyph outlines kept in defs would
        // otherwise turn up as shapes.
        if (name == "defs" || name == "symbol" || name == "title" || name == "desc") continue;
        Inherited here = outer;
        const std::string transform = Attr(child, "transform");
        // The child's own transform acts first, then those of the groups around it.
        if (!transform.empty()) here.m = outer.m.Then(ParseTransform(transform));
        for (const auto& [k, v] : Style(Attr(child, "style"))) here.style[k] = v;
        for (const char* key : {"fill", "stroke", "stroke-width"})
            if (child->HasAttribute(key)) here.style[key] = Attr(child, key);
        if (name == "g" || name == "svg") {
            // A run of glyphs from cairo is one text.
            bool glyphs = false;
            for (const wxXmlNode* u = child->GetChildren(); u; u = u->GetNext())
                if (u->GetType() == wxXML_ELEMENT_NODE && u->GetName() == "use") glyphs = true;
            if (glyphs) {
                // The whole group becomes one shape, and children other than use elements are
                // passed over.
                Shape s;
                s.kind = "glyphs";
                ApplyStyle(s, here.style);
                int count = 0;
                for (const wxXmlNode* u = child->GetChildren(); u; u = u->GetNext()) {
                    if (u->GetType() != wxXML_ELEMENT_NODE || u->GetName() != "use") continue;
                    Matrix um = here.m;
                    if (!Attr(u, "transform").empty()) um = um.Then(ParseTransform(Attr(u, "transform")));
                    const Point p = um.Apply({Number(Attr(u, "x")), Number(Attr(u, "y"))});
                    // The first glyph's origin gives the position of the run; later ones only
                    // raise the count.
                    if (count++ == 0) s.at = p;
                }
                s.text = std::to_string(count);
                out.push_back(s);
                continue;
            }
            Walk(child, here, out);
            continue;
        }
        Shape s;
        s.kind = name;
        ApplyStyle(s, here.style);
        if (name == "path") {
            ParsePath(s, Attr(child, "d"), here.m);
        } else if (name == "polygon" || name == "polyline") {
            const std::vector<double> v = Numbers(Attr(child, "points"));
            std::vector<Point> pts;
            for (size_t i = 0; i + 1 < v.size(); i += 2) pts.push_back(here.m.Apply({v[i], v[i + 1]}));
            // The first point is repeated so that a polygon's last side is a segment too; a
            // polyline stays open.
            if (name == "polygon" && !pts.empty()) pts.push_back(pts.front());
            s.closed = name == "polygon";
            s.subpaths.push_back(pts);
        } else if (name == "ellipse" || name == "circle") {
            const Point c = here.m.Apply({Number(Attr(child, "cx")), Number(Attr(child, "cy"))});
            s.cx = c.x, s.cy = c.y;
            s.rx = name == "circle" ? Number(Attr(child, "r")) : Number(Attr(child, "rx"));
            s.ry = name == "circle" ? s.rx : Number(Attr(child, "ry"));
        } else if (name == "rect") {
            const double x = Number(Attr(child, "x")), y = Number(Attr(child, "y"));
            const double w = Number(Attr(child, "width")), h = Number(Attr(child, "height"));
            // Corners are transformed one by one, so a rotated or skewed rectangle keeps its true
            // outline. The fifth point repeats the first to give the fourth side.
            s.subpaths.push_back({here.m.Apply({x, y}), here.m.Apply({x + w, y}), here.m.Apply({x + w, y + h}),
                                  here.m.Apply({x, y + h}), here.m.Apply({x, y})});
            s.closed = true;
        } else if (name == "text") {
            s.at = here.m.Apply({Number(Attr(child, "x")), Number(Attr(child, "y"))});
            // Collects both direct text and the content of child elements such as tspan, then
            // trims the spaces and line breaks around the result.
            for (const wxXmlNode* t = child->GetChildren(); t; t = t->GetNext())
                s.text += t->GetType() == wxXML_ELEMENT_NODE ? t->GetNodeContent().utf8_string()
                                                             : t->GetContent().utf8_string();
            s.text.erase(0, s.text.find_first_not_of(" \n"));
            s.text.erase(s.text.find_last_not_of(" \n") + 1);
        } else {
            // Other elements are dropped together with everything inside them.
            continue;
        }
        out.push_back(s);
    }
}

/// Every shape of an SVG file in document order. For looking at the
/// drawings: AQUA_SVG_TEST_KEEP=<folder> keeps a copy of each file read.
inline std::vector<Shape> Read(const std::string& file) {
    if (const char* keep = std::getenv("AQUA_SVG_TEST_KEEP")) {
        // The running number keeps files apart when one test reads several.
        static int serial = 0;
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        const std::string name = std::string(info ? info->name() : "svg") + "-" + std::to_string(++serial) + ".svg";
        // Copied before parsing, so a file that fails to load is kept as well.
        std::filesystem::copy_file(file, std::filesystem::path(keep) / name,
                                   std::filesystem::copy_options::overwrite_existing);
    }
    wxXmlDocument doc;
    std::vector<Shape> out;
    if (!doc.Load(wxString::FromUTF8(file))) {
        // Marks the test as failed but lets it go on, with an empty list of shapes.
        ADD_FAILURE() << "not an SVG document: " << file;
        return out;
    }
    Walk(doc.GetRoot(), Inherited{}, out);
    return out;
}

// ---- Queries -------------------------------------------------------------------------

inline bool Near(double a, double b, double tolerance) { return std::abs(a - b) <= tolerance; }
// The tolerance applies to each axis separately: at 0.6, (10, 10) and (10.5, 10.5) are near
// although about 0.7 apart.
inline bool Near(const Point& a, const Point& b, double tolerance) {
    return Near(a.x, b.x, tolerance) && Near(a.y, b.y, tolerance);
}

/// Whether a stroked outline of that stroke colour ("" any) holds the segment
/// from a to b (either direction) between two consecutive points.
inline bool HasSegment(const std::vector<Shape>& shapes, const Point& a, const Point& b, const std::string& stroke = "",
                       double tolerance = 0.6) {
    for (const Shape& s : shapes) {
        if (s.stroke == "none" || (!stroke.empty() && s.stroke != stroke)) continue;
        for (const auto& sub : s.subpaths)
            for (size_t i = 1; i < sub.size(); ++i)
                if ((Near(sub[i - 1], a, tolerance) && Near(sub[i], b, tolerance)) ||
                    (Near(sub[i - 1], b, tolerance) && Near(sub[i], a, tolerance)))
                    return true;
    }
    return false;
}

/// The filled outlines of a fill colour.
inline std::vector<const Shape*> Filled(const std::vector<Shape>& shapes, const std::string& fill) {
    std::vector<const Shape*> out;
    for (const Shape& s : shapes)
        if (s.fill == fill && !s.subpaths.empty() &&
            (s.closed || Near(s.subpaths.front().front(), s.subpaths.back().back(), 1e-6)))
            out.push_back(&s);
    return out;
}

/// Whether an outline's distinct corners are exactly these points (any order).
inline bool HasCorners(const Shape& s, std::vector<Point> corners, double tolerance = 0.6) {
    std::vector<Point> own;
    for (const auto& sub : s.subpaths)
        for (const Point& p : sub)
            if (std::none_of(own.begin(), own.end(), [&](const Point& q) { return Near(p, q, tolerance); }))
                own.push_back(p);
    if (own.size() != corners.size()) return false;
    for (const Point& c : corners)
        if (std::none_of(own.begin(), own.end(), [&](const Point& q) { return Near(c, q, tolerance); })) return false;
    return true;
}

inline bool HasFilledOutline(const std::vector<Shape>& shapes, const std::string& fill,
                             const std::vector<Point>& corners, double tolerance = 0.6) {
    for (const Shape* s : Filled(shapes, fill))
        if (HasCorners(*s, corners, tolerance)) return true;
    return false;
}

/// Circles as (centre, radius): ellipses of wxSVGFileDC and curved outlines of cairo.
struct Circle {
    Point centre;
    double r;
    std::string fill;
};
// For a curved path the bounding box gives the circle: end points (15,10), (10,15), (5,10) and
// (10,5) span 5 to 15 both ways, so the centre is (10,10) and the radius 5. Any path with a curve
// is taken this way, round or not.
inline std::vector<Circle> Circles(const std::vector<Shape>& shapes) {
    std::vector<Circle> out;
    for (const Shape& s : shapes) {
        if (s.kind == "ellipse" || s.kind == "circle") {
            out.push_back({{s.cx, s.cy}, s.rx, s.fill});
        } else if (s.curved) {
            double x0, y0, x1, y1;
            s.Box(x0, y0, x1, y1);
            out.push_back({{(x0 + x1) / 2, (y0 + y1) / 2}, (x1 - x0) / 2, s.fill});
        }
    }
    return out;
}

inline bool HasCircle(const std::vector<Shape>& shapes, const Point& centre, double r, double tolerance = 0.6) {
    for (const Circle& c : Circles(shapes))
        if (Near(c.centre, centre, tolerance) && Near(c.r, r, tolerance)) return true;
    return false;
}

// Needs the exact trimmed text and returns the first match, or null. Glyph runs are not searched,
// since their text is only a count. The pointer refers into the vector passed in.
inline const Shape* FindText(const std::vector<Shape>& shapes, const std::string& text) {
    for (const Shape& s : shapes)
        if (s.kind == "text" && s.text == text) return &s;
    return nullptr;
}

/// A cairo SVG surface of the given size written to a file when finished.
class CairoSvg {
public:
    CairoSvg(const std::string& file, double width, double height)
        : m_surface(cairo_svg_surface_create(file.c_str(), width, height)), m_cr(cairo_create(m_surface)) {}
    ~CairoSvg() { Finish(); }
    // A copy would release the same surface and context a second time.
    CairoSvg(const CairoSvg&) = delete;
    CairoSvg& operator=(const CairoSvg&) = delete;
    /// A graphics context over the surface; the caller (or a wxGCDC) owns it.
    wxGraphicsContext* Context() {
        // The toolkit may or may not take a reference of its own; one extra
        // here keeps the count checkable in Finish.
        cairo_reference(m_cr);
        return wxGraphicsRenderer::GetCairoRenderer()->CreateContextFromNativeContext(m_cr);
    }
    /// Writes the file once every context over it is gone.
    void Finish() {
        if (!m_cr) return;
        // cairo_create gave one reference and each Context call added another; whatever count
        // remains is released here, so no context may still be in use.
        unsigned count = cairo_get_reference_count(m_cr);
        while (count-- > 0) cairo_destroy(m_cr);
        // Makes a second call return at once, so the destructor does nothing after an explicit
        // Finish.
        m_cr = nullptr;
        // cairo completes the file at this point, so reading it has to wait until after Finish.
        cairo_surface_finish(m_surface);
        cairo_surface_destroy(m_surface);
    }

private:
    // Declared before m_cr because members are initialised in this order and cairo_create needs
    // the surface.
    cairo_surface_t* m_surface;
    cairo_t* m_cr;
};

} // namespace svgtest
