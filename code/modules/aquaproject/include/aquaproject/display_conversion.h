#pragma once
// Putting a detail into a display unit system and taking a displayed value
// back into ISO units. Details whose unit is one of the pass-through units
// are shown and stored unconverted, as in the "iso" system.
//
// The detail is usually the result of a list lookup, which has already told
// the logger when the key is missing; a null detail is therefore skipped
// here (empty label and text, 0, nothing stored) instead of dereferenced.
#include <aquaproject/aquaproject_export.h>
#include <aquaproject/detail_data.h>

#include <functional>
#include <optional>
#include <vector>

using PassThroughUnits = std::optional<std::reference_wrapper<const std::vector<wxString>>>;

/// Detail -> display. The unit list is the caller's and must outlive the object.
class AQUAPROJECT_EXPORT DisplayFromDetail {
public:
    DisplayFromDetail() = default;
    explicit DisplayFromDetail(PassThroughUnits units) : m_units(units) {}

    /// Pass-through unit: the unit text itself; else the system's label; "" for null.
    wxString GetUnitLabel(const DetailData* const detail, const wxString& unitSystem) const;
    /// The double value, converted unless pass-through; 0 for null. Throws
    /// DetailTypeError for a value that is no double, std::out_of_range for
    /// an unknown system.
    double GetValue(const DetailData* const detail, const wxString& unitSystem) const;
    /// GetDisplayValueAsString in the system ("iso" for pass-through units); "" for null.
    wxString GetValueAsString(const DetailData* const detail, const wxString& unitSystem) const;

private:
    PassThroughUnits m_units;
};

/// Display -> detail. A null detail stores nothing.
class AQUAPROJECT_EXPORT SetDetailFromDisplay {
public:
    SetDetailFromDisplay() = default;
    explicit SetDetailFromDisplay(PassThroughUnits units) : m_units(units) {}

    /// Reads `text` in the display locale's convention (its decimal separator
    /// and, between groups of three digits, its grouping separator), converts
    /// it into ISO and stores it. A "long" or "double" detail takes the
    /// number itself (a long one rounded); other types take its text through
    /// SetValueFromString. A text that is no number or a null detail leaves
    /// everything unchanged and gives false.
    bool SetValue(DetailData* detail, const wxString& text, const wxString& unitSystem) const;
    /// Converts into ISO and stores the number (a "long" detail keeps its type).
    void SetValue(DetailData* detail, double value, const wxString& unitSystem) const;

private:
    PassThroughUnits m_units;
};
