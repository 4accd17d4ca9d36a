#pragma once
// What of a project's tree the pages of its report part can print, chosen
// before the part's stylesheet reads it: the stylesheet's step costs what
// its pages print, not what the project holds.
#include <aquacommon/aquacommon_export.h>

#include <wx/string.h>

class wxXmlNode;

namespace aquacommon::report {

/// The bounds of the pages of the general part, as its stylesheet
/// (general_specification.xsl) prints them: besides its appendix's rows
/// (kAppendixRows, as every part's appendix), its first page shows this
/// many waters of this many details each. Of a module part, as its
/// stylesheet (module_report.xsl) prints them: besides its appendix, its
/// design page's table this many system values. A stylesheet stops where
/// the tree it is handed was chosen for other bounds than its own
/// ("unprinted/@within").
inline constexpr double kGeneralWaters = 50;
inline constexpr double kGeneralWaterDetails = 1000;
inline constexpr double kModuleSystemRows = 1400;

/// The module parts' stylesheet whose trees ChooseModulePrinted chooses
/// for; a module part of another stylesheet is handed its tree whole.
inline constexpr const char* kModuleStylesheet = "module_report.xsl";

/// Leaves in a general part's tree what its pages can print and frees the
/// rest: the first project (the stylesheet reads no other), its project
/// details in document order as far as the appendix lists them and, after
/// them where they stand, those the first page prints (class "project",
/// the information page's names: at most kAppendixRows of them); its first
/// kGeneralWaters waters with the first kGeneralWaterDetails details of
/// each of their "details", and, where none of those is a feed, the first
/// feed after them without its details (the first page heads water 0 by
/// whether the project has feeds). The counts of what is left out stand in
/// elements the stylesheet reads:
///   project/unprinted  @details the project details left out, @waters the
///                      waters left out, @within the bounds chosen for
///                      ("10000 50 1000");
///   liquid/unprinted   @details the water's details left out.
/// Any other element of the project, and its "unprinted", is left out.
/// Each node of the tree is visited once, those left out also freed.
/// Exported for the library's tests only.
AQUACOMMON_EXPORT void ChooseGeneralPrinted(wxXmlNode* root);

/// The same for a module part's tree: the first project; the details of
/// its "details" in document order as far as the appendix lists them (the
/// details of the project's other elements, an RO part's passes and
/// stages, counted where they stand), and after them those its other pages
/// print: the first of its type, title and note flags, the first
/// kModuleSystemRows system values, the first that says the plant treats
/// seawater, the last of each value the UF drawings read. Its other
/// elements stay whole. Of those, what only pages left out of `pageList`
/// (the stylesheet's page list: 1 design, 2 stages, 4 notes, 8 appendix;
/// -1 all) print is left out too: without the appendix its details are
/// not listed, without the design page its system and drawing values go,
/// and without the design and stage pages its passes. project/unprinted
/// @details counts the details left out, @within the bounds ("10000
/// 1400"). Exported for the library's tests only.
AQUACOMMON_EXPORT void ChooseModulePrinted(wxXmlNode* root, int pageList);

/// The text as XPath's number() reads it: blanks around an optional minus,
/// digits and at most one point; anything else is not a number (NaN).
double XPathNumber(const wxString& text);

} // namespace aquacommon::report
