#pragma once
// The feed medium (water, brine, an organic solvent, air) of a feed: its
// catalogue identity, temperature range, feed temperature, density,
// viscosity and organic carbon, and the viscosity curves of the media.
//
// Header-only: `FeedMedium::Data` travels inside the feed composition and
// through the project's load and save hooks, so every library that handles
// those compiles it in.

#include <aquashared/temperature.h>

#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <string>

/// Viscosity of a medium at a temperature, from the table of curves keyed by
/// the medium's catalogue identifier.
class ViscosityCalculator {
public:
    /// What a viscosity is asked for: the medium key and its range, and the
    /// temperature (each temperature in any unit code).
    struct Request {
        std::string key;
        Temperature minimum{0.0, TemperatureUnit::Celsius};
        Temperature maximum{0.0, TemperatureUnit::Celsius};
        Temperature temperature{0.0, TemperatureUnit::Celsius};
    };

    /// A curve: temperature in degrees Celsius to viscosity in cP.
    using Curve = std::function<double(double)>;

    /// The viscosity in cP of the medium at the request's temperature. 0 when
    /// the temperature lies outside [minimum, maximum] (compared in degrees
    /// Celsius), when the key is not in the table, when the curve gives no
    /// finite number (the logarithmic and negative-power curves at or below
    /// 0 degrees Celsius), and when anything fails. Never throws.
    double Calculate(const Request& request) const noexcept {
        try {
            const double t = request.temperature.GetCelsius();
            if (!(t >= request.minimum.GetCelsius())) return 0.0;
            if (!(request.maximum.GetCelsius() >= t)) return 0.0;
            const auto& table = FluidMediums();
            const auto it = table.find(request.key);
            if (it == table.end() || !it->second) return 0.0;
            const double viscosity = it->second(t);
            return std::isfinite(viscosity) ? viscosity : 0.0;
        } catch (...) {
            return 0.0;
        }
    }

    /// The process-wide table of the fourteen curves (built on first use,
    /// read-only after). The keys are catalogue identifiers: they never change.
    static const std::map<std::string, Curve>& FluidMediums() {
        static const std::map<std::string, Curve> table = {
            {"FM_WATER",
             [](double t) {
                 return 0.9 * (5.643e-9 * std::pow(t, 4) - 2.8645e-6 * std::pow(t, 3) + 5.3e-4 * std::pow(t, 2) -
                               0.04429 * t + 1.73756);
             }},
            {"FM_PHENO", [](double t) { return 20.2361 * std::exp(-0.0324 * t); }},
            {"FM_AIR", [](double) { return 0.018; }},
            {"FM_ACETONE", [](double t) { return 0.395 * std::exp(-0.0087 * t); }},
            {"FM_ETHANO",
             [](double t) { return 2.12e-4 * std::pow(t, 2) - 4.97e-7 * std::pow(t, 3) - 0.03064 * t + 1.7546; }},
            {"FM_ET_O_ET",
             [](double t) {
                 return 2.414e-10 * std::pow(t, 4) - 1.2176e-7 * std::pow(t, 3) + 2.441e-5 * std::pow(t, 2) -
                        0.00313 * t + 0.287;
             }},
            {"FM_HEPTANE", [](double t) { return 0.51632 * std::exp(-0.009974 * t); }},
            {"FM_HEXANE", [](double t) { return 0.50059 * std::exp(-0.01794 * t); }},
            {"FM_METHYL_O", [](double t) { return 19.075 - 3.8667 * std::log(t); }},
            {"FM_BRINE", [](double t) { return 28.876 * std::pow(t, -0.8237); }},
            {"FM_METHANO",
             [](double t) { return 1e-4 * std::pow(t, 2) - 3e-7 * std::pow(t, 3) - 0.0123 * t + 0.7975; }},
            // A polynomial like its neighbours: coefficients in powers of ten
            // (0.5878 cP at 0 degrees Celsius, 0.44588 cP at 20).
            {"FM_ETHYL_ACE",
             [](double t) {
                 return -2e-9 * std::pow(t, 4) - 2e-7 * std::pow(t, 3) + 1e-4 * std::pow(t, 2) - 0.009 * t + 0.5878;
             }},
            {"FM_TRIGLYC", [](double t) { return 24341.0 * std::pow(t, -1.777); }},
            {"FM_ISOPROP",
             [](double t) { return 0.0049 * std::pow(t, 2) - 4e-5 * std::pow(t, 3) - 0.2208 * t + 5.1759; }},
        };
        return table;
    }
};

/// One feed medium with the two values derived from its record: the
/// effective temperature and, unless typed by the user, the viscosity.
/// Short-lived: built from a record, read back with GetData, destroyed.
class FeedMedium {
public:
    /// The plain record that panels, the feed composition and the project's
    /// details exchange. Temperatures carry their unit codes.
    struct Data {
        int id = 0;       ///< row id in the catalogue's feed-medium table
        std::string key;  ///< catalogue identifier ("FM_WATER"); selects the curve
        std::string name; ///< display name
        Temperature minimumTemperature{0.0, TemperatureUnit::Celsius};
        Temperature maximumTemperature{0.0, TemperatureUnit::Celsius};
        Temperature temperature{0.0, TemperatureUnit::Celsius};          ///< as entered
        double density = 0.0;                                            ///< g/cm3
        double viscosity = 0.0;                                          ///< cP
        double toc = 0.0;                                                ///< total organic carbon, ppm
        int temperatureUnit = TemperatureUnit::Celsius;                  ///< unit code chosen for showing temperatures
        int previousTemperatureUnit = TemperatureUnit::Celsius;          ///< the code chosen before the last change
        bool densityGiven = false;                                       ///< typed by the user, not from the catalogue
        bool viscosityGiven = false;                                     ///< typed by the user, not computed
        Temperature effectiveTemperature{0.0, TemperatureUnit::Celsius}; ///< set by FeedMedium
    };

    /// Copies the record, takes over both pointers (either may be null) and
    /// derives: the effective temperature is the entered one clamped into
    /// [minimum, maximum] (in degrees Celsius; a value above the maximum gives
    /// the maximum first), expressed in the entered temperature's unit code;
    /// unless the viscosity is given, a calculator present sets the viscosity
    /// at the effective temperature (without one it stays as in the record).
    FeedMedium(const Data& data, std::unique_ptr<ViscosityCalculator> calculator,
               std::unique_ptr<TemperatureConverter> converter)
        : m_data(data), m_viscosityCalculator(std::move(calculator)), m_temperatureConverter(std::move(converter)) {
        const double minimum = m_data.minimumTemperature.GetCelsius();
        const double maximum = m_data.maximumTemperature.GetCelsius();
        const double entered = m_data.temperature.GetCelsius();
        double clamped = entered;
        if (entered > maximum)
            clamped = maximum;
        else if (minimum > entered)
            clamped = minimum;

        const int unit = m_data.temperature.GetUnit();
        // The converter is stateless: without one of its own the medium uses a
        // temporary one.
        const TemperatureConverter fallback;
        const TemperatureConverter& toUnit = m_temperatureConverter ? *m_temperatureConverter : fallback;
        m_data.effectiveTemperature = Temperature(toUnit.FromCelsius(clamped, unit), unit);

        if (m_data.viscosityGiven || !m_viscosityCalculator) return;
        ViscosityCalculator::Request request;
        request.key = m_data.key;
        request.minimum = m_data.minimumTemperature;
        request.maximum = m_data.maximumTemperature;
        request.temperature = m_data.effectiveTemperature;
        m_data.viscosity = m_viscosityCalculator->Calculate(request);
    }

    FeedMedium(const FeedMedium&) = delete;
    FeedMedium& operator=(const FeedMedium&) = delete;

    /// The record with the derived values.
    const Data& GetData() const { return m_data; }

private:
    Data m_data;
    std::unique_ptr<ViscosityCalculator> m_viscosityCalculator;
    std::unique_ptr<TemperatureConverter> m_temperatureConverter;
};
