#pragma once
// The one place where the project model reads the master catalogue and the
// user parameters. The host (or the database layer) installs an
// implementation once both databases are open; tests install fakes.
#include <aquaproject/aquaproject_export.h>

#include <memory>
#include <string>
#include <vector>

/// One row of the catalogue's unit table. For a system such as "iso" or "us",
/// unitid is the ISO unit text and unit its label in the system; for "user"
/// rows, unitid is the selectable unit's label and unit the ISO unit it replaces.
struct UnitRow {
    std::string utsid;
    std::string unitid;
    std::string unit;
    double factor = 1.0;
    double summand = 0.0;
    std::string unitxml;
};

/// One row of a catalogue attribute group.
struct AttributeRow {
    std::string mtype;
    std::string vclass;
    std::string vname;
    std::string vtype;
    std::string vunit;
    std::string vdefault;
};

/// The values of one module-settings or liquid-settings row that a detail
/// takes; `found` is true when exactly one row was read.
struct SettingRow {
    bool found = false;
    std::string type;
    std::string unit;
    std::string defaultValue;
    std::string range;
    double minValue = 0.0;
    double maxValue = 0.0;
};

/// All texts are UTF-8. Every operation not overridden throws
/// std::logic_error("No database connection."); errors of a real query are
/// exceptions and pass through the model's callers as their contracts say.
class AQUAPROJECT_EXPORT ModelCatalogue {
public:
    virtual ~ModelCatalogue();
    /// Rows whose three columns match the LIKE patterns ("%": any), by unitid.
    virtual std::vector<UnitRow> GetUnits(const std::string& utsid, const std::string& unitid,
                                          const std::string& unit) const;
    /// The stored user parameter, or `defaultValue` when there is none.
    virtual std::string GetUserParameter(const std::string& name, const std::string& defaultValue) const;
    /// The attribute group's rows in the catalogue's order.
    virtual std::vector<AttributeRow> GetAttributes(const std::string& moduleType,
                                                    const std::string& attributeClass) const;
    /// The settings row of exactly these five keys.
    virtual SettingRow GetSetting(const std::string& mtype, const std::string& processId, const std::string& resin,
                                  const std::string& regid, const std::string& vname) const;
    /// GetSetting, falling back to regid "-" when nothing is found.
    virtual SettingRow GetResinSettingD(const std::string& mtype, const std::string& processId,
                                        const std::string& resin, const std::string& regid,
                                        const std::string& vname) const;
    /// The liquid-settings row of these three keys.
    virtual SettingRow GetLiquidSetting(const std::string& mtype, int liquidType, const std::string& name) const;
};

/// Installs the catalogue the model reads (null removes it). GUI thread only.
AQUAPROJECT_EXPORT void SetModelCatalogue(std::shared_ptr<const ModelCatalogue> catalogue);
/// The installed catalogue; std::logic_error("No database connection.") when none.
AQUAPROJECT_EXPORT const ModelCatalogue& GetModelCatalogue();
