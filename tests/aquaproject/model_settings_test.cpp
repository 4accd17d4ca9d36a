#include <aquaproject/settings.h>

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

SettingRow Row(const char* type, const char* def) {
    SettingRow r;
    r.found = true;
    r.type = type;
    r.unit = reinterpret_cast<const char*>(u8"m³/h");
    r.defaultValue = def;
    r.range = "0-100";
    r.minValue = 1.5;
    r.maxValue = 99.5;
    return r;
}

DetailData Global() { return DetailData("global", "flow", "double", ""); }

TEST(SettingsTest, DefaultsByType) {
    struct Case { const char* name; const char* type; const char* def; wxString written; };
    const Case cases[] = {
        {"long with trailing text", "long", "12abc", "12"},
        {"long with blanks and sign", "long", "  -7", "-7"},
        {"double leading number", "double", "0.75 mg/l", "0.75"},
        {"double decimal comma", "double", "3,5", "3"},
        {"double without number", "double", "n/a", "0"},
        {"bool TRUE is false", "bool", "TRUE", "false"},
        {"bool 1", "bool", "1", "true"},
        {"bool true", "bool", "true", "true"},
        {"string as is", "string", "a\vb", "a\vb"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DetailData d = Global();
        Settings::SetDetailFromRow(d, Row(c.type, c.def));
        EXPECT_EQ(d.GetType(), c.type);
        EXPECT_EQ(d.GetValueAsString(), c.written);
        EXPECT_EQ(d.GetUnit(), wxString::FromUTF8(reinterpret_cast<const char*>(u8"m³/h")));
        EXPECT_EQ(d.GetRange(), "0-100");
        EXPECT_EQ(d.GetMinValue(), 1.5);
        EXPECT_EQ(d.GetMaxValue(), 99.5);
        EXPECT_TRUE(d.IsOk());
    }
}

TEST(SettingsTest, DateKeepsTheValueButTakesTheRest) {
    DetailData d = Global();
    d.SetValue(4.5);
    Settings::SetDetailFromRow(d, Row("date", "2024-01-01"));
    EXPECT_EQ(d.GetDoubleValue(), 4.5);
    EXPECT_EQ(d.GetRange(), "0-100");
    EXPECT_TRUE(d.HasLimitsSet());
}

TEST(SettingsTest, MissingRowsAndBadWholeNumbers) {
    DetailData d = Global();
    d.SetValue(2.0);
    SettingRow missing = Row("long", "5");
    missing.found = false;
    Settings::SetDetailFromRow(d, missing);
    EXPECT_EQ(d.GetName(), "?");
    EXPECT_FALSE(d.IsOk());
    EXPECT_EQ(d.GetType(), "double");
    EXPECT_EQ(d.GetDoubleValue(), 2.0);
    EXPECT_FALSE(d.HasLimitsSet());

    DetailData bad = Global();
    EXPECT_THROW(Settings::SetDetailFromRow(bad, Row("long", "abc")), std::invalid_argument);
    EXPECT_EQ(bad.GetType(), "long");  // set before the failure
    EXPECT_THROW(Settings::SetDetailFromRow(bad, Row("long", "2147483648")), std::out_of_range);
    EXPECT_THROW(Settings::SetDetailFromRow(bad, Row("long", "99999999999999999999")), std::out_of_range);
}

} // namespace
