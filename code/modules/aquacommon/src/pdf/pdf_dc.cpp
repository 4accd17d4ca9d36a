// The device context over the document's current recording.
#include "pdf_impl.h"

#include <aquacommon/pdf/pdf_dc.h>

#include <wx/graphics.h>

namespace aquacommon::pdf {

PdfDCCanvas::PdfDCCanvas(PdfDocument& document) {
    PdfDocument::Impl& d = *document.m_impl;
    if (!d.m_canvas) {
        // No page yet: draw into a scratch recording that goes nowhere.
        cairo_surface_t* scratch = cairo_recording_surface_create(CAIRO_CONTENT_COLOR_ALPHA, nullptr);
        cairo_t* cr = cairo_create(scratch);
        cairo_surface_destroy(scratch);
        m_cairo = cr;
    } else {
        // Its calls reach the recording past the layer's bounds.
        d.m_canvas->unchecked = true;
        cairo_t* cr = cairo_create(d.m_canvas->surface);
        cairo_matrix_t matrix;
        cairo_get_matrix(d.m_canvas->cr, &matrix);
        cairo_set_matrix(cr, &matrix);
        if (d.m_openTemplate) cairo_translate(cr, d.m_openTemplate->xPt, d.m_openTemplate->yPt);
        m_cairo = cr;
        d.Log("dc");
    }
    // The context may or may not take its own reference; one extra reference
    // here keeps the count checkable after the context is gone.
    cairo_reference(static_cast<cairo_t*>(m_cairo));
    m_context = wxGraphicsRenderer::GetCairoRenderer()->CreateContextFromNativeContext(m_cairo);
}

PdfDCCanvas::~PdfDCCanvas() {
    auto* cr = static_cast<cairo_t*>(m_cairo);
    // wxGCDC has deleted the context by now; drop what is left of our references.
    unsigned count = cairo_get_reference_count(cr);
    while (count-- > 0) cairo_destroy(cr);
}

wxGraphicsContext* PdfDCCanvas::TakeContext() {
    wxGraphicsContext* context = m_context;
    m_context = nullptr;
    return context;
}

} // namespace aquacommon::pdf

PdfDC::PdfDC(PdfDocument* document, double templateWidth, double templateHeight)
    : aquacommon::pdf::PdfDCCanvas(*document), wxGCDC(TakeContext()) {
    const double k = document->GetScaleFactor();
    if (wxGraphicsContext* gc = GetGraphicsContext()) gc->Clip(0, 0, templateWidth * k, templateHeight * k);
}

PdfDC::~PdfDC() = default;
