/*
 * Converts values between ISO and a named unit system and supplies unit labels. The manager
 * functions look the system up by name in one shared registry and pass the work to its UnitSystem,
 * which holds a label, factor and summand per unit. Init has to run before a conversion, since an
 * unregistered system throws; an unknown unit is only reported on std::cerr and the value comes
 * back unchanged.
 */
#include <aquaproject/unit_system_manager.h>

#include <aquashared/number_converter.h>

#include <iostream>
#include <stdexcept>

namespace {

constexpr const char* kMissingKey = "invalid map<K, T> key";

// The registry serves lookups by name, while the three pointers tell Init what is already built.
// Both refer to the same objects, so a change made through one is seen through the other.
struct ManagerState {
    std::map<std::string, std::shared_ptr<UnitSystem>, std::less<>> registry;
    std::shared_ptr<UnitSystem> iso;
    std::shared_ptr<UnitSystem> us;
    std::shared_ptr<UnitSystem> user;
};

ManagerState& State() {
    static ManagerState state;
    return state;
}

const ModelCatalogue& Catalogue() { return GetModelCatalogue(); }

const UnitSystem& Registered(const std::string& unitSystem) {
    const auto& reg = State().registry;
    const auto it = reg.find(unitSystem);
    if (it == reg.end()) throw std::out_of_range(kMissingKey);
    return *it->second;
}

// Copies the bytes as they are; the text stays UTF-8.
std::string FromU8(const std::u8string& s) { return std::string(s.begin(), s.end()); }

} // namespace

UnitSystem::UnitSystem(const std::string& name) : m_name(name), m_units(std::make_shared<UnitMap>()) {
    // When rows share a unitid, the last one wins.
    for (const UnitRow& row : Catalogue().GetUnits(name, "%", "%"))
        (*m_units)[row.unitid] = UnitInfo{row.unit, row.factor, row.summand};
}

UnitSystem::~UnitSystem() = default;

const UnitInfo* UnitSystem::Find(const std::string& unit) const {
    const auto it = m_units->find(unit);
    if (it == m_units->end()) {
        std::cerr << "Unit not found: " << kMissingKey;
        return nullptr;
    }
    return &it->second;
}

// Divides first, then subtracts the summand, so the summand is in the target unit and the factor
// must not be 0. With factor 5/9 and summand -32, 100 becomes 180 + 32 = 212.
double UnitSystem::FromISO(const std::string& unit, double value) const {
    if (unit.empty()) return value;
    const UnitInfo* info = Find(unit);
    return info ? value / info->factor - info->summand : value;
}

// Exact reverse of FromISO, so the summand is added before multiplying: (212 - 32) * 5/9 = 100.
double UnitSystem::ToISO(const std::string& unit, double value) const {
    if (unit.empty()) return value;
    const UnitInfo* info = Find(unit);
    return info ? (value + info->summand) * info->factor : value;
}

std::string UnitSystem::GetUnit(const std::string& unit, bool withBrackets) const {
    if (unit.empty()) return {};
    const UnitInfo* info = Find(unit);
    if (!info) return {};
    // An empty label stays empty instead of turning into "[]".
    if (withBrackets && !info->label.empty()) return "[" + info->label + "]";
    return info->label;
}

// Replaces entries in place and adds none: units the new base lacks keep their old entry. Choices
// made earlier through UpdateUserUnitInfo are overwritten if the base has a row for them, so apply
// those afterwards.
void UnitSystem::InitializeBaseSystem(const std::string& baseSystem) {
    for (const UnitRow& row : Catalogue().GetUnits(baseSystem, "%", "%")) {
        const auto it = m_units->find(row.unitid);
        if (it == m_units->end()) {
            std::cerr << kMissingKey;
            continue;
        }
        it->second = UnitInfo{row.unit, row.factor, row.summand};
    }
}

void UnitSystem::UpdateUserUnitInfo(const std::string& isoUnit, const std::string& userUnit) {
    for (const UnitRow& row : Catalogue().GetUnits("user", userUnit, isoUnit)) {
        // In these rows unit is the key and unitid becomes the label, the other way round from the
        // base system rows.
        const auto it = m_units->find(row.unit);
        if (it == m_units->end()) {
            std::cerr << kMissingKey;
            continue;
        }
        it->second = UnitInfo{row.unitid, row.factor, row.summand};
    }
}

// Can be called repeatedly: systems that exist are kept and only missing ones are built.
void UnitSystemManager::Init() {
    ManagerState& s = State();
    if (!s.iso) {
        s.iso = std::make_shared<UnitSystem>("iso");
        s.registry["iso"] = s.iso;
    }
    if (!s.us) {
        s.us = std::make_shared<UnitSystem>("us");
        s.registry["us"] = s.us;
    }
    if (s.user) return;
    const ModelCatalogue& catalogue = Catalogue();

    // The catalogue's unit texts are UTF-8, so the temperature key is spelled
    // as UTF-8 here rather than through the C library's current conversion.
    const std::string celsius = reinterpret_cast<const char*>(u8"°C");
    const std::string base = catalogue.GetUserParameter("/Settings/UserBaseSystem", "iso");
    const std::string temperature = catalogue.GetUserParameter("/Settings/UserTemperatureUnit", celsius);
    const std::string flow = catalogue.GetUserParameter("/Settings/UserFlowUnit", "m3/h");
    const std::string pressure = catalogue.GetUserParameter("/Settings/UserPressureUnit", "kPa");

    // Held only once complete: a failed query leaves no half-built user
    // system behind, so a later Init tries again.
    auto user = std::make_shared<UnitSystem>(base);
    // The single choices come after the base system because they replace entries it has loaded.
    user->UpdateUserUnitInfo(celsius, temperature);
    user->UpdateUserUnitInfo("m3/h", flow);
    user->UpdateUserUnitInfo("kPa", pressure);
    s.user = user;
    // Found under "user", although the object itself bears the name of its base system.
    s.registry["user"] = user;
}

void UnitSystemManager::Reset() {
    ManagerState& s = State();
    s.registry.clear();
    // The pointers must go together with the registry; one left set would make Init skip that
    // system and leave it unregistered.
    s.iso.reset();
    s.us.reset();
    s.user.reset();
}

double UnitSystemManager::FromISO(const std::string& unit, const std::string& unitSystem, double value) {
    // The system is looked up before the unit is examined, so an unregistered system throws even
    // for an empty unit.
    return Registered(unitSystem).FromISO(unit, value);
}

double UnitSystemManager::ToISO(const std::string& unit, const std::string& unitSystem, double value) {
    return Registered(unitSystem).ToISO(unit, value);
}

double UnitSystemManager::FromISO(const std::u8string& unit, const std::string& unitSystem, double value) {
    return FromISO(FromU8(unit), unitSystem, value);
}

double UnitSystemManager::ToISO(const std::u8string& unit, const std::string& unitSystem, double value) {
    return ToISO(FromU8(unit), unitSystem, value);
}

// Unlike the conversions, this doesn't throw for an unregistered system but gives an empty label.
std::string UnitSystemManager::GetUnit(const std::string& unit, const std::string& unitSystem, bool withBrackets) {
    if (unit.empty()) return {};
    const auto& reg = State().registry;
    const auto it = reg.find(unitSystem);
    if (it == reg.end()) {
        std::cerr << "Unitsystem not found: " << kMissingKey;
        return {};
    }
    return it->second->GetUnit(unit, withBrackets);
}

std::string UnitSystemManager::GetUnit(const std::u8string& unit, const std::string& unitSystem, bool withBrackets) {
    return GetUnit(FromU8(unit), unitSystem, withBrackets);
}

void UnitSystemManager::GetUserUnitInfo(const std::string& isoUnit, const std::string& userUnit,
                                        std::string& factorText, std::string& label) {
    // The factor goes into a file, so it is written with '.' whatever the locale.
    static const NumberConverter dot;
    // With no matching row both outputs keep what the caller put in them; with several, the last
    // row counts.
    for (const UnitRow& row : Catalogue().GetUnits("user", userUnit, isoUnit)) {
        factorText = dot.ToFixedString(row.factor, 6, false);
        label = row.unitxml;
    }
}

void UnitSystemManager::InitializeUserBaseSystem(const std::string& baseSystem) {
    ManagerState& s = State();
    // Before Init has built the user system there is nothing to change, and the call has no
    // effect.
    if (!s.user) return;
    s.user->InitializeBaseSystem(baseSystem);
}

void UnitSystemManager::UpdateUserUnitInfo(const std::string& isoUnit, const std::string& userUnit) {
    ManagerState& s = State();
    if (!s.user) return;
    s.user->UpdateUserUnitInfo(isoUnit, userUnit);
}
