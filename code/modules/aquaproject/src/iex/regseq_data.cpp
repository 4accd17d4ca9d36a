/*
 * Sets up steps and sums of a regeneration sequence as detail groups with fixed group names, and
 * gives two queries on a step that tolerate absent details.
 */
#include <aquaproject/regseq_data.h>

#include "project/tree_xml.h"

RegSeqStepData::RegSeqStepData(const LoggerRef& logger) : ProjectDataGroup(0, "regseqstep", logger) {}

RegSeqStepData::RegSeqStepData(int id, const LoggerRef& logger) : ProjectDataGroup(id, "regseqstep", logger) {}

// Steps without the flag become active; a stored false stays false.
void RegSeqStepData::AddDetailActive() {
    // AddDetail leaves an existing key alone (and reports nothing missing).
    DetailData active("regseqstep", "active", "bool", "-");
    active.SetValue(true);
    GetDetails()->AddDetail("regseqstep/active", active);
}

RegSeqSumData::RegSeqSumData(const LoggerRef& logger) : ProjectDataGroup(0, "regseqsum", logger) {}

RegSeqSumData::RegSeqSumData(int id, const LoggerRef& logger) : ProjectDataGroup(id, "regseqsum", logger) {}

// A step lacking the type detail matches no type, not even an empty one.
bool RegSeqStepContainsType(const RegSeqStepData& step, const std::string& type) {
    const DetailData* detail = step.FindDetail("regseqstep/type");
    return detail != nullptr && detail->GetStdStringValue() == type;
}

// An absent flag counts as inactive.
bool RegSeqStepIsActive(const RegSeqStepData& step) {
    return aquaproject::tree::BoolOr(step.FindDetail("regseqstep/active"), false);
}
