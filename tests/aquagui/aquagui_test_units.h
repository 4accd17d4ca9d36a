#pragma once
// Unit systems "iso" and "us" from a small in-memory catalogue, for the
// control tests: a flow, a pressure, a temperature, a money unit per volume,
// a unit without a label and a concentration unit.
#include <aquaproject/detail_data.h>
#include <aquaproject/model_catalogue.h>
#include <aquaproject/unit_system_manager.h>

#include <memory>
#include <string>
#include <vector>

namespace guitest {

inline const std::string kDegC = reinterpret_cast<const char*>(u8"°C");
inline const std::string kDegF = reinterpret_cast<const char*>(u8"°F");
inline const std::string kCubicPerHour = reinterpret_cast<const char*>(u8"m³/h");

class TestUnitCatalogue : public ModelCatalogue {
public:
    std::vector<DBObjects::Unit> GetUnits(const std::string& utsid, const std::string& unitid,
                                          const std::string& unit) const override {
        static const std::vector<DBObjects::Unit> rows = {
            {"iso", "m3/h", kCubicPerHour, 1.0, 0.0, ""},
            {"iso", "kPa", "kPa", 1.0, 0.0, ""},
            {"iso", kDegC, kDegC, 1.0, 0.0, ""},
            {"iso", "EUR/m3", "EUR/m3", 1.0, 0.0, ""},
            {"iso", "mg/l", "", 1.0, 0.0, ""},
            {"iso", "ppm", "ppm", 1.0, 0.0, ""},
            {"us", "m3/h", "gpm", 0.2271247, 0.0, ""},
            {"us", "kPa", "psi", 6.894757, 0.0, ""},
            {"us", kDegC, kDegF, 5.0 / 9.0, -32.0, ""},
            // 1 EUR/gal is 264.172052 EUR/m3.
            {"us", "EUR/m3", "EUR/gal", 264.172052, 0.0, ""},
            {"us", "mg/l", "", 1.0, 0.0, ""},
            {"us", "ppm", "ppm", 1.0, 0.0, ""},
        };
        auto like = [](const std::string& value, const std::string& pattern) {
            return pattern == "%" || value == pattern;
        };
        std::vector<DBObjects::Unit> out;
        for (const auto& row : rows)
            if (like(row.utsid, utsid) && like(row.unitid, unitid) && like(row.unit, unit)) out.push_back(row);
        return out;
    }
    std::string GetUserParameter(const std::string&, const std::string& defaultValue) const override {
        return defaultValue;
    }
};

/// Installs the catalogue and builds the unit systems for the scope.
class UnitSystemsScope {
public:
    UnitSystemsScope() {
        UnitSystemManager::Reset();
        SetModelCatalogue(std::make_shared<TestUnitCatalogue>());
        UnitSystemManager::Init();
    }
    ~UnitSystemsScope() {
        UnitSystemManager::Reset();
        SetModelCatalogue(nullptr);
    }
    UnitSystemsScope(const UnitSystemsScope&) = delete;
    UnitSystemsScope& operator=(const UnitSystemsScope&) = delete;
};

/// A detail of `type` and ISO `unit` holding nothing yet.
inline DetailData MakeDetail(const char* name, const char* type, const std::string& unit) {
    return DetailData(wxS("test"), wxString::FromUTF8(name), wxString::FromUTF8(type), wxString::FromUTF8(unit));
}

/// A "double" detail holding an ISO value.
inline DetailData MakeDoubleDetail(const char* name, const std::string& unit, double value) {
    DetailData detail = MakeDetail(name, "double", unit);
    detail.SetValue(value);
    return detail;
}

} // namespace guitest
