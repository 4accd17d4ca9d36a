#pragma once
// The alignment and border values under the names the report XML readers
// (XMLHelpers) use. They are the PDF layer's own constants, so a value read
// from the report XML goes to Cell or MultiCell unchanged.
#include <aquacommon/pdf/pdf_types.h>

using wxPdfAlignment = PdfAlignment;
using wxPdfBorder = PdfBorder;

inline constexpr PdfAlignment wxPDF_ALIGN_LEFT = PDF_ALIGN_LEFT;
inline constexpr PdfAlignment wxPDF_ALIGN_CENTER = PDF_ALIGN_CENTER;
inline constexpr PdfAlignment wxPDF_ALIGN_RIGHT = PDF_ALIGN_RIGHT;
inline constexpr PdfAlignment wxPDF_ALIGN_JUSTIFY = PDF_ALIGN_JUSTIFY;
/// Vertical alignment shares the numbers of the horizontal one.
inline constexpr PdfAlignment wxPDF_ALIGN_TOP = PDF_ALIGN_LEFT;
inline constexpr PdfAlignment wxPDF_ALIGN_MIDDLE = PDF_ALIGN_CENTER;
inline constexpr PdfAlignment wxPDF_ALIGN_BOTTOM = PDF_ALIGN_RIGHT;

inline constexpr PdfBorder wxPDF_BORDER_NONE = PDF_BORDER_NONE;
inline constexpr PdfBorder wxPDF_BORDER_LEFT = PDF_BORDER_LEFT;
inline constexpr PdfBorder wxPDF_BORDER_RIGHT = PDF_BORDER_RIGHT;
inline constexpr PdfBorder wxPDF_BORDER_TOP = PDF_BORDER_TOP;
inline constexpr PdfBorder wxPDF_BORDER_BOTTOM = PDF_BORDER_BOTTOM;
inline constexpr PdfBorder wxPDF_BORDER_FRAME = PDF_BORDER_FRAME;
