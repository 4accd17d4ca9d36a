#pragma once
// A catalogue for the ion-exchange and RO trees: the default groups of every
// node kind and the regeneration step types, mediums and directions.
#include "design_catalogue.h"

#include <map>
#include <string>
#include <vector>

namespace projecttest {

/// DesignCatalogue, and for every module type the attribute groups "step", "stepcomp", "filter", "filtcomp",
/// "compartment", "compcomp" (one double "<group>/value" = 1.5 each, with
/// "step/number.components" = 0 and "stepcomp/has.conditioning" = false), "regseqstep" (every detail a
/// sequence row carries) and "feedcompound", with the arrangement,
/// regeneration and ion-exchange details added to the "project" group. Step types: "REGSEQ_BACKWASH" and
/// "REGSEQ_REGENERATION" take velocity and time input, "REGSEQ_SOAKING"
/// time only, "REGSEQ_DRAIN" neither. `groupReads` counts attribute queries
/// by group.
class IexCatalogue : public DesignCatalogue {
public:
    IexCatalogue();

    /// Rows added to (or making) each group.
    std::map<std::string, std::vector<AttributeRow>> groups;
    std::vector<DBObjects::RegSeqType> stepTypes;
    mutable std::map<std::string, int> groupReads;

    std::vector<AttributeRow> GetAttributes(const std::string& moduleType,
                                            const std::string& attributeClass) const override;
    DBObjects::RegSeqType GetRegSeqStepType(const std::string& mtype, const std::string& id) const override;
    std::vector<DBObjects::RegSeqType> GetRegSeqStepTypes(const std::string& mtype) const override;
    std::vector<DBObjects::RegSeqMedium> GetRegSeqMediumTypes(const std::string& mtype) const override;
    std::vector<DBObjects::RegSeqDirection> GetRegSeqStepDirections(const std::string& mtype) const override;
};

} // namespace projecttest
