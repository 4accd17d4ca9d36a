#pragma once
// The one place where the project model reads the master catalogue and the
// user parameters. By default every read goes to the open databases
// (MasterDatabase, ProjectDatabase); tests install a subclass with rows of
// their own.
#include <aquaproject/aquaproject_export.h>

#include <aquadata/dbobjects.h>

#include <memory>
#include <string>
#include <vector>

/// The catalogue's unit record under the name the model has used for it. For
/// a system such as "iso" or "us", unitid is the ISO unit text and unit its
/// label in the system; for "user" rows, unitid is the selectable unit's label
/// and unit the ISO unit it replaces.
using UnitRow = DBObjects::Unit;
/// One row of a catalogue attribute group (the catalogue's own record).
using AttributeRow = DBObjects::Attribute;

/// All texts are UTF-8. Each operation of this class forwards to the database
/// layer, with its contract: no open catalogue throws std::logic_error
/// "No database connection.", no open project database std::logic_error
/// "No database connection (Project Database)."; query errors are exceptions
/// that pass through the model's callers as their contracts say.
class AQUAPROJECT_EXPORT ModelCatalogue {
public:
    virtual ~ModelCatalogue();
    /// Rows whose three columns match the LIKE patterns ("%": any), by unitid.
    virtual std::vector<DBObjects::Unit> GetUnits(const std::string& utsid, const std::string& unitid,
                                                  const std::string& unit) const;
    /// The stored user parameter, or `defaultValue` when there is none or its
    /// query fails.
    virtual std::string GetUserParameter(const std::string& name, const std::string& defaultValue) const;
    /// The attribute group's rows in the catalogue's order.
    virtual std::vector<DBObjects::Attribute> GetAttributes(const std::string& moduleType,
                                                            const std::string& attributeClass) const;
    /// The settings row of exactly these five keys (found false for none or several).
    virtual Setting GetSetting(const std::string& mtype, const std::string& processId, const std::string& resin,
                               const std::string& regid, const std::string& vname) const;
    /// GetSetting, falling back to the catalogue's general row when the
    /// resin has none of its own.
    virtual Setting GetResinSettingD(const std::string& mtype, const std::string& processId,
                                     const std::string& resin, const std::string& regid,
                                     const std::string& vname) const;
    /// The liquid-settings row of these three keys (found false for none or several).
    virtual DBObjects::LiquidSetting GetLiquidSetting(const std::string& mtype, int liquidType,
                                                      const std::string& name) const;
    /// The distinct rows of the module table by module type; only the
    /// selectable ones when asked.
    virtual std::vector<DBObjects::Module> GetModules(bool selectableOnly) const;
};

/// Installs the catalogue the model reads; null goes back to the databases.
/// GUI thread only.
AQUAPROJECT_EXPORT void SetModelCatalogue(std::shared_ptr<const ModelCatalogue> catalogue);
/// The installed catalogue, else the one that reads the databases. Never throws.
AQUAPROJECT_EXPORT const ModelCatalogue& GetModelCatalogue();
