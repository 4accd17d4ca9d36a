#pragma once
// Locale-neutral conversions of the database layer. All are thread-safe and
// never touch the process locale.
#include <aquadata/aquadata_export.h>

#include <string>

/// The text read as a number with "." as the decimal point whatever the
/// locale: leading white space is skipped, the longest valid prefix is read,
/// the rest ignored. Throws std::invalid_argument "invalid stod argument" when
/// no number begins the text, std::out_of_range "stod argument out of range"
/// when it does not fit a double.
AQUADATA_EXPORT double ToDoubleInvariant(const std::string& text);

/// Decimal text of the value ("-12").
AQUADATA_EXPORT std::string IntToString(int value);

/// Formatted stream read of one int ("12abc" gives 12); a text that does not
/// begin with a number gives 0. Never throws.
AQUADATA_EXPORT int StringToInt(const std::string& text);
