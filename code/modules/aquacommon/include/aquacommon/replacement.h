#pragma once
// Replacements of the placeholder texts of plant drawings: each names the id
// of an SVG text element and gives the text shown in its place.
#include <aquacommon/aquacommon_export.h>
#include <aquacommon/xml_node_view.h>
#include <aquadata/dbobjects.h>

#include <functional>
#include <string>
#include <vector>

#include <wx/string.h>

/// One replacement: the element id and the text to show. Immutable after
/// construction; held as std::shared_ptr<TextReplaceMapping> in a graphic's
/// list of replacements.
class AQUACOMMON_EXPORT TextReplaceMapping {
public:
    explicit TextReplaceMapping(const wxString& id);
    virtual ~TextReplaceMapping();
    /// The text to show under the unit system ("iso", "us", "user").
    virtual wxString GetDisplayValue(const wxString& unitSystem) const = 0;

    wxString GetId() const;

private:
    wxString m_id;
};

/// A replacement with a fixed text, the same under every unit system.
class AQUACOMMON_EXPORT StaticReplaceMapping : public TextReplaceMapping {
public:
    StaticReplaceMapping(const wxString& id, const wxString& value);
    ~StaticReplaceMapping() override;
    wxString GetDisplayValue(const wxString& unitSystem) const override;

private:
    wxString m_value;
};

namespace dvMapReplacementsXml {

/// Rewrites the `value` of every "T_DETAIL" row with the text of the detail it
/// names ("class/name", placed in the project tree by liquid, step, filter,
/// compartment and component; -1: not given), read from the project XML below
/// `projectRoot`; a "T_DETAIL_REPLACE" row gets `replace` of that text. Other
/// rows stay unchanged. A detail that can't be found gives an empty text.
/// Numeric values are written with `precision` significant digits and '.';
/// `displayUnit` appends " " + unit unless the unit is empty, "-" or "n/a".
/// All texts are UTF-8. An empty `replace` meeting a "T_DETAIL_REPLACE" row
/// throws std::bad_function_call; rows before it keep their new values.
AQUACOMMON_EXPORT void FillMapping(XmlNodeView<WxXmlBackend> projectRoot,
                                   std::vector<DBObjects::TextToDetailMapping>& rows,
                                   std::function<std::string(const std::string&)> replace);

} // namespace dvMapReplacementsXml
