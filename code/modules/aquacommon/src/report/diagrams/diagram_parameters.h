#pragma once
// Reading the "parameter" children of a report "diagram" element.
#include <aquacommon/utf8.h>

#include <wx/string.h>
#include <wx/xml/xml.h>

#include <optional>

namespace aquacommon::diagrams {

/// The leading decimal number of a text: optional blanks and sign, then
/// digits; 0 when there is none ("3.5" gives 3, "x" gives 0). Numbers beyond
/// the int range give its nearest limit.
int LeadingInt(const wxString& text);

/// The whole text as a whole number (optional sign and digits, nothing
/// else, within the int range); nothing otherwise.
std::optional<int> WholeInt(const wxString& text);

/// A report flag: true only for "true" exactly.
inline bool IsTrue(const wxString& value) { return value == wxS("true"); }

/// Calls f(name, value, parameter element) for every element child named
/// "parameter", in document order; the attributes default to empty texts.
/// A value is a project's text the diagrams draw: the characters the
/// graphics library refuses to draw (which would end the diagram there)
/// are replaced by U+FFFD.
template <class F>
void ForEachParameter(const wxXmlNode* element, F&& f) {
    if (!element) return;
    for (const wxXmlNode* child = element->GetChildren(); child; child = child->GetNext()) {
        if (child->GetType() != wxXML_ELEMENT_NODE || child->GetName() != wxS("parameter")) continue;
        f(child->GetAttribute(wxS("name"), wxString()),
          aquacommon::DrawableText(child->GetAttribute(wxS("value"), wxString())), *child);
    }
}

} // namespace aquacommon::diagrams
