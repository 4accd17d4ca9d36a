// Attribute values of SVG drawings as the converter takes them (lengths,
// transforms, colours and references, read through svg_values.h) and the
// paint model: how an element's paint and font are resolved and set on the
// report.
#include <aquacommon/report/delvaris_report.h>
#include <aquacommon/svg/svg_to_pdf_converter.h>

#include "svg_values.h"

#include <wx/xml/xml.h>

#include <algorithm>
#include <memory>

using namespace aquacommon::svg;

namespace {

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

bool IsWhiteSpaceChar(wchar_t c) { return IsBlank(c) || c == L'\f'; }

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
const wxString* ReadFromClasses(const wxString& name) {
    static const wxString names[] = {
        wxS("fill"),           wxS("stroke"),           wxS("stroke-width"), wxS("fill-rule"),      wxS("fill-opacity"),
        wxS("stroke-opacity"), wxS("stroke-dasharray"), wxS("font-family"),  wxS("font-weight"),    wxS("font-style"),
        wxS("text-anchor"),    wxS("text-decoration"),  wxS("font-size"),    wxS("letter-spacing"), wxS("word-spacing"),
        wxS("display"),        wxS("clip-rule"),
    };
    const auto it = std::find(std::begin(names), std::end(names), name);
    return it == std::end(names) ? nullptr : it;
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
    for (const wxXmlNode* child = node->GetChildren(); child; child = child->GetNext()) {
        if (!Work(kWorkPerNode)) return;
        if (child->GetType() == wxXML_TEXT_NODE || child->GetType() == wxXML_CDATA_SECTION_NODE)
            sheet += child->GetContent();
    }
    // The sheet is read a few times over (comments, rules, declarations).
    if (!Work(4 * kWorkPerCharacter * static_cast<double>(sheet.length()))) return;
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
            if (!Work(kWorkPerClassName)) return;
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
        // rules the sheet repeats; the value is kept once for the rule, so
        // a rule costs its selectors times its properties, never times the
        // length of its values.
        bool stopped = false;
        ForEachDeclaration(body, [&](const wxString& name, const wxString& value) {
            const wxString* property = ReadFromClasses(name);
            if (!property || stopped) return;
            if (!Work(static_cast<double>(classes.size()))) {
                stopped = true;
                return;
            }
            m_ruleValues.push_back(std::make_unique<wxString>(value));
            const ClassDeclaration declaration{m_classDeclarationCount++, property, m_ruleValues.back().get()};
            for (std::vector<ClassDeclaration>* declarations : classes) {
                auto it = std::find_if(declarations->begin(), declarations->end(),
                                       [&](const ClassDeclaration& d) { return d.property == property; });
                if (it == declarations->end())
                    declarations->push_back(declaration);
                else
                    *it = declaration;
            }
        });
        if (stopped) return;
    }
}

template <class Fn>
void SvgToPdfConverter::ForEachClassDeclaration(const wxXmlNode* node, Fn&& fn) const {
    if (m_classStyles.empty()) return;
    wxString classes;
    if (!node->GetAttribute(wxS("class"), &classes) || classes.empty()) return;
    // Each name of the list is looked up once, and each class counts once
    // however often the list names it.
    std::vector<const std::vector<ClassDeclaration>*> found;
    const wchar_t* s = classes.wc_str();
    const std::size_t n = classes.length();
    std::size_t pos = 0;
    while (pos < n) {
        while (pos < n && IsWhiteSpaceChar(s[pos])) ++pos;
        std::size_t end = pos;
        while (end < n && !IsWhiteSpaceChar(s[end])) ++end;
        if (end > pos) {
            if (!Work(kWorkPerClassName + kWorkPerCharacter * static_cast<double>(end - pos))) return;
            const auto it = m_classStyles.find(wxString(s + pos, end - pos));
            if (it != m_classStyles.end()) found.push_back(&it->second);
        }
        pos = end;
    }
    std::sort(found.begin(), found.end());
    found.erase(std::unique(found.begin(), found.end()), found.end());
    std::vector<const ClassDeclaration*> declarations;
    for (const auto* list : found) {
        if (!Work(kWorkPerClassName * static_cast<double>(list->size()))) return;
        for (const ClassDeclaration& declaration : *list) declarations.push_back(&declaration);
    }
    // Later rules of the style sheet win, whatever the order of the class names.
    std::sort(declarations.begin(), declarations.end(),
              [](const ClassDeclaration* a, const ClassDeclaration* b) { return a->order < b->order; });
    for (const ClassDeclaration* declaration : declarations) fn(*declaration->property, *declaration->value);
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
