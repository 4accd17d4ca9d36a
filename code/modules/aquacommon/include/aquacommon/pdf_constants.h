#pragma once
// Alignment and border values of the PDF writer, as the report XML readers
// (XMLHelpers) return them and the PDF layer takes them. The numbers are
// fixed: report code passes them on unchanged.

/// Horizontal alignment of a cell's text.
enum wxPdfAlignment {
    wxPDF_ALIGN_LEFT = 0,
    wxPDF_ALIGN_CENTER = 1,
    wxPDF_ALIGN_RIGHT = 2,
    wxPDF_ALIGN_JUSTIFY = 3,
    wxPDF_ALIGN_TOP = wxPDF_ALIGN_LEFT,
    wxPDF_ALIGN_MIDDLE = wxPDF_ALIGN_CENTER,
    wxPDF_ALIGN_BOTTOM = wxPDF_ALIGN_RIGHT
};

/// Border bits of a cell; combine with |.
enum wxPdfBorder {
    wxPDF_BORDER_NONE = 0x0000,
    wxPDF_BORDER_LEFT = 0x0001,
    wxPDF_BORDER_RIGHT = 0x0002,
    wxPDF_BORDER_TOP = 0x0004,
    wxPDF_BORDER_BOTTOM = 0x0008,
    wxPDF_BORDER_FRAME = 0x000F
};
