#pragma once
// Temperature values with their unit code, and the stateless conversions
// between kelvin, degrees Celsius and degrees Fahrenheit.
//
// Unit codes: 0 kelvin, 1 degrees Celsius, 2 degrees Fahrenheit. The codes are
// stored in project files and exchanged with the calculation modules, so they
// never change. Every conversion accepts any code and states what an unknown
// code means. Header-only: each library compiles its own copy; the layout (a
// double, then an int) is shared by all of them.

namespace TemperatureUnit {
inline constexpr int Kelvin = 0;
inline constexpr int Celsius = 1;
inline constexpr int Fahrenheit = 2;
} // namespace TemperatureUnit

/// Stateless converter. Made on the stack for one conversion (or owned through
/// a pointer to it; the destructor is virtual for that). Never throws.
/// The order of the arithmetic is fixed ((x - 32) * 5 / 9, x * 9 / 5 + 32) so
/// that every library rounds the same way.
class TemperatureConverter {
public:
    TemperatureConverter() = default;
    TemperatureConverter(const TemperatureConverter&) = default;
    TemperatureConverter& operator=(const TemperatureConverter&) = default;
    virtual ~TemperatureConverter() = default;

    /// Code 0: value - 273.15; code 2: (value - 32) * 5 / 9; any other code: value.
    double ToCelsius(double value, const int& unitCode) const {
        switch (unitCode) {
        case TemperatureUnit::Kelvin: return value - 273.15;
        case TemperatureUnit::Fahrenheit: return (value - 32.0) * 5.0 / 9.0;
        default: return value;
        }
    }

    /// Code 1: value + 273.15; code 2: (value - 32) * 5 / 9 + 273.15;
    /// any other code, 0 included: value.
    double ToKelvin(double value, const int& unitCode) const {
        switch (unitCode) {
        case TemperatureUnit::Celsius: return value + 273.15;
        case TemperatureUnit::Fahrenheit: return (value - 32.0) * 5.0 / 9.0 + 273.15;
        default: return value;
        }
    }

    /// Code 1: value * 9 / 5 + 32; code 0: (value - 273.15) * 9 / 5 + 32;
    /// any other code, 2 included: value.
    double ToFahrenheit(double value, const int& unitCode) const {
        switch (unitCode) {
        case TemperatureUnit::Celsius: return value * 9.0 / 5.0 + 32.0;
        case TemperatureUnit::Kelvin: return (value - 273.15) * 9.0 / 5.0 + 32.0;
        default: return value;
        }
    }

    /// A value in degrees Celsius into the wanted unit: code 2 gives
    /// value * 9 / 5 + 32, code 0 value + 273.15, any other code the value.
    double FromCelsius(double celsius, const int& wantedUnitCode) const {
        switch (wantedUnitCode) {
        case TemperatureUnit::Fahrenheit: return celsius * 9.0 / 5.0 + 32.0;
        case TemperatureUnit::Kelvin: return celsius + 273.15;
        default: return celsius;
        }
    }
};

/// A temperature value with its unit code; a plain value, copied freely.
/// Any unit code is stored as given; the conversions say how they read it.
class Temperature {
public:
    Temperature(double value, int unit) : m_value(value), m_unit(unit) {}

    double GetValue() const { return m_value; }
    int GetUnit() const { return m_unit; }
    void SetValue(double value) { m_value = value; }
    void SetUnit(int unit) { m_unit = unit; }

    /// The value in degrees Celsius (TemperatureConverter::ToCelsius).
    double GetCelsius() const {
        const TemperatureConverter converter;
        return converter.ToCelsius(m_value, m_unit);
    }

    /// The value in kelvin (TemperatureConverter::ToKelvin).
    double GetKelvin() const {
        const TemperatureConverter converter;
        return converter.ToKelvin(m_value, m_unit);
    }

    /// Same value and same unit code.
    friend bool operator==(const Temperature&, const Temperature&) = default;

private:
    double m_value;
    int m_unit;
};

/// The temperature converted into the wanted unit code: 0 kelvin, 2 degrees
/// Fahrenheit; any other code gives the value in degrees Celsius, labelled
/// with that code.
inline Temperature ConvertTemperature(const Temperature& temperature, int wantedUnitCode) {
    const TemperatureConverter converter;
    switch (wantedUnitCode) {
    case TemperatureUnit::Kelvin:
        return {converter.ToKelvin(temperature.GetValue(), temperature.GetUnit()), wantedUnitCode};
    case TemperatureUnit::Fahrenheit:
        return {converter.ToFahrenheit(temperature.GetValue(), temperature.GetUnit()), wantedUnitCode};
    default: return {converter.ToCelsius(temperature.GetValue(), temperature.GetUnit()), wantedUnitCode};
    }
}
