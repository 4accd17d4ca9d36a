#pragma once
// The one place where the project model reads the master catalogue and the
// user parameters. By default every read goes to the open databases
// (MasterDatabase, ProjectDatabase); tests install a subclass with rows of
// their own.
#include <aquaproject/aquaproject_export.h>

#include <aquadata/dbobjects.h>

#include <map>
#include <memory>
#include <string>
#include <utility>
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
    virtual Setting GetResinSettingD(const std::string& mtype, const std::string& processId, const std::string& resin,
                                     const std::string& regid, const std::string& vname) const;
    /// The liquid-settings row of these three keys (found false for none or several).
    virtual DBObjects::LiquidSetting GetLiquidSetting(const std::string& mtype, int liquidType,
                                                      const std::string& name) const;
    /// The variable names of the module type's functions, each with 0.
    virtual std::map<std::string, double> GetOCRelevantParameter(const std::string& moduleType) const;
    /// The formula references of one use in sequence order, each with its
    /// function definition (formula or lookup table) and reference name.
    virtual std::vector<std::pair<DBObjects::MathExpressionDefinition, std::string>>
    GetMathExpressions(const std::string& moduleType, const std::string& processId, const std::string& resin,
                       const std::string& regenerantId, const std::string& functionName) const;
    /// The offered resins that have settings, by name.
    virtual std::vector<std::string> GetResinNames() const;
    /// The resin's pressure-drop coefficient; 0 without one.
    virtual double GetPressureDropCoefficient(const std::string& resin) const;
    /// The distinct rows of the module table by module type; only the
    /// selectable ones when asked.
    virtual std::vector<DBObjects::Module> GetModules(bool selectableOnly) const;
    /// The regeneration step type of that module type and id; empty texts and
    /// both input flags false when there is none (or several).
    virtual DBObjects::RegSeqType GetRegSeqStepType(const std::string& mtype, const std::string& id) const;
    /// The module type's regeneration step types, mediums and flow
    /// directions, each ordered by label.
    virtual std::vector<DBObjects::RegSeqType> GetRegSeqStepTypes(const std::string& mtype) const;
    virtual std::vector<DBObjects::RegSeqMedium> GetRegSeqMediumTypes(const std::string& mtype) const;
    virtual std::vector<DBObjects::RegSeqDirection> GetRegSeqStepDirections(const std::string& mtype) const;
};

/// Installs the catalogue the model reads; null goes back to the databases.
/// GUI thread only.
AQUAPROJECT_EXPORT void SetModelCatalogue(std::shared_ptr<const ModelCatalogue> catalogue);
/// The installed catalogue, else the one that reads the databases. Never throws.
AQUAPROJECT_EXPORT const ModelCatalogue& GetModelCatalogue();
