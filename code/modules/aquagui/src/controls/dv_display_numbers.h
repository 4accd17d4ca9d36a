#pragma once
// The number converter of everything the GUI shows: the separators of the
// C locale's numeric category, read anew on every call.
class NumberConverter;

namespace aquagui_detail {

/// The shared converter with the locale's decimal separator (and, with
/// `grouping` and a locale that has a thousands separator, the grouping one).
const NumberConverter& DisplayNumberConverter(bool grouping);

} // namespace aquagui_detail
