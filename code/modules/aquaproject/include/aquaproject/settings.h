#pragma once
// Catalogue settings rows turned into details of class "global".
#include <aquaproject/aquaproject_export.h>
#include <aquaproject/detail_data.h>

#include <string>

/// The values of one catalogue settings row that a detail takes (all texts
/// UTF-8). Both the module settings and the liquid settings map onto it.
struct SettingRow {
    bool found = false;
    std::string type;
    std::string unit;
    std::string defaultValue;
    std::string range;
    double minValue = 0.0;
    double maxValue = 0.0;
};

class AQUAPROJECT_EXPORT Settings {
public:
    /// Not found: the detail's name becomes "?" and nothing else changes.
    /// Otherwise type, unit, value (by type: "double" the leading number with
    /// '.'; "long" a whole number with leading blanks and sign, trailing text
    /// ignored; "string" the text; "bool" true for "true" or "1"; other types
    /// leave the value), range and both limits (which marks them set).
    /// A "long" default without a leading number throws std::invalid_argument,
    /// one outside 32 bits std::out_of_range; what was set before stays.
    static void SetDetailFromRow(DetailData& detail, const SettingRow& row);
};
