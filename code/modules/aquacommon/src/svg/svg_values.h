#pragma once
// The values SVG drawings carry in attributes and style declarations, read
// the same way by every reader of drawings: numbers and lengths
// (svg_numbers.h), style declarations and paint properties
// (svg_style_text.h), and colours, font-family lists and transform lists
// with the matrix arithmetic they need (the part that other libraries read
// too is declared in aquacommon/svg/svg_values.h). Nothing here throws, draws or
// depends on where a drawing goes; path data and viewBox text are read by
// SvgPathParser (aquacommon/svg/svg_path_parser.h).
#include <aquacommon/pdf/pdf_types.h>
#include <aquacommon/svg/svg_drawing.h>
#include <aquacommon/svg/svg_path_parser.h>
#include <aquacommon/svg/svg_values.h>

#include "svg_numbers.h"
#include "svg_style_text.h"

#include <wx/string.h>

class wxXmlNode;

namespace aquacommon::svg {

bool IsIdentity(const SvgMatrix& m);

/// A preserveAspectRatio as it places a viewBox; SVG's default (centred,
/// scaled to fit) for a text longer than a placement can be.
SvgPlacement ReadPlacement(const wxString& text);

/// The value of the node's attribute `name`, without copying it; null when
/// it has none. A value read at every drawing of an element is looked at
/// in place: copying it would cost its length each time.
const wxString* FindAttribute(const wxXmlNode* node, const wxString& name);

} // namespace aquacommon::svg
