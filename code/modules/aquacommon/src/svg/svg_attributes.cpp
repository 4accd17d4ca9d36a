// Attribute values of SVG drawings as the converter takes them (lengths,
// transforms, colours and references, read through svg_values.h) and the
// paint model: an element's paint and font, read once with the element
// (aquacommon/svg/svg_drawing.h), and how they are set on the report.
#include <aquacommon/report/delvaris_report.h>
#include <aquacommon/svg/svg_to_pdf_converter.h>

#include "svg_values.h"

#include <wx/xml/xml.h>

#include <algorithm>
#include <cmath>
#include <memory>

using namespace aquacommon::svg;

// ---- Attribute values --------------------------------------------------------

double SvgToPdfConverter::ParseLength(const wxXmlNode* node, const wxString& name, double defaultValue) const {
    const wxString* text = FindAttribute(node, name);
    // No length is longer than kMaxValueLength.
    if (!text || text->empty() || text->length() > kMaxValueLength) return defaultValue;
    double value = 0;
    return ReadLength(*text, value) ? value : defaultValue;
}

SvgMatrix SvgToPdfConverter::ParseTransform(const wxString& text) const {
    SvgMatrix m;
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

// ---- Class rules and the resolved style --------------------------------------------

void SvgToPdfConverter::ParseStyleElement(const wxXmlNode* node) {
    m_ownSheet->Add(node, [this](double units) { return Work(units); });
    // Elements read before the rules came are read again with them.
    if (!m_givenSheet) m_drawing.reset();
}

SvgStyle SvgToPdfConverter::ResolveStyle(const wxXmlNode* node, const SvgStyle* parent) const {
    const SvgStyle base = parent ? *parent : InitialStyle();
    const SvgElement* e = node ? Drawing().Read(node) : nullptr;
    return e && !e->refused ? e->declared.Paint(base) : base;
}

SvgTextStyle SvgToPdfConverter::ResolveTextStyle(const wxXmlNode* node, const SvgTextStyle* parent) const {
    const SvgTextStyle base = parent ? *parent : SvgTextStyle();
    const SvgElement* e = node ? Drawing().Read(node) : nullptr;
    return e && !e->refused ? e->declared.Font(base) : base;
}

bool SvgToPdfConverter::IsDisplayed(const wxXmlNode* node) const {
    const SvgElement* e = node ? Drawing().Read(node) : nullptr;
    return !e || e->Displayed();
}

wxString SvgToPdfConverter::StyleLetters(const SvgTextStyle& font) {
    wxString style;
    if (font.fontWeight == SvgFontWeight::Bold) style += wxS("B");
    if (font.fontStyle != SvgFontStyle::Normal) style += wxS("I");
    if (font.textDecoration & kUnderline) style += wxS("U");
    return style;
}

int SvgToPdfConverter::GetDrawStyle(const SvgStyle& style) const {
    const bool fill = style.fill.kind != SvgPaint::kNone;
    const bool stroke =
        (style.stroke.kind == SvgPaint::kColour || style.stroke.kind == SvgPaint::kGradient) && style.strokeWidth > 0;
    return (fill ? PDF_STYLE_FILL : 0) | (stroke ? PDF_STYLE_DRAW : 0);
}

// ---- Setting the paint ----------------------------------------------------------------

namespace {

/// An opacity as the page keeps it: clamped to 0..1 and rounded to 1/255
/// (what a screen shows of it). The document's writer looks each one up
/// among the opacities its page used before: no drawing gives a page more
/// than 256 of them.
double PageOpacity(double opacity) { return std::round(std::clamp(opacity, 0.0, 1.0) * 255) / 255; }

/// What a paint comes to on the page.
struct Paint {
    enum Kind { None, Colour, Gradient } kind = None;
    PdfColour colour;
    const wxXmlNode* gradient = nullptr;
};

/// The paint of a fill or stroke; `gradientOf` reads a gradient.
template <class GradientOf>
Paint PaintOf(const SvgPaint& given, bool isFill, GradientOf&& gradientOf) {
    Paint paint;
    switch (given.kind) {
    case SvgPaint::kUnset:
        if (isFill) paint.kind = Paint::Colour; // black, as SVG fills by default
        return paint;
    case SvgPaint::kNone: return paint;
    case SvgPaint::kColour:
        paint.kind = Paint::Colour;
        paint.colour = given.colour;
        return paint;
    case SvgPaint::kGradient: break;
    }
    const SvgGradient* gradient = gradientOf(given.gradient);
    if (!gradient || !gradient->stops) return paint; // a gradient without stops paints nothing
    paint.kind = gradient->stops->size() == 1 || !isFill ? Paint::Colour : Paint::Gradient;
    paint.colour = gradient->stops->front().colour;
    paint.gradient = given.gradient;
    return paint;
}

} // namespace

SvgToPdfConverter::Applied SvgToPdfConverter::ApplyStyle(const SvgStyle& style, DelvarisReport& report) {
    auto gradientOf = [this](const wxXmlNode* node) { return Drawing().Gradient(node); };
    const Paint fill = PaintOf(style.fill, true, gradientOf);
    const Paint stroke = PaintOf(style.stroke, false, gradientOf);
    // The dash list is copied into the line style and the page's record:
    // charged before.
    const bool strokeOn = stroke.kind != Paint::None && style.strokeWidth > 0 &&
                          Work(static_cast<double>(style.strokeDashArray.size()) * kWorkPerDashEntry);
    const bool fillOn = fill.kind != Paint::None;
    if (strokeOn) {
        report.SetLineStyle(PdfLineStyle(style.strokeWidth, 0, 0, style.strokeDashArray.Lengths(), -1));
        report.SetDrawColour(stroke.colour);
        report.SetLineWidth(style.strokeWidth);
    }
    if (fill.kind == Paint::Colour) report.SetFillColour(fill.colour);
    report.SetFillingRule(style.evenOdd ? PDF_FILL_ODDEVEN : PDF_FILL_WINDING);
    report.SetAlpha(strokeOn ? PageOpacity(style.strokeOpacity) : 1.0, fillOn ? PageOpacity(style.fillOpacity) : 1.0,
                    PDF_BLENDMODE_NORMAL);
    Applied applied;
    applied.code = (fill.kind == Paint::Colour ? PDF_STYLE_FILL : 0) | (strokeOn ? PDF_STYLE_DRAW : 0);
    applied.fillGradient = fill.kind == Paint::Gradient ? fill.gradient : nullptr;
    return applied;
}

void SvgToPdfConverter::ApplyTextStyle(const SvgTextStyle& font, const SvgStyle& paint, DelvarisReport& report) {
    auto gradientOf = [this](const wxXmlNode* node) { return Drawing().Gradient(node); };
    // Text takes a gradient's first colour.
    const Paint fill = PaintOf(paint.fill, false, gradientOf);
    const Paint stroke = PaintOf(paint.stroke, false, gradientOf);
    const bool fillOn = fill.kind != Paint::None || paint.fill.kind == SvgPaint::kUnset;
    const bool strokeOn = stroke.kind != Paint::None && paint.strokeWidth > 0 &&
                          Work(static_cast<double>(paint.strokeDashArray.size()) * kWorkPerDashEntry);

    const wxString& family = font.fontFamily.Text();
    report.SetFont(family.empty() ? report.GetFontFamily() : family, StyleLetters(font),
                   font.fontSize > 0 ? font.fontSize : 0.01);

    report.SetTextRenderMode(fillOn ? (strokeOn ? PDF_TEXT_RENDER_FILLSTROKE : PDF_TEXT_RENDER_FILL)
                                    : (strokeOn ? PDF_TEXT_RENDER_STROKE : PDF_TEXT_RENDER_INVISIBLE));
    report.SetTextColour(fillOn ? fill.colour : PdfColour());
    if (strokeOn) {
        report.SetLineStyle(PdfLineStyle(paint.strokeWidth, 0, 0, paint.strokeDashArray.Lengths(), -1));
        report.SetDrawColour(stroke.colour);
        report.SetLineWidth(paint.strokeWidth);
    }
    report.SetAlpha(strokeOn ? PageOpacity(paint.strokeOpacity) : 1.0, fillOn ? PageOpacity(paint.fillOpacity) : 1.0,
                    PDF_BLENDMODE_NORMAL);
}

wxString SvgToPdfConverter::GetTextContent(const wxXmlNode* node) {
    wxString text;
    if (!node) return text;
    VisitChildren(
        node, [](double) { return true; },
        [&](const wxXmlNode* child) {
            if (child->GetType() == wxXML_TEXT_NODE || child->GetType() == wxXML_CDATA_SECTION_NODE)
                text += child->GetContent();
        });
    return text;
}
