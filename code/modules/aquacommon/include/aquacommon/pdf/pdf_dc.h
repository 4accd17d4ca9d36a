#pragma once
// A device context that draws into a PdfDocument: into the open template, or
// else onto the current page, with the template's (or page's) top-left corner
// as the device origin.
//
// One device unit is one point. With SetMapMode(wxMM_METRIC) one logical unit
// is one millimetre, so a diagram drawn with the template's size in logical
// units fills a template measured in millimetres; font sizes scale with the
// mapping like every other length. Text is real text in the PDF. Drawing ends
// when the DC is destroyed; destroy it before EndTemplate. No display is needed.
#include <aquacommon/aquacommon_export.h>

#include <wx/dcgraph.h>

class PdfDocument;

namespace aquacommon::pdf {
/// Holds the drawing context under the DC; a base so that it outlives wxGCDC.
class AQUACOMMON_EXPORT PdfDCCanvas {
protected:
    explicit PdfDCCanvas(PdfDocument& document);
    ~PdfDCCanvas();
    PdfDCCanvas(const PdfDCCanvas&) = delete;
    PdfDCCanvas& operator=(const PdfDCCanvas&) = delete;
    wxGraphicsContext* TakeContext();

private:
    void* m_cairo = nullptr;
    wxGraphicsContext* m_context = nullptr;
};
} // namespace aquacommon::pdf

class AQUACOMMON_EXPORT PdfDC : private aquacommon::pdf::PdfDCCanvas, public wxGCDC {
public:
    /// templateWidth and templateHeight (user units) bound the drawing: what
    /// lies outside that area from the origin is clipped.
    PdfDC(PdfDocument* document, double templateWidth, double templateHeight);
    ~PdfDC() override;
};
