#pragma once
#include <xlsxwriter.h>

#include <optional>

#include <wx/datetime.h>

namespace aquaproject::spreadsheet {

/// The date broken down in local time, whole seconds (milliseconds are
/// dropped); nullopt for an invalid date.
inline std::optional<lxw_datetime> ToLibraryDate(const wxDateTime& value) {
    if (!value.IsValid()) return std::nullopt;
    const wxDateTime::Tm tm = value.GetTm(wxDateTime::Local);
    lxw_datetime date{};
    date.year = tm.year;
    date.month = static_cast<int>(tm.mon) + 1;
    date.day = tm.mday;
    date.hour = tm.hour;
    date.min = tm.min;
    date.sec = static_cast<double>(tm.sec);
    return date;
}

} // namespace aquaproject::spreadsheet
