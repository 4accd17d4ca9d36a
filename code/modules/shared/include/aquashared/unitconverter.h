#pragma once
// The ion table: charge, equivalent weight, molar mass and limiting equivalent
// conductance of 43 ions, and the conversion of one ion's concentration
// between meq/l and the units water analyses are entered in.
//
// Header-only: every library that includes it holds its own process-wide
// instance, built on first use from the fixed table below. The values are
// stored results' and calculation modules' common ground: they stand exactly
// as given, including the rows whose equivalent weight equals the molar mass
// whatever the charge.

#include <cmath>
#include <map>
#include <string>

class UnitConverter {
public:
    /// The process-wide table (thread-safe first-use construction; read-only after).
    static const UnitConverter& Instance() {
        static const UnitConverter instance;
        return instance;
    }

    /// True when the ion key is in the table (exact, case-sensitive match).
    bool Contains(const std::string& ion) const { return m_equivalentWeight.contains(ion); }

    /// Magnitude of the ion's charge; 0 for the neutral species and for unknown keys.
    int GetCharge(const std::string& ion) const {
        const auto it = m_charge.find(ion);
        return it == m_charge.end() ? 0 : it->second;
    }

    /// Equivalent weight in mg/meq; 1.0 for a key that is not in the table.
    double GetEquivalentWeight(const std::string& ion) const {
        const auto it = m_equivalentWeight.find(ion);
        return it == m_equivalentWeight.end() ? 1.0 : it->second;
    }

    /// Limiting equivalent conductance in µS/cm per meq/l; 1.0 for an unknown key.
    double GetConductance(const std::string& ion) const {
        const auto it = m_conductance.find(ion);
        return it == m_conductance.end() ? 1.0 : it->second;
    }

    /// value (meq/l) × equivalent weight = mg/l; unknown key: value unchanged.
    double MeqlToMgl(double value, const std::string& ion) const {
        const auto it = m_equivalentWeight.find(ion);
        return it == m_equivalentWeight.end() ? value : value * it->second;
    }

    /// value (meq/l) × conductance = µS/cm; unknown key: value unchanged.
    double MeqlToConductance(double value, const std::string& ion) const {
        const auto it = m_conductance.find(ion);
        return it == m_conductance.end() ? value : value * it->second;
    }

    /// The ion's ionic-strength term c·z² in mol/l for value in meq/l
    /// (charge / 1000 × value); unknown key: value unchanged.
    double GetIonicStrengthTerm(double value, const std::string& ion) const {
        const auto it = m_charge.find(ion);
        return it == m_charge.end() ? value : static_cast<double>(it->second) / 1000.0 * value;
    }

    /// Activity in mol/l of value (meq/l) at ionic strength I (mol/l), with the
    /// Davies activity coefficient; a neutral species counts with charge 1.
    /// Unknown key: value unchanged. A negative I gives NaN.
    double GetActivity(double value, const std::string& ion, double ionicStrength) const {
        const auto it = m_charge.find(ion);
        if (it == m_charge.end()) return value;
        const double z = it->second <= 0 ? 1.0 : static_cast<double>(it->second);
        const double molar = value / z / 1000.0;
        const double root = std::sqrt(ionicStrength);
        const double gamma = std::exp(-0.509 * z * z * (root / (1.0 + root) - 0.2 * ionicStrength));
        return gamma * molar;
    }

    /// The concentration in meq/l of value given in unit. Units are compared
    /// byte for byte ("°" is UTF-8); an unknown unit ("meq/l" included)
    /// leaves the value unchanged. Mass units use the ion's equivalent weight
    /// (1.0 for an unknown ion).
    double ToMeql(double value, const std::string& ion, const std::string& unit) const {
        switch (ClassifyUnit(unit)) {
        case UnitKind::Mass: return DivideByWeight(value, ion);
        case UnitKind::Ppb: return DivideByWeight(value / 1000.0, ion);
        case UnitKind::GramPerLitre: return DivideByWeight(value * 1000.0, ion);
        case UnitKind::Factor: return value * HardnessFactor(unit);
        case UnitKind::Unknown: break;
        }
        return value;
    }

    /// The concentration in unit of value given in meq/l (the inverse of ToMeql).
    double FromMeql(double value, const std::string& ion, const std::string& unit) const {
        switch (ClassifyUnit(unit)) {
        case UnitKind::Mass: return MultiplyByWeight(value, ion);
        case UnitKind::Ppb: return MultiplyByWeight(value, ion) * 1000.0;
        case UnitKind::GramPerLitre: return MultiplyByWeight(value, ion) / 1000.0;
        case UnitKind::Factor: return value / HardnessFactor(unit);
        case UnitKind::Unknown: break;
        }
        return value;
    }

    /// value in fromUnit converted to toUnit through meq/l.
    double Convert(double value, const std::string& ion, const std::string& fromUnit, const std::string& toUnit) const {
        return FromMeql(ToMeql(value, ion, fromUnit), ion, toUnit);
    }

private:
    enum class UnitKind { Mass, Ppb, GramPerLitre, Factor, Unknown };

    UnitConverter() {
        struct Row {
            const char* key;
            int charge;
            double equivalentWeight;
            double molarMass;
            double conductance;
        };
        static constexpr Row rows[] = {
            {"na", 1, 22.99, 22.99, 50.1},       {"ca", 2, 20.04, 40.08, 59.5},
            {"mg", 2, 12.16, 24.31, 53.0},       {"k", 1, 39.1, 39.1, 73.5},
            {"sr", 2, 43.81, 87.62, 59.5},       {"ba", 2, 68.67, 137.33, 63.6},
            {"nh4", 1, 18.04, 18.04, 73.5},      {"fe2", 2, 27.92, 55.85, 53.5},
            {"mn", 2, 27.47, 54.94, 53.5},       {"al", 3, 8.99, 26.98, 63.0},
            {"h.plus", 1, 1.01, 1.01, 349.8},    {"cl", 1, 35.45, 35.45, 76.3},
            {"so4", 2, 48.03, 96.06, 80.0},      {"co3", 2, 30.0, 60.01, 69.3},
            {"hco3", 1, 61.02, 61.02, 44.5},     {"no3", 1, 62.0, 62.0, 71.5},
            {"f", 1, 19.0, 19.0, 55.4},          {"sio2", 0, 60.08, 60.08, 1.0},
            {"b", 0, 10.81, 10.81, 1.0},         {"po4", 3, 31.66, 94.97, 69.0},
            {"br", 1, 79.9, 79.9, 78.4},         {"as3", 3, 40.97, 122.92, 34.0},
            {"as5", 3, 46.31, 138.92, 34.0},     {"oh.minus", 1, 17.01, 17.01, 198.3},
            {"co2", 1, 44.01, 44.01, 1.0},       {"nh3", 1, 17.03, 17.03, 73.5},
            {"eta", 1, 61.08, 61.08, 42.2},      {"mor", 1, 87.12, 87.12, 37.2},
            {"eta.plus", 1, 62.09, 62.09, 42.2}, {"mor.plus", 1, 88.13, 88.13, 37.2},
            {"cu", 2, 31.47, 63.55, 59.0},       {"si", 4, 28.09, 28.09, 0.001},
            {"li", 1, 6.94, 6.94, 1.0},          {"sn", 4, 118.71, 118.71, 1.0},
            {"i", 7, 126.9, 126.9, 0.00000005},  {"cs", 1, 132.91, 132.91, 0.000004},
            {"hg", 2, 200.59, 200.59, 4.0},      {"tl", 3, 204.38, 204.38, 0.0002},
            {"pb", 4, 207.2, 207.2, 0.000005},   {"bi", 3, 208.98, 208.98, 0.000002},
            {"ra", 2, 226.03, 226.03, 1.0},      {"th", 4, 232.04, 232.04, 0.5},
            {"u", 6, 238.03, 238.03, 0.001},
        };
        for (const Row& row : rows) {
            m_charge.emplace(row.key, row.charge);
            m_equivalentWeight.emplace(row.key, row.equivalentWeight);
            m_molarMass.emplace(row.key, row.molarMass);
            m_conductance.emplace(row.key, row.conductance);
        }
    }

    static UnitKind ClassifyUnit(const std::string& unit) {
        if (unit == "mg/l" || unit == "g/m3" || unit == "ppm") return UnitKind::Mass;
        if (unit == "ppb") return UnitKind::Ppb;
        if (unit == "g/l") return UnitKind::GramPerLitre;
        if (HardnessFactor(unit) != 0.0) return UnitKind::Factor;
        return UnitKind::Unknown;
    }

    // meq/l per unit of the ion-independent units; 0 for any other text.
    static double HardnessFactor(const std::string& unit) {
        if (unit == "\xC2\xB0"
                    "d")
            return 0.357143;
        if (unit == "\xC2\xB0"
                    "f")
            return 0.2;
        if (unit == "\xC2\xB0"
                    "a")
            return 0.34;
        if (unit == "\xC2\xB0"
                    "e")
            return 0.29;
        if (unit == "ppm CaCO3" || unit == "mgCaCO3/l") return 0.02;
        return 0.0;
    }

    double DivideByWeight(double value, const std::string& ion) const {
        const double weight = GetEquivalentWeight(ion);
        return weight > 0.0 ? value / weight : value;
    }

    double MultiplyByWeight(double value, const std::string& ion) const {
        const auto it = m_equivalentWeight.find(ion);
        return it == m_equivalentWeight.end() ? value : value * it->second;
    }

    std::map<std::string, int> m_charge;
    std::map<std::string, double> m_equivalentWeight;
    std::map<std::string, double> m_molarMass;
    std::map<std::string, double> m_conductance;
};
