#pragma once
// The regeneration sequence of a resin component: one group per step and one
// per medium total, and the record in which a component's totals travel.
#include <aquaproject/aquaproject_export.h>
#include <aquaproject/logger.h>
#include <aquaproject/project_data_group.h>

#include <wx/string.h>

#include <string>

/// One step of a regeneration sequence: an id and details of class
/// "regseqstep" ("regseqstep/type", "regseqstep/medium", "regseqstep/active",
/// "regseqstep/removeable", and the quantities the sequence rows carry).
/// Element name "regseqstep"; loaded and saved as a plain data group.
class AQUAPROJECT_EXPORT RegSeqStepData : public ProjectDataGroup {
public:
    /// Id 0, no details.
    explicit RegSeqStepData(const LoggerRef& logger);
    RegSeqStepData(int id, const LoggerRef& logger);

    /// Adds "regseqstep/active" (bool, unit "-", true) when the step lacks
    /// it; an existing detail keeps its value.
    void AddDetailActive();
};

/// The total of one medium over a component's sequence: details
/// "regseqsum/medium" (text) and "regseqsum/sum" (double). Element name
/// "regseqsum".
class AQUAPROJECT_EXPORT RegSeqSumData : public ProjectDataGroup {
public:
    explicit RegSeqSumData(const LoggerRef& logger);
    RegSeqSumData(int id, const LoggerRef& logger);
};

/// One regeneration sum as a whole: the two detail keys it lives under and
/// their values.
struct MediumSumsData {
    wxString mediumKey;
    wxString medium;
    wxString sumKey;
    double sum = 0.0;
};

/// True when the step's "regseqstep/type" equals `type` byte for byte (UTF-8,
/// case-sensitive). A step without the detail has no type: false (the missing
/// key is logged). A type detail that is not a text throws DetailTypeError.
AQUAPROJECT_EXPORT bool RegSeqStepContainsType(const RegSeqStepData& step, const std::string& type);
/// The bool value of "regseqstep/active"; false for a step without it (the
/// missing key is logged). Another type throws DetailTypeError.
AQUAPROJECT_EXPORT bool RegSeqStepIsActive(const RegSeqStepData& step);
