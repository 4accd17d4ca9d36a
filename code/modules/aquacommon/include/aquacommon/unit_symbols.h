#pragma once
// Unit symbols in UTF-8. Constant-initialised, so they are complete before
// any code of any library runs, whatever the order of static initialisation.
#include <string_view>

namespace UnitSymbols {

inline constexpr std::string_view Degree = "\u00B0";
inline constexpr std::string_view Kelvin = "K";
inline constexpr std::string_view DegreeCelsius = "\u00B0C";
inline constexpr std::string_view DegreeFahrenheit = "\u00B0F";
inline constexpr std::string_view GermanHardness = "\u00B0d";
inline constexpr std::string_view FrenchHardness = "\u00B0f";
inline constexpr std::string_view AmericanHardness = "\u00B0a";
inline constexpr std::string_view EnglishHardness = "\u00B0e";
inline constexpr std::string_view DegreeBrix = "\u00B0Bx";

} // namespace UnitSymbols
