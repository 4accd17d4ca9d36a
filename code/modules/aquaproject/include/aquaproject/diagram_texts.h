#pragma once
// Project values in plant drawings: the catalogue lists, per drawing, which
// SVG text elements show a project detail or a fixed text. These turn such a
// list and an open project into the drawing with its text replacements.
// GUI thread only, like the project they read.
#include <aquaproject/aquaproject_export.h>

#include <aquacommon/replacement.h>
#include <aquacommon/svg/svg_graphic_info.h>
#include <aquadata/dbobjects.h>

#include <wx/string.h>

#include <functional>
#include <string>

class DetailData;
class Project;

/// A replacement bound to a live project detail: its text is read from the
/// detail every time it is asked for, so a shown drawing follows later
/// changes of the project. The detail is not owned and may be null; when
/// set it must outlive the replacement (a detail lives as long as its
/// project and is never moved while it is there).
class AQUAPROJECT_EXPORT DetailReplaceMapping : public TextReplaceMapping {
public:
    /// `precision`: the decimals handed to the detail's number formatting;
    /// `withUnit`: the value is shown in the requested unit system, followed
    /// by a blank and that system's unit label.
    DetailReplaceMapping(const wxString& id, DetailData* detail, int precision, bool withUnit);
    ~DetailReplaceMapping() override;

    /// No detail: the empty text. With unit: the value converted into
    /// `unitSystem` and its label (a number detail throws std::out_of_range
    /// for an unregistered system). Without unit: the stored ISO value,
    /// whatever the unit system. Texts, dates and flags show their text form.
    wxString GetDisplayValue(const wxString& unitSystem) const override;

private:
    DetailData* m_detail;
    int m_precision;
    bool m_withUnit;
};

/// The drawing `record.filename` from the image archive "aquabase.zrc" in
/// `resourcePath` (a folder ending in its separator), with one replacement
/// per row of `record.mappings`, in row order (an entry may be empty):
///  - "T_DETAIL": the detail `value` (a detail key, UTF-8) at the row's
///    liquid (0 or more: that liquid's detail) or tree position (-1 leaves a
///    level out), as a DetailReplaceMapping with the row's precision and
///    displayUnit. A detail that isn't there, also one under a tree position
///    the project doesn't have, gives the fixed text
///    "DETAIL NOT FOUND: <value>, <liquid>, <step>, <filter>, <compartment>,
///    <component>" so the drawing shows the fault in place of the value.
///  - "T_DETAIL_REPLACE": the same detail's text passed through `translate`
///    (UTF-8 in and out) once, now; no entry when the detail isn't there.
///  - "T_STATIC": the row's value text as it is.
///  - any other type: no entry (the element keeps its drawn text).
/// `unitSystem` is the system the replacements are shown in.
///
/// A null project gives an empty graphic (no document, unit system "iso",
/// no replacements) and reads nothing. Otherwise the graphic's constructor
/// writes its two trace lines to standard output and loads the drawing.
///
/// Throws what the archive load throws (std::runtime_error "SvgRenderer:
/// File not found in archive" for a missing drawing, see ArchiveLoadPolicy),
/// DetailTypeError when a "T_DETAIL_REPLACE" detail holds no text, and
/// std::bad_function_call when an empty `translate` is needed.
AQUAPROJECT_EXPORT SvgGraphicInfo<ArchiveLoadPolicy>
FromDbGraphicInfo(const DBObjects::GraphicInfo& record, Project* project, const wxString& resourcePath,
                  std::function<std::string(std::string)> translate, const std::string& unitSystem);
