#pragma once
// The one reading of a concentration typed into the feed composition: the
// grids decide with it whether to pass an edit on, the controller reads the
// value with it, so both accept exactly the same texts.
#include "../controls/dv_display_numbers.h"

#include <aquashared/number_converter.h>

#include <wx/string.h>

namespace compounds_detail {

/// The number in `text` with the locale's decimal separator (grouping
/// characters ignored, white space around it allowed, nothing else); false
/// and `value` 0 when the whole text is not a number.
inline bool ParseConcentration(const wxString& text, double& value) {
    return aquagui_detail::DisplayNumberConverter(false).ToDouble(text.utf8_string(), value);
}

} // namespace compounds_detail
