#pragma once
// The screen's numbers: the shared converter set to the decimal point and
// thousands separator of the current C locale (numeric category), read anew
// on every call. Validators and the regeneration grids format and read
// through it.
class NumberConverter;

namespace aquagui_detail {

/// The shared converter without grouping, or with `grouping` (and a locale
/// that has a thousands separator) the grouping one.
const NumberConverter& LocaleNumberConverter(bool grouping);

} // namespace aquagui_detail
