#include <aquagui/views/svg_renderer.h>

#include "controls/dv_translate.h"

#include <wx/graphics.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace {

using TextElement = SvgParserBase::TextElement;

const TextElement* AsText(const SvgParserBase::Element& element) {
    return element.m_kind == SvgParserBase::Element::kText ? dynamic_cast<const TextElement*>(&element) : nullptr;
}

/// The extent of the view box in canvas units along one axis; 0 when it
/// has none.
double Factor(double canvas, double box) { return box > 0 ? canvas / box : 0.0; }

} // namespace

template <class Policy>
SvgRenderer<Policy>::SvgRenderer(const SvgGraphicInfo<Policy>& graphic, std::unique_ptr<SvgParserBase>& parser)
    : m_parser(parser), m_graphic(std::make_unique<SvgGraphicInfo<Policy>>(graphic)) {
    Parse();
}

template <class Policy>
SvgRenderer<Policy>::~SvgRenderer() = default;

template <class Policy>
void SvgRenderer<Policy>::Parse() {
    std::fputs("SvgRenderer: ParseXML called \n", stdout);
    m_result = nullptr;
    if (m_parser && m_graphic->GetDocument()) m_result = m_parser->ParseXml(m_graphic->GetDocument().get());
}

template <class Policy>
void SvgRenderer<Policy>::SetGraphic(const SvgGraphicInfo<Policy>& graphic) {
    m_graphic = std::make_unique<SvgGraphicInfo<Policy>>(graphic);
    Parse();
}

template <class Policy>
void SvgRenderer<Policy>::SetSize(double width, double height) {
    const wxSize canvas = GetDrawableMinSize();
    if (canvas.x <= 0 || canvas.y <= 0) {
        m_scale = 1.0;
        return;
    }
    const double c = width >= 0 && height >= 0 ? std::min(height / canvas.y, width / canvas.x) : 1.0;
    m_scale = c > 0 && std::isfinite(c) ? c : 1.0;
}

template <class Policy>
void SvgRenderer<Policy>::SetUnitsystem(const wxString& unitSystem) const {
    m_graphic->SetUnitSystem(unitSystem);
}

template <class Policy>
double SvgRenderer<Policy>::GetScaledWidth() const {
    return GetDrawableMinSize().x * m_scale;
}

template <class Policy>
double SvgRenderer<Policy>::GetScaledHeight() const {
    return GetDrawableMinSize().y * m_scale;
}

template <class Policy>
wxSize SvgRenderer<Policy>::GetDrawableMinSize() const {
    if (!m_result || !m_result->m_canvas.IsOk()) return wxSize(0, 0);
    return m_result->m_canvas.GetSize();
}

template <class Policy>
wxSize SvgRenderer<Policy>::DrawOnContext(wxGraphicsContext* context) {
    m_context = context;
    const wxSize canvas = GetDrawableMinSize();
    if (canvas.x <= 0 || canvas.y <= 0) return wxSize(0, 0);
    if (!context) return canvas;
    context->PushState();
    context->Scale(m_scale, m_scale);
    context->DrawBitmap(m_result->m_canvas, 0, 0, canvas.x, canvas.y);
    if (ApplyViewBox()) DrawElements();
    context->PopState();
    m_context = nullptr;
    return canvas;
}

template <class Policy>
bool SvgRenderer<Policy>::ApplyViewBox() {
    const SvgParserBase::ViewBox& box = m_result->m_viewBox;
    if (!box.present) return true;
    const wxSize canvas = GetDrawableMinSize();
    const double w = canvas.x, h = canvas.y;
    // A box without area maps everything onto nothing: nothing is drawn
    // (the canvas shows nothing of the drawing either).
    if (!(box.width > 0 && box.height > 0)) return false;
    if (m_result->m_align == 0) {
        m_context->Scale(Factor(w, box.width), Factor(h, box.height));
        m_context->Translate(-box.x, -box.y);
        return true;
    }
    const double sx = Factor(w, box.width), sy = Factor(h, box.height);
    const double e = m_result->m_meetOrSlice == 1 ? std::max(sx, sy) : std::min(sx, sy);
    const double extentX = w / e, extentY = h / e;
    const int align = m_result->m_align;
    const int column = (align - 1) % 3; // 0 xMin, 1 xMid, 2 xMax
    const int row = (align - 1) / 3;    // 0 YMin, 1 YMid, 2 YMax
    const double dx = column == 1 ? (extentX - box.width) / 2 : column == 2 ? extentX - box.width : 0;
    const double dy = row == 1 ? (extentY - box.height) / 2 : row == 2 ? extentY - box.height : 0;
    m_context->Scale(e, e);
    m_context->Translate(dx - box.x, dy - box.y);
    return true;
}

template <class Policy>
void SvgRenderer<Policy>::DrawElements() {
    const auto& elements = m_result->m_elements;
    double chunkEnd = 0;
    for (std::size_t i = 0; i < elements.size();) {
        const SvgParserBase::Element& element = *elements[i];
        m_context->PushState();
        m_context->ConcatTransform(m_context->CreateMatrix(element.m_transform));
        if (AsText(element)) {
            // A chunk: this run and the runs that continue it.
            std::size_t last = i + 1;
            while (last < elements.size()) {
                const TextElement* next = AsText(*elements[last]);
                if (!next || next->m_flow != TextElement::kInChunk) break;
                ++last;
            }
            chunkEnd = DrawTextChunk(i, last, chunkEnd);
            i = last;
        } else {
            if (element.m_kind == SvgParserBase::Element::kImage) {
                const auto& image = static_cast<const SvgParserBase::ImageElement&>(element);
                if (image.m_image.IsOk() && image.m_width > 0 && image.m_height > 0) {
                    m_context->PushState();
                    m_context->Translate(image.m_x, image.m_y);
                    m_context->DrawBitmap(wxBitmap(image.m_image), 0, 0, image.m_width, image.m_height);
                    m_context->PopState();
                }
            }
            ++i;
        }
        m_context->PopState();
    }
}

template <class Policy>
wxString SvgRenderer<Policy>::TextOf(const SvgParserBase::Element& element) const {
    wxString text = element.m_text;
    if (!element.m_id.empty()) {
        for (const auto& mapping : m_graphic->GetMappings()) {
            if (mapping && mapping->GetId() == element.m_id) {
                text = mapping->GetDisplayValue(m_graphic->GetUnitSystem());
                break;
            }
        }
    }
    return aquagui_detail::Translate(text);
}

template <class Policy>
double SvgRenderer<Policy>::DrawTextChunk(std::size_t first, std::size_t last, double previousEnd) {
    const auto& elements = m_result->m_elements;
    const auto& head = static_cast<const TextElement&>(*elements[first]);
    std::vector<wxString> texts;
    std::vector<double> widths;
    double total = 0;
    for (std::size_t i = first; i < last; ++i) {
        const auto& run = static_cast<const TextElement&>(*elements[i]);
        texts.push_back(TextOf(run));
        double width = 0;
        if (!texts.back().empty()) {
            m_context->SetFont(run.m_font, run.m_colour);
            double height = 0, descent = 0, leading = 0;
            m_context->GetTextExtent(texts.back(), &width, &height, &descent, &leading);
        }
        widths.push_back(width);
        total += width + (i > first ? run.m_dx : 0);
    }
    double x = (head.m_flow == TextElement::kAfterChunk ? previousEnd : head.m_x) + head.m_dx;
    if (head.m_anchor == TextElement::kMiddle)
        x -= total / 2;
    else if (head.m_anchor == TextElement::kEnd)
        x -= total;
    for (std::size_t i = first; i < last; ++i) {
        const auto& run = static_cast<const TextElement&>(*elements[i]);
        if (i > first) x += run.m_dx;
        const wxString& text = texts[i - first];
        if (!text.empty() && !run.m_invisible && std::isfinite(x)) {
            m_context->SetFont(run.m_font, run.m_colour);
            m_context->DrawText(text, x, run.m_y);
        }
        x += widths[i - first];
    }
    return x;
}

template class SvgRenderer<ArchiveLoadPolicy>;
template class SvgRenderer<FileLoadPolicy>;
