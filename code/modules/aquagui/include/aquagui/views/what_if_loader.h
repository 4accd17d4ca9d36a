#pragma once
// The rows of a what-if search, from the master catalogue's what-if tables:
// each catalogue row names two project details, the one the search varies
// and the target the user enters. Step tables serve ion-exchange designs:
// their rows name regeneration-step types, matched against the steps of one
// component. GUI thread only (the catalogue session).
#include <aquagui/aquagui_export.h>

#include <aquaproject/regseq_data.h>

#include <wx/string.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

class DetailData;
class Project;

/// One value of a row: its translated label and the project detail it
/// shows (not owned; null when the project lacks the detail).
struct WifDataPoint {
    wxString label;
    DetailData* detail = nullptr;
};

/// `first` is the varied detail (whose value the search finds), `second`
/// the target (whose value the user enters).
using WifRow = std::pair<WifDataPoint, WifDataPoint>;
using WifRows = std::vector<WifRow>;
/// (text to find, text to put in its place), applied in order to every
/// label before it is translated.
using WifLabelReplacements = std::vector<std::pair<wxString, wxString>>;
/// The regeneration steps of one component, walked in key order.
using WifStepIterator = std::map<long, RegSeqStepData>::iterator;

/// Every function returns an empty list for a null project (and asks the
/// catalogue nothing) and takes the module type from the project. Errors of
/// the catalogue (no open catalogue, a bad row) and of Project::FindDetail
/// (an unknown step) pass; nothing is returned then. A detail the project
/// lacks gives a point without detail; the row stays.
///
/// Step rows: when both details of a catalogue row have an empty type the
/// row is looked up by its ids. Otherwise the n-th step of the first
/// detail's type is paired with the n-th step of the second detail's type,
/// counted in key order over the same steps; the first label of the second
/// and later pairs ends with " (2)", " (3)" ... A type matches itself, and
/// "REGSEQ_REG" and "REGSEQ_REG_FIRST" match each other.
namespace WhatIfGridPairLoader {

/// One row per row of the table, in catalogue order.
AQUAGUI_EXPORT WifRows GetTable(Project* project, const std::string& table, const WifLabelReplacements& replacements);

/// `prefix`, then one row (by ids) per row of the table whose two details
/// belong to the step.
AQUAGUI_EXPORT WifRows GetTableForStep(Project* project, const std::string& table, int stepId,
                                       const WifLabelReplacements& replacements, const WifRows& prefix);

/// `prefix`, then the step rows of every row of the table whose two details
/// belong to the step, over the steps [begin, end).
AQUAGUI_EXPORT WifRows GetTableForStep(Project* project, const std::string& table, int stepId,
                                       const WifLabelReplacements& replacements, WifStepIterator begin,
                                       WifStepIterator end, const WifRows& prefix);

/// The rows of `table` for `stepId`, then those of `table2` for `stepId2`,
/// only rows whose two details both have an empty type, by ids.
AQUAGUI_EXPORT WifRows GetTableForSteps(Project* project, const std::string& table, int stepId,
                                        const std::string& table2, int stepId2,
                                        const WifLabelReplacements& replacements);

/// `prefix`, the step rows of `table` over steps 1, `prefix2`, the step
/// rows of `table2` over steps 2.
AQUAGUI_EXPORT WifRows GetTableForSteps(Project* project, const std::string& table, int stepId,
                                        const std::string& table2, int stepId2,
                                        const WifLabelReplacements& replacements, WifStepIterator begin,
                                        WifStepIterator end, WifStepIterator begin2, WifStepIterator end2,
                                        const WifRows& prefix, const WifRows& prefix2);

/// The same as the GetTableForStep of the same arguments.
AQUAGUI_EXPORT WifRows GetTableForAnionerOnlyStep(Project* project, const std::string& table, int stepId,
                                                  const WifLabelReplacements& replacements, const WifRows& prefix);
AQUAGUI_EXPORT WifRows GetTableForAnionerOnlyStep(Project* project, const std::string& table, int stepId,
                                                  const WifLabelReplacements& replacements, WifStepIterator begin,
                                                  WifStepIterator end, const WifRows& prefix);

} // namespace WhatIfGridPairLoader
