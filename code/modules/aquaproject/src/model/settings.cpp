/*
 * Fills DetailData objects from rows of the model catalogue. Each getter passes its query as a
 * callable to ReadSetting, which makes a "global" detail, runs the query and lets SetDetail copy
 * the row in. A row that isn't found, or an exception from the query or the conversion, ends in a
 * detail named "?", so a caller tells a missing setting by that name.
 */
#include <aquaproject/settings.h>

#include <aquacommon/utf8.h>
#include <aquashared/number_converter.h>

#include <climits>
#include <stdexcept>

namespace {

using aquacommon::FromUtf8;

// std::stol's reading rules, with the 32-bit range of a detail's whole numbers.
long ToLong(const std::string& text) {
    long long v = 0;
    try {
        // Leading blanks are skipped and reading stops at the first character that is no digit, so
        // "12abc" gives 12.
        v = std::stoll(text, nullptr, 10);
    } catch (const std::invalid_argument&) {
        throw std::invalid_argument("invalid stol argument");
    } catch (const std::out_of_range&) {
        // Text beyond 64 bits, of either sign, becomes a value that the check below is sure to
        // reject, so it ends in the same exception as 3000000000.
        v = LLONG_MAX;
    }
    // Needed where long has 64 bits: there std::stol itself would accept 3000000000.
    if (v < INT32_MIN || v > INT32_MAX) throw std::out_of_range("stol argument out of range");
    return static_cast<long>(v);
}

} // namespace

void Settings::SetDetail(DetailData& detail, Setting row) {
    // Only the name changes here; type, value and limits stay as the caller set them.
    if (!row.found) {
        detail.SetName("?");
        return;
    }
    detail.SetType(FromUtf8(row.vtype));
    detail.SetUnit(FromUtf8(row.vunit));
    // The catalogue stores each default as text, and vtype picks how it is read. With a type other
    // than these four the value is left alone, while range and limits are still set.
    if (row.vtype == "double")
        detail.SetValue(DotDecimalToDouble(row.vdefault));
    else if (row.vtype == "long")
        detail.SetValue(ToLong(row.vdefault));
    else if (row.vtype == "string")
        detail.SetValueFromString(FromUtf8(row.vdefault));
    else if (row.vtype == "bool")
        detail.SetValue(row.vdefault == "true" || row.vdefault == "1");
    detail.SetRange(FromUtf8(row.vrange));
    detail.SetMinValue(row.vminval);
    detail.SetMaxValue(row.vmaxval);
}

namespace {

// A liquid setting is applied exactly like a module setting.
Setting AsSetting(const DBObjects::LiquidSetting& l) {
    Setting s;
    s.mtype = l.mtype;
    s.vname = l.name;
    s.vtype = l.type;
    s.vunit = l.unit;
    s.vdefault = l.defaultval;
    s.vrange = l.range;
    s.vminval = l.minval;
    s.vmaxval = l.maxval;
    // Carried over so that SetDetail can still tell a missing liquid row.
    s.found = l.found;
    return s;
}

DetailData NewGlobal(const std::string& valueName) {
    return DetailData("global", wxString::FromUTF8(valueName.data(), valueName.size()), "double", wxString());
}

// Takes the query as a callable because it has to run inside the try block; a row passed as an
// argument would be fetched before it, and a failed query would reach the caller.
template <class Read>
DetailData ReadSetting(const std::string& valueName, Read read) {
    DetailData detail = NewGlobal(valueName);
    try {
        Settings::SetDetail(detail, read());
    } catch (...) {
        // A failed query or an unreadable row marks the setting as missing.
        detail.SetName("?");
    }
    return detail;
}

} // namespace

DetailData Settings::GetSetting(const std::string& moduleType, const std::string& valueName,
                                const std::string& regenerantId, const std::string& resin,
                                const std::string& processId) {
    return ReadSetting(valueName, [&] {
        return GetModelCatalogue().GetSetting(moduleType, processId, resin, regenerantId, valueName);
    });
}

DetailData Settings::GetResinSettingD(const std::string& moduleType, const std::string& valueName,
                                      const std::string& regenerantId, const std::string& resin,
                                      const std::string& processId) {
    return ReadSetting(valueName, [&] {
        return GetModelCatalogue().GetResinSettingD(moduleType, processId, resin, regenerantId, valueName);
    });
}

DetailData Settings::GetLiquidSetting(const std::string& moduleType, long liquidType, const std::string& valueName) {
    return ReadSetting(valueName, [&] {
        return AsSetting(GetModelCatalogue().GetLiquidSetting(moduleType, static_cast<int>(liquidType), valueName));
    });
}
