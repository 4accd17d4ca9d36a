#pragma once
// Typed readers of one wxXmlNode's attributes, node text and tree merging.
// The attribute readers take a node that must not be null; none of them
// throws. Absent attributes read as the default text given per reader, so an
// absent attribute and one holding that text give the same result.
#include <aquacommon/aquacommon_export.h>
#include <aquacommon/pdf_constants.h>

#include <memory>
#include <utility>
#include <vector>

#include <wx/gdicmn.h>
#include <wx/string.h>

class wxXmlNode;

namespace XMLHelpers {

/// "align" (default "left"), any case: "right", "center", else left.
AQUACOMMON_EXPORT wxPdfAlignment AttributeAsAlignment(const wxXmlNode* node);
/// True only when the whole text (default "0") is a base-10 integer equal to 1.
AQUACOMMON_EXPORT bool AttributeAsBool(const wxXmlNode* node, const wxString& name);
/// "border" (default empty), any case: the bits of each of L, R, T, B found in it.
AQUACOMMON_EXPORT int AttributeAsBorderType(const wxXmlNode* node);
/// The number (default "0.0") read with '.' whatever the locale; 0 when empty.
AQUACOMMON_EXPORT double AttributeAsDouble(const wxXmlNode* node, const wxString& name);
/// The whole text (default "0") as a 32-bit base-10 integer; 0 when it is not one.
AQUACOMMON_EXPORT int AttributeAsInt(const wxXmlNode* node, const wxString& name);
/// As AttributeAsInt: the value stays within 32 bits.
AQUACOMMON_EXPORT long AttributeAsLong(const wxXmlNode* node, const wxString& name);
/// The value (default empty) translated through the application's current
/// translations (any catalogue); the value itself when there is none.
AQUACOMMON_EXPORT wxString AttributeAsLocalizedString(const wxXmlNode* node, const wxString& name);
/// The value unchanged, or the default when absent.
AQUACOMMON_EXPORT wxString AttributeAsString(const wxXmlNode* node, const wxString& name, const wxString& defaultValue);
/// The two attributes (x name, y name) read as numbers and truncated toward
/// zero; each absent one takes the default point's coordinate.
AQUACOMMON_EXPORT wxPoint AttributePairAsPoint(const wxXmlNode* node, const std::pair<wxString, wxString>& names,
                                               const wxPoint& defaultPoint);
/// Content of the node's first text or CDATA child; empty when there is none
/// or the node is null.
AQUACOMMON_EXPORT wxString GetNodeContent(const wxXmlNode* node);
/// A deep copy of the first node with deep copies of the children of every
/// further node appended in order; the caller owns it, the inputs stay
/// unchanged. Null for an empty list.
AQUACOMMON_EXPORT std::unique_ptr<wxXmlNode> MergeNodes(const std::vector<wxXmlNode*>& nodes);
/// The text with every markup tag removed: from a "<" up to and including
/// the next ">" is dropped ("m<sup>3</sup>/h" gives "m3/h"); a ">" outside a
/// tag stays, everything after an unclosed "<" is dropped.
AQUACOMMON_EXPORT wxString StringWithoutMarkUp(const wxString& text);

} // namespace XMLHelpers
