#include <aquaproject/settings.h>

#include <aquashared/number_converter.h>

#include <climits>
#include <stdexcept>

namespace {

wxString FromUtf8(const std::string& s) { return wxString::FromUTF8(s.data(), s.size()); }

// std::stol's reading rules, with the 32-bit range of a detail's whole numbers.
long ToLong(const std::string& text) {
    long long v = 0;
    try {
        v = std::stoll(text, nullptr, 10);
    } catch (const std::invalid_argument&) {
        throw std::invalid_argument("invalid stol argument");
    } catch (const std::out_of_range&) {
        v = LLONG_MAX;
    }
    if (v < INT32_MIN || v > INT32_MAX) throw std::out_of_range("stol argument out of range");
    return static_cast<long>(v);
}

} // namespace

void Settings::SetDetail(DetailData& detail, SettingRow row) {
    if (!row.found) {
        detail.SetName("?");
        return;
    }
    detail.SetType(FromUtf8(row.type));
    detail.SetUnit(FromUtf8(row.unit));
    if (row.type == "double")
        detail.SetValue(DotDecimalToDouble(row.defaultValue));
    else if (row.type == "long")
        detail.SetValue(ToLong(row.defaultValue));
    else if (row.type == "string")
        detail.SetValueFromString(FromUtf8(row.defaultValue));
    else if (row.type == "bool")
        detail.SetValue(row.defaultValue == "true" || row.defaultValue == "1");
    detail.SetRange(FromUtf8(row.range));
    detail.SetMinValue(row.minValue);
    detail.SetMaxValue(row.maxValue);
}

namespace {

DetailData NewGlobal(const std::string& valueName) {
    return DetailData("global", wxString::FromUTF8(valueName.data(), valueName.size()), "double", wxString());
}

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
        return GetModelCatalogue().GetLiquidSetting(moduleType, static_cast<int>(liquidType), valueName);
    });
}
