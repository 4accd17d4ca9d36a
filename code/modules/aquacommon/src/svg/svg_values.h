#pragma once
// The values SVG drawings carry in attributes and style declarations, read
// the same way by every reader of drawings: numbers and lengths
// (svg_numbers.h), style declarations and paint properties
// (svg_style_text.h), and here colours, font-family lists and transform
// lists with the matrix arithmetic they need. Nothing here throws, draws or
// depends on where a drawing goes; path data and viewBox text are read by
// SvgPathParser (aquacommon/svg/svg_path_parser.h).
#include <aquacommon/pdf/pdf_types.h>
#include <aquacommon/svg/svg_path_parser.h>

#include "svg_numbers.h"
#include "svg_style_text.h"

#include <wx/string.h>

namespace aquacommon::svg {

/// A colour as SVG writes it: "#rgb", "#rrggbb", "rgb(r, g, b)" (integers
/// or percentages, clamped to 0..255, as CSS clamps them) or one of SVG's
/// colour keywords (any case), blanks around it allowed. False, `colour`
/// unchanged, for anything else.
bool ReadColour(const wxString& text, PdfColour& colour);

/// A font-family list as one text: the families in order, separated by ","
/// without quotes or blanks around them; empty when it names none.
wxString FamilyList(const wxString& value);

/// A transform list ("translate(10 20) rotate(45)": matrix, translate,
/// scale, rotate, skewX and skewY, separated by blanks or commas) as one
/// matrix; false when the text is not such a list.
bool ReadTransformList(const wxString& text, SvgMatrix& result);

/// The product a·b (b applied first).
SvgMatrix Multiply(const SvgMatrix& a, const SvgMatrix& b);
/// The inverse; false when the matrix is singular or it or its inverse is
/// not finite.
bool Invert(const SvgMatrix& m, SvgMatrix& inverse);
bool IsIdentity(const SvgMatrix& m);

} // namespace aquacommon::svg
