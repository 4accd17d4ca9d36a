/*
 * Shows an SVG drawing in a panel and scales it with the window. The parser is handed to the
 * renderer, which does all the drawing; changes of graphic, units or language go to the renderer
 * and then ask for a repaint. Resizing only sets the renderer's size, and the paint handler draws
 * from that.
 */
#include <aquagui/views/svg_panel.h>

#include <wx/dcbuffer.h>
#include <wx/graphics.h>

#include <memory>

SvgPanel::SvgPanel(const SvgGraphicInfo<ArchiveLoadPolicy>& graphic, wxWindow* parent, wxWindowID id,
                   const wxPoint& pos, const wxSize& size, long style, const wxString& name)
    : wxPanel(parent, id, pos, size, style, name) {
    // The paint handler draws every pixel, through its own buffer.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    m_parser = std::make_unique<SvgParser>();
    m_renderer = std::make_unique<SvgRenderer<ArchiveLoadPolicy>>(graphic, m_parser);
    Bind(wxEVT_PAINT, &SvgPanel::OnPaint, this);
    Bind(wxEVT_SIZE, &SvgPanel::OnSize, this);
}

SvgPanel::~SvgPanel() {
    // The renderer was built with the parser, so it is released first.
    m_renderer.reset();
    m_parser.reset();
}

void SvgPanel::SetGraphic(const SvgGraphicInfo<ArchiveLoadPolicy>& graphic) {
    m_renderer->SetGraphic(graphic);
    Refresh(true);
}

void SvgPanel::UpdateUnits(const wxString& unitSystem) {
    m_renderer->SetUnitsystem(unitSystem);
    Refresh(true);
}

void SvgPanel::Localize() {
    if (m_renderer) m_renderer->Localize();
    Refresh(true);
}

wxSize SvgPanel::GetMinSize() const {
    if (!m_renderer) return GetSize();
    return m_renderer->GetDrawableMinSize();
}

void SvgPanel::OnPaint(wxPaintEvent&) {
    wxAutoBufferedPaintDC dc(this);
    dc.Clear();
    if (!m_renderer) return;
    // Declared after the device context and therefore destroyed before it, so the drawing is
    // complete when a buffered context copies itself to the screen.
    std::unique_ptr<wxGraphicsContext> context(wxGraphicsContext::Create(dc));
    if (context) m_renderer->DrawOnContext(context.get());
}

void SvgPanel::OnSize(wxSizeEvent& event) {
    if (m_renderer) {
        const int w = event.GetSize().x, h = event.GetSize().y;
        const wxSize canvas = m_renderer->GetDrawableMinSize();
        // Both comparisons are strict: a panel of exactly the drawing's size falls through to the
        // last branch.
        if (canvas.x < w && canvas.y < h) {
            // Larger both ways: the drawing grows to fit.
            m_renderer->SetSize(w, h);
            SetVirtualSize(w, h);
        } else if (canvas.x < w) {
            FitOneSide(w, h, canvas);
        } else if (canvas.y < h) {
            const double scale = m_renderer->GetScaledWidth() / (canvas.x > 0 ? canvas.x : 1);
            const int sw = static_cast<int>(canvas.x * scale), sh = static_cast<int>(canvas.y * scale);
            SetVirtualSize(sw, sh);
            m_renderer->SetSize(sw, h);
        } else {
            // Never below its own size.
            m_renderer->SetSize(canvas.x, canvas.y);
            SetVirtualSize(canvas.x, canvas.y);
        }
        Refresh(true);
        Update();
    }
    event.Skip();
}

void SvgPanel::FitOneSide(int width, int, const wxSize& canvas) {
    // The divisor of 1 avoids a division by zero; a drawing without height then gets a height of
    // 0.
    const double scale = m_renderer->GetScaledHeight() / (canvas.y > 0 ? canvas.y : 1);
    const int sh = static_cast<int>(canvas.y * scale);
    SetVirtualSize(width, sh);
    m_renderer->SetSize(width, sh);
}
