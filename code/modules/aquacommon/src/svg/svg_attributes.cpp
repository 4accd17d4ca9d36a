// Attribute values of SVG drawings (lengths, transforms, colours, references)
// and the paint model: how an element's paint and font are resolved and set
// on the report.
#include <aquacommon/report/delvaris_report.h>
#include <aquacommon/svg/svg_to_pdf_converter.h>

#include "svg_numbers.h"
#include "svg_outline.h"
#include "svg_style_text.h"

#include <wx/xml/xml.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

using namespace aquacommon::svg;

namespace {

constexpr double kPi = 3.14159265358979323846;

/// The colour keywords of SVG, sorted by name.
struct NamedColour {
    const char* name;
    unsigned char r, g, b;
};
constexpr std::array<NamedColour, 147> kColourNames{{
    {"aliceblue", 240, 248, 255},
    {"antiquewhite", 250, 235, 215},
    {"aqua", 0, 255, 255},
    {"aquamarine", 127, 255, 212},
    {"azure", 240, 255, 255},
    {"beige", 245, 245, 220},
    {"bisque", 255, 228, 196},
    {"black", 0, 0, 0},
    {"blanchedalmond", 255, 235, 205},
    {"blue", 0, 0, 255},
    {"blueviolet", 138, 43, 226},
    {"brown", 165, 42, 42},
    {"burlywood", 222, 184, 135},
    {"cadetblue", 95, 158, 160},
    {"chartreuse", 127, 255, 0},
    {"chocolate", 210, 105, 30},
    {"coral", 255, 127, 80},
    {"cornflowerblue", 100, 149, 237},
    {"cornsilk", 255, 248, 220},
    {"crimson", 220, 20, 60},
    {"cyan", 0, 255, 255},
    {"darkblue", 0, 0, 139},
    {"darkcyan", 0, 139, 139},
    {"darkgoldenrod", 184, 134, 11},
    {"darkgray", 169, 169, 169},
    {"darkgreen", 0, 100, 0},
    {"darkgrey", 169, 169, 169},
    {"darkkhaki", 189, 183, 107},
    {"darkmagenta", 139, 0, 139},
    {"darkolivegreen", 85, 107, 47},
    {"darkorange", 255, 140, 0},
    {"darkorchid", 153, 50, 204},
    {"darkred", 139, 0, 0},
    {"darksalmon", 233, 150, 122},
    {"darkseagreen", 143, 188, 143},
    {"darkslateblue", 72, 61, 139},
    {"darkslategray", 47, 79, 79},
    {"darkslategrey", 47, 79, 79},
    {"darkturquoise", 0, 206, 209},
    {"darkviolet", 148, 0, 211},
    {"deeppink", 255, 20, 147},
    {"deepskyblue", 0, 191, 255},
    {"dimgray", 105, 105, 105},
    {"dimgrey", 105, 105, 105},
    {"dodgerblue", 30, 144, 255},
    {"firebrick", 178, 34, 34},
    {"floralwhite", 255, 250, 240},
    {"forestgreen", 34, 139, 34},
    {"fuchsia", 255, 0, 255},
    {"gainsboro", 220, 220, 220},
    {"ghostwhite", 248, 248, 255},
    {"gold", 255, 215, 0},
    {"goldenrod", 218, 165, 32},
    {"gray", 128, 128, 128},
    {"green", 0, 128, 0},
    {"greenyellow", 173, 255, 47},
    {"grey", 128, 128, 128},
    {"honeydew", 240, 255, 240},
    {"hotpink", 255, 105, 180},
    {"indianred", 205, 92, 92},
    {"indigo", 75, 0, 130},
    {"ivory", 255, 255, 240},
    {"khaki", 240, 230, 140},
    {"lavender", 230, 230, 250},
    {"lavenderblush", 255, 240, 245},
    {"lawngreen", 124, 252, 0},
    {"lemonchiffon", 255, 250, 205},
    {"lightblue", 173, 216, 230},
    {"lightcoral", 240, 128, 128},
    {"lightcyan", 224, 255, 255},
    {"lightgoldenrodyellow", 250, 250, 210},
    {"lightgray", 211, 211, 211},
    {"lightgreen", 144, 238, 144},
    {"lightgrey", 211, 211, 211},
    {"lightpink", 255, 182, 193},
    {"lightsalmon", 255, 160, 122},
    {"lightseagreen", 32, 178, 170},
    {"lightskyblue", 135, 206, 250},
    {"lightslategray", 119, 136, 153},
    {"lightslategrey", 119, 136, 153},
    {"lightsteelblue", 176, 196, 222},
    {"lightyellow", 255, 255, 224},
    {"lime", 0, 255, 0},
    {"limegreen", 50, 205, 50},
    {"linen", 250, 240, 230},
    {"magenta", 255, 0, 255},
    {"maroon", 128, 0, 0},
    {"mediumaquamarine", 102, 205, 170},
    {"mediumblue", 0, 0, 205},
    {"mediumorchid", 186, 85, 211},
    {"mediumpurple", 147, 112, 219},
    {"mediumseagreen", 60, 179, 113},
    {"mediumslateblue", 123, 104, 238},
    {"mediumspringgreen", 0, 250, 154},
    {"mediumturquoise", 72, 209, 204},
    {"mediumvioletred", 199, 21, 133},
    {"midnightblue", 25, 25, 112},
    {"mintcream", 245, 255, 250},
    {"mistyrose", 255, 228, 225},
    {"moccasin", 255, 228, 181},
    {"navajowhite", 255, 222, 173},
    {"navy", 0, 0, 128},
    {"oldlace", 253, 245, 230},
    {"olive", 128, 128, 0},
    {"olivedrab", 107, 142, 35},
    {"orange", 255, 165, 0},
    {"orangered", 255, 69, 0},
    {"orchid", 218, 112, 214},
    {"palegoldenrod", 238, 232, 170},
    {"palegreen", 152, 251, 152},
    {"paleturquoise", 175, 238, 238},
    {"palevioletred", 219, 112, 147},
    {"papayawhip", 255, 239, 213},
    {"peachpuff", 255, 218, 185},
    {"peru", 205, 133, 63},
    {"pink", 255, 192, 203},
    {"plum", 221, 160, 221},
    {"powderblue", 176, 224, 230},
    {"purple", 128, 0, 128},
    {"red", 255, 0, 0},
    {"rosybrown", 188, 143, 143},
    {"royalblue", 65, 105, 225},
    {"saddlebrown", 139, 69, 19},
    {"salmon", 250, 128, 114},
    {"sandybrown", 244, 164, 96},
    {"seagreen", 46, 139, 87},
    {"seashell", 255, 245, 238},
    {"sienna", 160, 82, 45},
    {"silver", 192, 192, 192},
    {"skyblue", 135, 206, 235},
    {"slateblue", 106, 90, 205},
    {"slategray", 112, 128, 144},
    {"slategrey", 112, 128, 144},
    {"snow", 255, 250, 250},
    {"springgreen", 0, 255, 127},
    {"steelblue", 70, 130, 180},
    {"tan", 210, 180, 140},
    {"teal", 0, 128, 128},
    {"thistle", 216, 191, 216},
    {"tomato", 255, 99, 71},
    {"turquoise", 64, 224, 208},
    {"violet", 238, 130, 238},
    {"wheat", 245, 222, 179},
    {"white", 255, 255, 255},
    {"whitesmoke", 245, 245, 245},
    {"yellow", 255, 255, 0},
    {"yellowgreen", 154, 205, 50},
}};

int HexDigit(wchar_t c) {
    if (c >= L'0' && c <= L'9') return c - L'0';
    if (c >= L'a' && c <= L'f') return c - L'a' + 10;
    if (c >= L'A' && c <= L'F') return c - L'A' + 10;
    return -1;
}

/// One component of rgb(): an integer or a percentage, clamped to 0..255.
bool RgbComponent(const wxString& piece, unsigned char& out) {
    wxString text = Trimmed(piece);
    const bool percent = text.EndsWith(wxS("%"));
    if (percent) text.RemoveLast();
    double value = 0;
    if (!WholeNumber(text, value)) return false;
    if (percent) value = value * 255 / 100;
    out = static_cast<unsigned char>(std::lround(std::clamp(value, 0.0, 255.0)));
    return true;
}

/// A colour text as SVG writes it; false when it is none.
bool ReadColour(const wxString& input, PdfColour& colour) {
    const wxString text = Trimmed(input);
    const wchar_t* s = text.wc_str();
    const std::size_t n = text.length();
    if (n > 0 && s[0] == L'#') {
        int digits[6];
        if (n != 4 && n != 7) return false;
        for (std::size_t i = 1; i < n; ++i)
            if ((digits[i - 1] = HexDigit(s[i])) < 0) return false;
        if (n == 4) // "#f00": each digit doubled
            colour = PdfColour(static_cast<unsigned char>(digits[0] * 17), static_cast<unsigned char>(digits[1] * 17),
                               static_cast<unsigned char>(digits[2] * 17));
        else
            colour = PdfColour(static_cast<unsigned char>(digits[0] * 16 + digits[1]),
                               static_cast<unsigned char>(digits[2] * 16 + digits[3]),
                               static_cast<unsigned char>(digits[4] * 16 + digits[5]));
        return true;
    }
    if (text.Lower().StartsWith(wxS("rgb(")) && text.EndsWith(wxS(")"))) {
        const wxString inner = text.Mid(4, n - 5);
        const wxArrayString pieces = wxSplit(inner, wxS(','), 0);
        unsigned char rgb[3];
        if (pieces.size() != 3) return false;
        for (int i = 0; i < 3; ++i)
            if (!RgbComponent(pieces[i], rgb[i])) return false;
        colour = PdfColour(rgb[0], rgb[1], rgb[2]);
        return true;
    }
    if (n == 0 || n > 32) return false;
    char name[33];
    for (std::size_t i = 0; i < n; ++i) {
        const wchar_t c = s[i];
        if (c >= 0x80) return false;
        name[i] = static_cast<char>(c >= L'A' && c <= L'Z' ? c - L'A' + L'a' : c);
    }
    name[n] = '\0';
    const auto it =
        std::lower_bound(kColourNames.begin(), kColourNames.end(), name,
                         [](const NamedColour& c, const char* key) { return std::strcmp(c.name, key) < 0; });
    if (it == kColourNames.end() || std::strcmp(it->name, name) != 0) return false;
    colour = PdfColour(it->r, it->g, it->b);
    return true;
}

/// The initial paint of SVG: a black fill (no fill text), no stroke, width 1.
SvgStyle InitialStyle() {
    SvgStyle style;
    style.strokeWidth = 1.0;
    return style;
}

void CopyField(SvgStyle& to, const SvgStyle& from, unsigned field) {
    switch (field) {
    case kFill: to.fill = from.fill; break;
    case kStroke: to.stroke = from.stroke; break;
    case kStrokeWidth: to.strokeWidth = from.strokeWidth; break;
    case kFillRule: to.fillRule = from.fillRule; break;
    case kFillOpacity: to.fillOpacity = from.fillOpacity; break;
    case kStrokeOpacity: to.strokeOpacity = from.strokeOpacity; break;
    case kDashArray: to.strokeDashArray = from.strokeDashArray; break;
    default: break;
    }
}

unsigned FieldOfName(const wxString& name) {
    SvgStyle probe;
    // Every paint property reads "1"; the field it sets names it.
    return ApplyPaintDeclaration(probe, name, wxS("1"));
}

/// Reads a function list such as "translate(10 20) rotate(45)"; false when
/// the text is not one.
bool ReadTransformList(const wxString& text, SvgMatrix& result) {
    const wchar_t* s = text.wc_str();
    const std::size_t n = text.length();
    std::size_t pos = 0;
    SvgMatrix total;
    auto skip = [&] {
        while (pos < n && (IsBlank(s[pos]) || s[pos] == L',')) ++pos;
    };
    skip();
    if (pos >= n) return false;
    while (pos < n) {
        std::size_t nameEnd = pos;
        while (nameEnd < n &&
               ((s[nameEnd] >= L'a' && s[nameEnd] <= L'z') || (s[nameEnd] >= L'A' && s[nameEnd] <= L'Z')))
            ++nameEnd;
        const wxString name(s + pos, nameEnd - pos);
        pos = nameEnd;
        while (pos < n && IsBlank(s[pos])) ++pos;
        if (pos >= n || s[pos] != L'(') return false;
        ++pos;
        std::vector<double> numbers;
        while (true) {
            while (pos < n && (IsBlank(s[pos]) || s[pos] == L',')) ++pos;
            if (pos < n && s[pos] == L')') {
                ++pos;
                break;
            }
            const std::size_t end = ScanNumber(s, n, pos);
            double v = 0;
            std::size_t used = 0;
            if (end == pos || !ConvertNumber(s, pos, end, v, &used) || used != end - pos) return false;
            numbers.push_back(v);
            pos = end;
        }
        SvgMatrix m;
        const std::size_t count = numbers.size();
        if (name == wxS("matrix") && count == 6) {
            m = SvgMatrix{numbers[0], numbers[1], numbers[2], numbers[3], numbers[4], numbers[5]};
        } else if (name == wxS("translate") && (count == 1 || count == 2)) {
            m.e = numbers[0];
            m.f = count == 2 ? numbers[1] : 0;
        } else if (name == wxS("scale") && (count == 1 || count == 2)) {
            m.a = numbers[0];
            m.d = count == 2 ? numbers[1] : numbers[0];
        } else if (name == wxS("rotate") && (count == 1 || count == 3)) {
            const double a = numbers[0] * kPi / 180;
            // Quarter turns come out exact.
            auto exact = [](double v) { return std::fabs(v) < 1e-15 ? 0.0 : v; };
            const double cosA = exact(std::cos(a)), sinA = exact(std::sin(a));
            SvgMatrix r{cosA, sinA, -sinA, cosA, 0, 0};
            if (count == 3) {
                const SvgMatrix to{1, 0, 0, 1, numbers[1], numbers[2]};
                const SvgMatrix back{1, 0, 0, 1, -numbers[1], -numbers[2]};
                r = Multiply(Multiply(to, r), back);
            }
            m = r;
        } else if (name == wxS("skewX") && count == 1) {
            m.c = std::tan(numbers[0] * kPi / 180);
        } else if (name == wxS("skewY") && count == 1) {
            m.b = std::tan(numbers[0] * kPi / 180);
        } else {
            return false;
        }
        total = Multiply(total, m);
        skip();
    }
    result = total;
    return true;
}

bool IsWhiteSpaceChar(wchar_t c) { return IsBlank(c) || c == L'\f'; }

/// The first family of a font-family list, without quotes; generic names
/// stay as they are (the font configuration knows them).
wxString FamilyList(const wxString& value) {
    wxString out;
    for (const wxString& piece : wxSplit(value, wxS(','), 0)) {
        wxString family = Trimmed(piece);
        if (family.length() >= 2 && (family[0] == '\'' || family[0] == '"') && family.Last() == family[0])
            family = family.Mid(1, family.length() - 2);
        if (family.empty()) continue;
        if (!out.empty()) out += wxS(",");
        out += family;
    }
    return out;
}

} // namespace

// ---- Attribute values --------------------------------------------------------

double SvgToPdfConverter::ParseLength(const wxXmlNode* node, const wxString& name, double defaultValue) const {
    if (!node) return defaultValue;
    wxString text;
    if (!node->GetAttribute(name, &text) || text.empty()) return defaultValue;
    double value = 0;
    return ReadLength(text, value) ? value : defaultValue;
}

SvgMatrix SvgToPdfConverter::ParseTransform(const wxString& text) const {
    SvgMatrix m;
    if (!ReadTransformList(text, m)) return SvgMatrix();
    return m;
}

wxColour SvgToPdfConverter::ParseColour(const wxString& text) const {
    PdfColour colour; // black when the text is no colour
    ReadColour(text, colour);
    return colour.ToWx();
}

wxString SvgToPdfConverter::ExtractUrlId(const wxString& text) const {
    const wxString trimmed = Trimmed(text);
    if (trimmed.StartsWith(wxS("url(#")) && trimmed.EndsWith(wxS(")")))
        return Trimmed(trimmed.Mid(5, trimmed.length() - 6));
    return text;
}

// ---- Class rules ---------------------------------------------------------------

namespace {

/// The properties the converter reads from class rules (see ResolveStyle,
/// ResolveTextStyle and the callers of OwnProperty); declarations of any
/// other are not kept, so what an element costs doesn't grow with them.
bool ReadFromClasses(const wxString& name) {
    static const wxString names[] = {
        wxS("fill"),           wxS("stroke"),           wxS("stroke-width"), wxS("fill-rule"),      wxS("fill-opacity"),
        wxS("stroke-opacity"), wxS("stroke-dasharray"), wxS("font-family"),  wxS("font-weight"),    wxS("font-style"),
        wxS("text-anchor"),    wxS("text-decoration"),  wxS("font-size"),    wxS("letter-spacing"), wxS("word-spacing"),
        wxS("display"),        wxS("clip-rule"),
    };
    return std::find(std::begin(names), std::end(names), name) != std::end(names);
}

/// The text without its comments, in one pass.
wxString WithoutComments(const wxString& css) {
    wxString text;
    text.reserve(css.length());
    std::size_t pos = 0;
    while (pos < css.length()) {
        const std::size_t open = css.find(wxS("/*"), pos);
        if (open == wxString::npos) {
            text.append(css, pos, wxString::npos);
            break;
        }
        text.append(css, pos, open - pos);
        const std::size_t close = css.find(wxS("*/"), open + 2);
        if (close == wxString::npos) break;
        pos = close + 2;
    }
    return text;
}

} // namespace

void SvgToPdfConverter::ParseStyleElement(const wxXmlNode* node) {
    if (!node) return;
    wxString sheet;
    for (const wxXmlNode* child = node->GetChildren(); child; child = child->GetNext())
        if (child->GetType() == wxXML_TEXT_NODE || child->GetType() == wxXML_CDATA_SECTION_NODE)
            sheet += child->GetContent();
    // Comments go first: a brace inside one must not end a rule.
    const wxString css = WithoutComments(sheet);
    std::size_t pos = 0;
    while (pos < css.length()) {
        const std::size_t open = css.find(L'{', pos);
        if (open == wxString::npos) break;
        const std::size_t close = css.find(L'}', open);
        if (close == wxString::npos) break;
        const wxString selectors = css.Mid(pos, open - pos);
        const wxString body = css.Mid(open + 1, close - open - 1);
        pos = close + 1;
        std::vector<std::vector<ClassDeclaration>*> classes;
        for (const wxString& piece : wxSplit(selectors, wxS(','), 0)) {
            const wxString selector = Trimmed(piece);
            if (selector.length() < 2 || selector[0] != '.') continue;
            const wxString name = selector.Mid(1);
            bool simple = true; // a plain class name, nothing combined with it
            for (wxChar c : name) simple = simple && (wxIsalnum(c) || c == '-' || c == '_');
            if (simple) classes.push_back(&m_classStyles[name]);
        }
        if (classes.empty()) continue;
        // Each class keeps the last declaration of each property, so an
        // element's classes cost what their properties are, however many
        // rules the sheet repeats.
        ForEachDeclaration(body, [&](const wxString& property, const wxString& value) {
            if (!ReadFromClasses(property)) return;
            const std::size_t order = m_classDeclarationCount++;
            for (std::vector<ClassDeclaration>* declarations : classes) {
                auto it = std::find_if(declarations->begin(), declarations->end(),
                                       [&](const ClassDeclaration& d) { return d.property == property; });
                if (it == declarations->end())
                    declarations->push_back(ClassDeclaration{order, property, value});
                else
                    *it = ClassDeclaration{order, property, value};
            }
        });
    }
}

template <class Fn>
void SvgToPdfConverter::ForEachClassDeclaration(const wxXmlNode* node, Fn&& fn) const {
    if (m_classStyles.empty()) return;
    wxString classes;
    if (!node->GetAttribute(wxS("class"), &classes) || classes.empty()) return;
    std::vector<const std::vector<ClassDeclaration>*> found;
    const wchar_t* s = classes.wc_str();
    const std::size_t n = classes.length();
    std::size_t pos = 0;
    while (pos < n) {
        while (pos < n && IsWhiteSpaceChar(s[pos])) ++pos;
        std::size_t end = pos;
        while (end < n && !IsWhiteSpaceChar(s[end])) ++end;
        if (end > pos) {
            const auto it = m_classStyles.find(wxString(s + pos, end - pos));
            if (it != m_classStyles.end() && std::find(found.begin(), found.end(), &it->second) == found.end())
                found.push_back(&it->second);
        }
        pos = end;
    }
    std::vector<const ClassDeclaration*> declarations;
    for (const auto* list : found)
        for (const ClassDeclaration& declaration : *list) declarations.push_back(&declaration);
    // Later rules of the style sheet win, whatever the order of the class names.
    std::sort(declarations.begin(), declarations.end(),
              [](const ClassDeclaration* a, const ClassDeclaration* b) { return a->order < b->order; });
    for (const ClassDeclaration* declaration : declarations) fn(declaration->property, declaration->value);
}

wxString SvgToPdfConverter::OwnProperty(const wxXmlNode* node, const wxString& name) const {
    wxString result;
    auto take = [&](const wxString& declared, const wxString& value) {
        if (declared == name) result = value;
    };
    wxString value;
    if (node->GetAttribute(name, &value)) result = Trimmed(value);
    ForEachClassDeclaration(node, take);
    if (node->GetAttribute(wxS("style"), &value) && !value.empty()) ForEachDeclaration(value, take);
    return result;
}

bool SvgToPdfConverter::IsDisplayed(const wxXmlNode* node) const {
    return OwnProperty(node, wxS("display")) != wxS("none");
}

// ---- Paint and font resolution ---------------------------------------------------

SvgStyle SvgToPdfConverter::ResolveStyle(const wxXmlNode* node, const SvgStyle* parent) const {
    const SvgStyle base = parent ? *parent : InitialStyle();
    SvgStyle style = base;
    if (!node) return style;
    auto apply = [&](const wxString& name, const wxString& value) {
        if (value == wxS("inherit"))
            CopyField(style, base, FieldOfName(name));
        else
            ApplyPaintDeclaration(style, name, value);
    };
    // Presentation attributes, then class rules, then the style attribute.
    wxString styleText;
    for (const wxXmlAttribute* a = node->GetAttributes(); a; a = a->GetNext()) {
        const wxString& name = a->GetName();
        if (name == wxS("style")) {
            styleText = a->GetValue();
            continue;
        }
        if (a->GetValue().empty() || name.length() < 4 || (name[0] != 'f' && name[0] != 's')) continue;
        apply(name, Trimmed(a->GetValue()));
    }
    ForEachClassDeclaration(node, apply);
    if (!styleText.empty()) ForEachDeclaration(styleText, apply);
    return style;
}

SvgTextStyle SvgToPdfConverter::ResolveTextStyle(const wxXmlNode* node, const SvgTextStyle* parent) const {
    const SvgTextStyle base = parent ? *parent : SvgTextStyle();
    SvgTextStyle font = base;
    if (!node) return font;
    auto apply = [&](const wxString& name, const wxString& value) {
        if (value.empty()) return;
        const bool inherit = value == wxS("inherit");
        double number = 0;
        if (name == wxS("font-family")) {
            font.fontFamily = inherit ? base.fontFamily : value;
        } else if (name == wxS("font-weight")) {
            font.fontWeight = inherit ? base.fontWeight : value;
        } else if (name == wxS("font-style")) {
            font.fontStyle = inherit ? base.fontStyle : value;
        } else if (name == wxS("text-anchor")) {
            font.textAnchor = inherit ? base.textAnchor : value;
        } else if (name == wxS("text-decoration")) {
            font.textDecoration = inherit ? base.textDecoration : value;
        } else if (name == wxS("font-size")) {
            if (inherit)
                font.fontSize = base.fontSize;
            else if (value.EndsWith(wxS("%")) && WholeNumber(value.Left(value.length() - 1), number))
                font.fontSize = base.fontSize * number / 100;
            else if (value.EndsWith(wxS("em")) && WholeNumber(value.Left(value.length() - 2), number))
                font.fontSize = base.fontSize * number;
            else if (ReadLength(value, number) || LeadingNumber(value, number))
                font.fontSize = number;
        } else if (name == wxS("letter-spacing")) {
            if (LeadingNumber(value, number)) font.letterSpacing = number;
        } else if (name == wxS("word-spacing")) {
            if (LeadingNumber(value, number)) font.wordSpacing = number;
        }
    };
    wxString value;
    for (const char* name : {"font-family", "font-weight", "font-style", "text-anchor", "text-decoration", "font-size"})
        if (node->GetAttribute(wxString(name), &value)) apply(wxString(name), Trimmed(value));
    ForEachClassDeclaration(node, apply);
    if (node->GetAttribute(wxS("style"), &value) && !value.empty()) ForEachDeclaration(value, apply);
    return font;
}

int SvgToPdfConverter::GetDrawStyle(const SvgStyle& style) const {
    const bool fill = style.fill != wxS("none");
    const bool stroke = !style.stroke.empty() && style.stroke != wxS("none") && style.strokeWidth > 0;
    return (fill ? PDF_STYLE_FILL : 0) | (stroke ? PDF_STYLE_DRAW : 0);
}

// ---- Setting the paint ----------------------------------------------------------------

namespace {

/// What a paint text comes to.
struct Paint {
    enum Kind { None, Colour, Gradient } kind = None;
    PdfColour colour;
    const wxXmlNode* gradient = nullptr;
};

} // namespace

const wxXmlNode* SvgToPdfConverter::GradientOf(const wxString& paint) const {
    const auto it = m_elementsById.find(ExtractUrlId(paint));
    if (it == m_elementsById.end()) return nullptr;
    const wxString& name = it->second->GetName();
    return name == wxS("linearGradient") || name == wxS("radialGradient") ? it->second : nullptr;
}

namespace {

/// The paint of a fill or stroke text; `gradients` resolves "url(#id)".
template <class GradientOf, class StopsOf>
Paint PaintOf(const wxString& text, bool isFill, GradientOf&& gradientOf, StopsOf&& stopsOf) {
    Paint paint;
    if (text.empty()) {
        if (isFill) paint.kind = Paint::Colour; // black, as SVG fills by default
        return paint;
    }
    if (text == wxS("none")) return paint;
    if (text.StartsWith(wxS("url("))) {
        const std::size_t close = text.find(L')');
        const wxString reference = close == wxString::npos ? text : text.Left(close + 1);
        const wxString fallback = close == wxString::npos ? wxString() : Trimmed(text.Mid(close + 1));
        if (const wxXmlNode* gradient = gradientOf(reference)) {
            const std::vector<SvgGradientStop>& stops = stopsOf(gradient);
            if (stops.empty()) return paint; // a gradient without stops paints nothing
            paint.kind = stops.size() == 1 || !isFill ? Paint::Colour : Paint::Gradient;
            paint.colour = stops.front().colour;
            paint.gradient = gradient;
            return paint;
        }
        // An unknown reference paints its fallback colour, or nothing.
        if (!fallback.empty() && fallback != wxS("none")) {
            paint.kind = Paint::Colour;
            ReadColour(fallback, paint.colour);
        }
        return paint;
    }
    paint.kind = Paint::Colour;
    ReadColour(text, paint.colour); // black when unreadable
    return paint;
}

} // namespace

SvgToPdfConverter::Applied SvgToPdfConverter::ApplyStyle(const SvgStyle& style, DelvarisReport& report) {
    auto gradientOf = [this](const wxString& text) { return GradientOf(text); };
    auto stopsOf = [this](const wxXmlNode* node) -> const std::vector<SvgGradientStop>& { return GradientStops(node); };
    const Paint fill = PaintOf(style.fill, true, gradientOf, stopsOf);
    const Paint stroke = PaintOf(style.stroke, false, gradientOf, stopsOf);
    const bool strokeOn = stroke.kind != Paint::None && style.strokeWidth > 0;
    const bool fillOn = fill.kind != Paint::None;
    if (strokeOn) {
        report.SetLineStyle(PdfLineStyle(style.strokeWidth, 0, 0, style.strokeDashArray, -1));
        report.SetDrawColour(stroke.colour);
        report.SetLineWidth(style.strokeWidth);
    }
    if (fill.kind == Paint::Colour) report.SetFillColour(fill.colour);
    report.SetFillingRule(style.fillRule == wxS("evenodd") ? PDF_FILL_ODDEVEN : PDF_FILL_WINDING);
    report.SetAlpha(strokeOn ? std::clamp(style.strokeOpacity, 0.0, 1.0) : 1.0,
                    fillOn ? std::clamp(style.fillOpacity, 0.0, 1.0) : 1.0, PDF_BLENDMODE_NORMAL);
    Applied applied;
    applied.code = (fill.kind == Paint::Colour ? PDF_STYLE_FILL : 0) | (strokeOn ? PDF_STYLE_DRAW : 0);
    applied.fillGradient = fill.kind == Paint::Gradient ? fill.gradient : nullptr;
    return applied;
}

void SvgToPdfConverter::ApplyTextStyle(const SvgTextStyle& font, const SvgStyle& paint, DelvarisReport& report) {
    auto gradientOf = [this](const wxString& text) { return GradientOf(text); };
    auto stopsOf = [this](const wxXmlNode* node) -> const std::vector<SvgGradientStop>& { return GradientStops(node); };
    // Text takes a gradient's first colour.
    Paint fill = PaintOf(paint.fill, false, gradientOf, stopsOf);
    if (paint.fill.empty()) fill.kind = Paint::Colour;
    const Paint stroke = PaintOf(paint.stroke, false, gradientOf, stopsOf);
    const bool fillOn = fill.kind != Paint::None;
    const bool strokeOn = stroke.kind != Paint::None && paint.strokeWidth > 0;

    wxString style;
    const wxString& weight = font.fontWeight;
    if (weight == wxS("bold") || weight == wxS("bolder") || weight == wxS("600") || weight == wxS("700") ||
        weight == wxS("800") || weight == wxS("900"))
        style += wxS("B");
    if (font.fontStyle == wxS("italic") || font.fontStyle == wxS("oblique")) style += wxS("I");
    if (font.textDecoration.Contains(wxS("underline"))) style += wxS("U");
    const wxString family = FamilyList(font.fontFamily);
    report.SetFont(family.empty() ? report.GetFontFamily() : family, style, font.fontSize > 0 ? font.fontSize : 0.01);

    report.SetTextRenderMode(fillOn ? (strokeOn ? PDF_TEXT_RENDER_FILLSTROKE : PDF_TEXT_RENDER_FILL)
                                    : (strokeOn ? PDF_TEXT_RENDER_STROKE : PDF_TEXT_RENDER_INVISIBLE));
    report.SetTextColour(fillOn ? fill.colour : PdfColour());
    if (strokeOn) {
        report.SetLineStyle(PdfLineStyle(paint.strokeWidth, 0, 0, paint.strokeDashArray, -1));
        report.SetDrawColour(stroke.colour);
        report.SetLineWidth(paint.strokeWidth);
    }
    report.SetAlpha(strokeOn ? std::clamp(paint.strokeOpacity, 0.0, 1.0) : 1.0,
                    fillOn ? std::clamp(paint.fillOpacity, 0.0, 1.0) : 1.0, PDF_BLENDMODE_NORMAL);
}

wxString SvgToPdfConverter::GetTextContent(const wxXmlNode* node) {
    wxString text;
    if (!node) return text;
    for (const wxXmlNode* child = node->GetChildren(); child; child = child->GetNext())
        if (child->GetType() == wxXML_TEXT_NODE || child->GetType() == wxXML_CDATA_SECTION_NODE)
            text += child->GetContent();
    return text;
}
