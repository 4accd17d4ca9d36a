#pragma once
// A catalogue for whole projects: the unit rows, the default details of a
// project and of its waters, the module settings and the module table.
#include "model_fake_units.h"

#include <map>
#include <set>
#include <string>
#include <vector>

namespace projecttest {

/// The units and user parameters of FakeUnitCatalogue, and:
///  - the attribute group "liquid" of "BASE": every detail a water carries
///    (each ion's ".meql", ".mgl", ".orig" and ".unit", the free ions'
///    ".name", temperature, pH, flow, quality values, analysis type and
///    switches, water type, the optional parameters, the summary values);
///  - the attribute group "project" of every module type: header, status,
///    message flags, unit systems, arrangement and the project-level values
///    of the balanced blend;
///  - the settings `settings` (name -> default, type "double") for every module type;
///  - the module table `modules`.
class DesignCatalogue : public modeltest::FakeUnitCatalogue {
public:
    DesignCatalogue();

    std::map<std::string, std::string> settings;
    std::vector<DBObjects::Module> modules;
    /// Keys ("liquid/water.type") the attribute groups leave out.
    std::set<std::string> omitted;

    std::vector<AttributeRow> GetAttributes(const std::string& moduleType,
                                            const std::string& attributeClass) const override;
    Setting GetSetting(const std::string& mtype, const std::string& processId, const std::string& resin,
                       const std::string& regid, const std::string& vname) const override;
    std::vector<DBObjects::Module> GetModules(bool selectableOnly) const override;
};

} // namespace projecttest
