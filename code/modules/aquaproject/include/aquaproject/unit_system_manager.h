#pragma once
// Process-wide unit systems ("iso", "us", "user") and conversions of values
// and unit labels between ISO units and a named system.
//
// Conversion rule for every unit: ISO = (system value + summand) * factor,
// system value = ISO / factor - summand. Unit texts and system names are UTF-8
// byte strings, matched exactly whatever the C library's locale.
#include <aquaproject/aquaproject_export.h>
#include <aquaproject/model_catalogue.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

struct UnitInfo {
    std::string label;
    double factor = 1.0;
    double summand = 0.0;
};

/// One unit system: ISO unit text -> its unit in this system.
class AQUAPROJECT_EXPORT UnitSystem {
public:
    using UnitMap = std::map<std::string, UnitInfo, std::less<>>;

    /// Loads every unit of catalogue system `name` (GetModelCatalogue); a later
    /// row with the same unitid wins. Catalogue exceptions leave the constructor.
    explicit UnitSystem(const std::string& name);
    virtual ~UnitSystem();

    const std::string& GetName() const { return m_name; }
    /// Value unchanged for an empty or unknown unit (unknown: reported on stderr).
    double FromISO(const std::string& unit, double value) const;
    double ToISO(const std::string& unit, double value) const;
    /// Label of the unit; "" for an empty or unknown unit; "[label]" with brackets.
    std::string GetUnit(const std::string& unit, bool withBrackets) const;
    /// Takes labels and conversions of the base system's rows for units this
    /// system already holds; adds and removes nothing.
    void InitializeBaseSystem(const std::string& baseSystem);
    /// Uses the selectable unit `userUnit` for `isoUnit`; no matching row: no change.
    void UpdateUserUnitInfo(const std::string& isoUnit, const std::string& userUnit);

private:
    const UnitInfo* Find(const std::string& unit) const;

    std::string m_name;
    std::shared_ptr<UnitMap> m_units;
};

/// Static only. Before Init every FromISO/ToISO throws and every label is "".
/// Runs on the GUI thread; nothing is locked.
class AQUAPROJECT_EXPORT UnitSystemManager {
public:
    UnitSystemManager() = delete;

    /// Builds "iso" and "us" if missing, then, once per process, the user
    /// system from the four user parameters, all read from GetModelCatalogue().
    /// Database errors (none open: std::logic_error) propagate; systems
    /// completed before stay, and a later Init builds what is missing.
    static void Init();
    /// Drops every system (the state before Init); for shutdown and tests.
    static void Reset();

    /// Throws std::out_of_range("invalid map<K, T> key") for an unregistered system.
    static double FromISO(const std::string& unit, const std::string& unitSystem, double value);
    static double ToISO(const std::string& unit, const std::string& unitSystem, double value);
    static double FromISO(const std::u8string& unit, const std::string& unitSystem, double value);
    static double ToISO(const std::u8string& unit, const std::string& unitSystem, double value);
    /// "" for an empty unit, an unknown system or an unknown unit.
    static std::string GetUnit(const std::string& unit, const std::string& unitSystem, bool withBrackets);
    static std::string GetUnit(const std::u8string& unit, const std::string& unitSystem, bool withBrackets);

    /// From the catalogue's "user" row(s) for the pair (last row wins): the
    /// factor printed with six decimals ('.' always) and the row's unitxml.
    /// No row leaves both outputs unchanged.
    static void GetUserUnitInfo(const std::string& isoUnit, const std::string& userUnit, std::string& factorText,
                                std::string& label);
    static void InitializeUserBaseSystem(const std::string& baseSystem);
    static void UpdateUserUnitInfo(const std::string& isoUnit, const std::string& userUnit);
};
