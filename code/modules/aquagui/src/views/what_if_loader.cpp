/*
 * Builds the row pairs of the what-if grid from the catalogue tables of the master database. A
 * catalogue row names two details by key, and the lookups here turn those keys into pointers to
 * the project's own DetailData. The functions without step iterators look the details up by the
 * ids in the row. Those with iterators do so for rows without step types and pair steps from the
 * given range for the others. Prefix rows come before the catalogue's; a null project gives an
 * empty table, without the prefix.
 */
#include <aquagui/views/what_if_loader.h>

#include <aquadata/dbobjects.h>
#include <aquadata/masterdatabase.h>
#include <aquaproject/detail_data.h>
#include <aquaproject/project.h>

#include <wx/translation.h>

#include <vector>

namespace WhatIfGridPairLoader {

namespace {

using Catalogue = std::vector<DBObjects::WhatIfPair>;

// The replacements run before the translation, so the catalogue of translations must hold the text
// with the replacements made. They run in order, and a later one sees the result of an earlier
// one. An empty search text is skipped.
wxString Label(const std::string& stored, const WifLabelReplacements& replacements) {
    wxString label = wxString::FromUTF8(stored.data(), stored.size());
    for (const auto& [find, put] : replacements)
        if (!find.empty()) label.Replace(find, put, true);
    return wxGetTranslation(label);
}

// The result goes into the pair unchecked: with null the row keeps its label and its place but has
// no detail.
DetailData* FindById(Project& project, const DBObjects::WhatIfDetail& d) {
    return project.FindDetail(wxString::FromUTF8(d.detail.data(), d.detail.size()), static_cast<long>(d.liquidid),
                              d.stepid, d.filterid, d.compartid, d.compid);
}

WifRow MakeDataPointPair(Project& project, const DBObjects::WhatIfPair& row, const WifLabelReplacements& replacements) {
    WifRow pair;
    pair.first = {Label(row.first.label, replacements), FindById(project, row.first)};
    pair.second = {Label(row.second.label, replacements), FindById(project, row.second)};
    return pair;
}

// Regeneration and first regeneration stand for each other in both directions; other types must be
// equal. An empty type matches only a step whose type is empty too.
bool StepTypesMatch(const std::string& stepType, const std::string& type) {
    if (stepType == type) return true;
    const auto either = [&](const char* a, const char* b) { return stepType == a && type == b; };
    return either("REGSEQ_REG", "REGSEQ_REG_FIRST") || either("REGSEQ_REG_FIRST", "REGSEQ_REG");
}

// A step without a type detail counts as type "", so it matches no named type.
std::string StepType(RegSeqStepData& step) {
    const DetailData* type = step.FindDetail(wxS("regseqstep/type"));
    return type != nullptr ? type->GetStdStringValue() : std::string();
}

// Three steps of the first type and two of the second give two rows; the third step gets none.
void AppendStepPairs(Project& project, const DBObjects::WhatIfPair& row, const WifLabelReplacements& replacements,
                     WifStepIterator begin, WifStepIterator end, WifRows& rows) {
    // A row that names no type on either side gives one pair, whatever the range holds.
    if (row.first.type.empty() && row.second.type.empty()) {
        rows.push_back(MakeDataPointPair(project, row, replacements));
        return;
    }
    // The n-th step of the first type goes with the n-th step of the second
    // type: one walk collects the partners in key order, a second pairs them,
    // so that a component with thousands of steps costs thousands of steps,
    // not millions.
    std::vector<RegSeqStepData*> partners;
    // The pointers stay valid because neither walk adds or removes steps.
    for (auto t = begin; t != end; ++t)
        if (StepTypesMatch(StepType(t->second), row.second.type)) partners.push_back(&t->second);
    // Without a partner there is no row at all, rather than one with an empty half.
    if (partners.empty()) return;
    const wxString firstKey = wxString::FromUTF8(row.first.detail.data(), row.first.detail.size());
    const wxString secondKey = wxString::FromUTF8(row.second.detail.data(), row.second.detail.size());
    const wxString firstLabel = Label(row.first.label, replacements);
    const wxString secondLabel = Label(row.second.label, replacements);
    std::size_t pairs = 0;
    for (auto s = begin; s != end && pairs < partners.size(); ++s) {
        if (!StepTypesMatch(StepType(s->second), row.first.type)) continue;
        // The first pair keeps the plain label; the second, with pairs at 1, gets " (2)". The
        // second label stays unnumbered.
        const wxString suffix = pairs == 0 ? wxString() : wxString::Format(wxS(" (%zu)"), pairs + 1);
        WifRow pair;
        // The keys are looked up within the steps themselves; the ids of the catalogue row play no
        // part here.
        pair.first = {firstLabel + suffix, s->second.FindDetail(firstKey)};
        pair.second = {secondLabel, partners[pairs]->FindDetail(secondKey)};
        rows.push_back(std::move(pair));
        ++pairs;
    }
}

} // namespace

WifRows GetTable(Project* project, const std::string& table, const WifLabelReplacements& replacements) {
    if (project == nullptr) return {};
    const Catalogue catalogue = MasterDatabase::GetWhatIfTable(project->GetModuleType(), table);
    WifRows rows;
    for (const DBObjects::WhatIfPair& row : catalogue) rows.push_back(MakeDataPointPair(*project, row, replacements));
    return rows;
}

WifRows GetTableForStep(Project* project, const std::string& table, int stepId,
                        const WifLabelReplacements& replacements, const WifRows& prefix) {
    if (project == nullptr) return {};
    const Catalogue catalogue = MasterDatabase::GetWhatIfTable(project->GetModuleType(), table, stepId);
    WifRows rows = prefix;
    for (const DBObjects::WhatIfPair& row : catalogue) rows.push_back(MakeDataPointPair(*project, row, replacements));
    return rows;
}

// The iterators are handed on by value, so each catalogue row walks the range from its beginning.
WifRows GetTableForStep(Project* project, const std::string& table, int stepId,
                        const WifLabelReplacements& replacements, WifStepIterator begin, WifStepIterator end,
                        const WifRows& prefix) {
    if (project == nullptr) return {};
    const Catalogue catalogue = MasterDatabase::GetWhatIfTable(project->GetModuleType(), table, stepId);
    WifRows rows = prefix;
    for (const DBObjects::WhatIfPair& row : catalogue) AppendStepPairs(*project, row, replacements, begin, end, rows);
    return rows;
}

// No steps are given here, so rows that name a step type are left out.
WifRows GetTableForSteps(Project* project, const std::string& table, int stepId, const std::string& table2, int stepId2,
                         const WifLabelReplacements& replacements) {
    if (project == nullptr) return {};
    const std::string module = project->GetModuleType();
    const Catalogue first = MasterDatabase::GetWhatIfTable(module, table, stepId);
    const Catalogue second = MasterDatabase::GetWhatIfTable(module, table2, stepId2);
    WifRows rows;
    for (const Catalogue* catalogue : {&first, &second})
        for (const DBObjects::WhatIfPair& row : *catalogue)
            if (row.first.type.empty() && row.second.type.empty())
                rows.push_back(MakeDataPointPair(*project, row, replacements));
    return rows;
}

// The order is prefix, first table, prefix2, second table; each table pairs steps from its own
// range.
WifRows GetTableForSteps(Project* project, const std::string& table, int stepId, const std::string& table2, int stepId2,
                         const WifLabelReplacements& replacements, WifStepIterator begin, WifStepIterator end,
                         WifStepIterator begin2, WifStepIterator end2, const WifRows& prefix, const WifRows& prefix2) {
    if (project == nullptr) return {};
    const std::string module = project->GetModuleType();
    const Catalogue first = MasterDatabase::GetWhatIfTable(module, table, stepId);
    const Catalogue second = MasterDatabase::GetWhatIfTable(module, table2, stepId2);
    WifRows rows = prefix;
    for (const DBObjects::WhatIfPair& row : first) AppendStepPairs(*project, row, replacements, begin, end, rows);
    rows.insert(rows.end(), prefix2.begin(), prefix2.end());
    for (const DBObjects::WhatIfPair& row : second) AppendStepPairs(*project, row, replacements, begin2, end2, rows);
    return rows;
}

// Gives the same rows as GetTableForStep without iterators.
WifRows GetTableForAnionerOnlyStep(Project* project, const std::string& table, int stepId,
                                   const WifLabelReplacements& replacements, const WifRows& prefix) {
    return GetTableForStep(project, table, stepId, replacements, prefix);
}

WifRows GetTableForAnionerOnlyStep(Project* project, const std::string& table, int stepId,
                                   const WifLabelReplacements& replacements, WifStepIterator begin, WifStepIterator end,
                                   const WifRows& prefix) {
    return GetTableForStep(project, table, stepId, replacements, begin, end, prefix);
}

} // namespace WhatIfGridPairLoader
