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
    // Read again wherever the element is drawn.
    if (!Work(kWorkPerTransformCharacter * static_cast<double>(text.length()))) return m;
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

// ---- Class rules and the style attribute -----------------------------------------

void SvgToPdfConverter::ParseStyleElement(const wxXmlNode* node) {
    m_ownSheet->Add(node, [this](double units) { return Work(units); });
}

const SvgStyleSheet& SvgToPdfConverter::Sheet() const { return m_givenSheet ? *m_givenSheet : *m_ownSheet; }

template <class Fn>
void SvgToPdfConverter::ForEachClassDeclaration(const wxXmlNode* node, Fn&& fn) const {
    const SvgStyleSheet& sheet = Sheet();
    if (sheet.Empty()) return;
    wxString classes;
    if (!node->GetAttribute(wxS("class"), &classes) || classes.empty()) return;
    std::vector<const ClassValue*> declarations;
    if (!sheet.Declarations(classes, [this](double units) { return Work(units); }, declarations)) return;
    for (const ClassValue* declaration : declarations) fn(*declaration);
}

void SvgToPdfConverter::ForEachStyleDeclaration(
    const wxXmlNode* node, const std::function<void(const wxString&, const wxString&)>& fn) const {
    wxString text;
    if (!node->GetAttribute(wxS("style"), &text) || text.empty()) return;
    // The style attribute is read again by each property resolved from it:
    // each reading costs its declarations and its length.
    if (!Work(kWorkPerCharacter * static_cast<double>(text.length()))) return;
    bool stopped = false;
    ForEachDeclaration(text, [&](const wxString& name, const wxString& value) {
        if (stopped || (stopped = !Work(kWorkPerDeclaration))) return;
        fn(name, value);
    });
}

bool SvgToPdfConverter::OwnKeyword(const wxXmlNode* node, const wxString& name, ClassProperty property,
                                   const wxString& keyword) const {
    // The last that gives the property counts: attribute, class rules, style.
    bool is = false;
    wxString value;
    if (node->GetAttribute(name, &value)) is = Trimmed(value) == keyword;
    ForEachClassDeclaration(node, [&](const ClassValue& declared) {
        if (declared.property == property) is = declared.text == keyword;
    });
    ForEachStyleDeclaration(node, [&](const wxString& declared, const wxString& text) {
        if (declared == name) is = text == keyword;
    });
    return is;
}

bool SvgToPdfConverter::IsDisplayed(const wxXmlNode* node) const {
    return !OwnKeyword(node, wxS("display"), ClassProperty::Display, wxS("none"));
}

// ---- Paint and font resolution ---------------------------------------------------

namespace {

/// The paint field a class property sets; 0 for a property of the font.
unsigned FieldOf(ClassProperty property) {
    switch (property) {
    case ClassProperty::Fill: return kFill;
    case ClassProperty::Stroke: return kStroke;
    case ClassProperty::StrokeWidth: return kStrokeWidth;
    case ClassProperty::FillRule: return kFillRule;
    case ClassProperty::FillOpacity: return kFillOpacity;
    case ClassProperty::StrokeOpacity: return kStrokeOpacity;
    case ClassProperty::DashArray: return kDashArray;
    default: return 0;
    }
}

/// Applies a class rule's paint property as ApplyPaintDeclaration applies
/// its text; the size of what it copies (text or lengths).
std::size_t ApplyPaintValue(SvgStyle& style, const ClassValue& value) {
    switch (value.property) {
    case ClassProperty::Fill: style.fill = value.text; return value.text.length();
    case ClassProperty::Stroke: style.stroke = value.text; return value.text.length();
    case ClassProperty::FillRule: style.fillRule = value.text; return value.text.length();
    case ClassProperty::StrokeWidth:
        if (value.hasNumber) style.strokeWidth = value.number;
        return 0;
    case ClassProperty::FillOpacity:
        if (value.hasNumber) style.fillOpacity = value.number;
        return 0;
    case ClassProperty::StrokeOpacity:
        if (value.hasNumber) style.strokeOpacity = value.number;
        return 0;
    case ClassProperty::DashArray:
        if (value.text.empty()) return 0;
        if (value.dashesNone)
            style.strokeDashArray.clear();
        else
            style.strokeDashArray = value.dashes;
        return value.dashes.size();
    default: return 0;
    }
}

} // namespace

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
    for (const wxXmlAttribute* a = node->GetAttributes(); a; a = a->GetNext()) {
        const wxString& name = a->GetName();
        if (a->GetValue().empty() || name.length() < 4 || (name[0] != 'f' && name[0] != 's') || name == wxS("style"))
            continue;
        apply(name, Trimmed(a->GetValue()));
    }
    ForEachClassDeclaration(node, [&](const ClassValue& value) {
        const unsigned field = FieldOf(value.property);
        if (field == 0) return;
        if (value.inherit)
            CopyField(style, base, field);
        else
            Work(kWorkPerCharacter * static_cast<double>(ApplyPaintValue(style, value)));
    });
    ForEachStyleDeclaration(node, apply);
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
            font.fontFamily = inherit ? base.fontFamily : CutFamilyList(value);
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
    ForEachClassDeclaration(node, [&](const ClassValue& value) {
        // A class rule's value was read with its rule: a number is applied
        // as it is, a text copied.
        wxString* text = nullptr;
        const wxString* inherited = nullptr;
        switch (value.property) {
        case ClassProperty::FontFamily: text = &font.fontFamily, inherited = &base.fontFamily; break;
        case ClassProperty::FontWeight: text = &font.fontWeight, inherited = &base.fontWeight; break;
        case ClassProperty::FontStyle: text = &font.fontStyle, inherited = &base.fontStyle; break;
        case ClassProperty::TextAnchor: text = &font.textAnchor, inherited = &base.textAnchor; break;
        case ClassProperty::TextDecoration: text = &font.textDecoration, inherited = &base.textDecoration; break;
        case ClassProperty::FontSize:
            if (value.inherit)
                font.fontSize = base.fontSize;
            else if (value.hasNumber)
                font.fontSize = value.size == ClassValue::Size::Percent ? base.fontSize * value.number / 100
                                : value.size == ClassValue::Size::Em    ? base.fontSize * value.number
                                                                        : value.number;
            return;
        case ClassProperty::LetterSpacing:
            if (value.hasNumber && !value.inherit) font.letterSpacing = value.number;
            return;
        case ClassProperty::WordSpacing:
            if (value.hasNumber && !value.inherit) font.wordSpacing = value.number;
            return;
        default: return;
        }
        if (value.text.empty()) return;
        *text = value.inherit ? *inherited : value.text;
        Work(kWorkPerCharacter * static_cast<double>(text->length()));
    });
    ForEachStyleDeclaration(node, apply);
    return font;
}

wxString SvgToPdfConverter::StyleLetters(const SvgTextStyle& font) {
    wxString style;
    const wxString& weight = font.fontWeight;
    if (weight == wxS("bold") || weight == wxS("bolder") || weight == wxS("600") || weight == wxS("700") ||
        weight == wxS("800") || weight == wxS("900"))
        style += wxS("B");
    if (font.fontStyle == wxS("italic") || font.fontStyle == wxS("oblique")) style += wxS("I");
    if (font.textDecoration.Contains(wxS("underline"))) style += wxS("U");
    return style;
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

    const wxString family = FamilyList(font.fontFamily);
    report.SetFont(family.empty() ? report.GetFontFamily() : family, StyleLetters(font),
                   font.fontSize > 0 ? font.fontSize : 0.01);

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
    VisitChildren(node, [](double) { return true; }, [&](const wxXmlNode* child) {
        if (child->GetType() == wxXML_TEXT_NODE || child->GetType() == wxXML_CDATA_SECTION_NODE)
            text += child->GetContent();
    });
    return text;
}
