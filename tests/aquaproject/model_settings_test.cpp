/*
 * Checks how catalogue rows of settings turn into DetailData values. The first tests hand rows
 * directly to Settings::SetDetail, which converts the default by its type and lets conversion
 * errors escape. The lookup tests install a SettingsCatalogue as the model catalogue, call the
 * Settings lookups and inspect both the keys that arrived and the detail that came back. In the
 * lookups the same conversion errors, missing rows and failed queries all end in a detail named
 * "?".
 */
#include <aquaproject/settings.h>

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

namespace {

// The range, limits and unit are the same for every row, so tests vary only type and default and
// can compare against fixed numbers.
Setting Row(const char* type, const char* def) {
    Setting r;
    r.found = true;
    r.vtype = type;
    // In C++20 a u8 literal consists of char8_t, which does not convert to const char*; the cast
    // keeps the UTF-8 bytes.
    r.vunit = reinterpret_cast<const char*>(u8"m³/h");
    r.vdefault = def;
    r.vrange = "0-100";
    r.vminval = 1.5;
    r.vmaxval = 99.5;
    return r;
}

// Built from Row so that liquid rows carry the same values and the same expectations apply to
// them.
DBObjects::LiquidSetting LiquidRow(const char* type, const char* def) {
    const Setting s = Row(type, def);
    DBObjects::LiquidSetting r;
    r.found = true;
    r.type = s.vtype;
    r.unit = s.vunit;
    r.defaultval = s.vdefault;
    r.range = s.vrange;
    r.minval = s.vminval;
    r.maxval = s.vmaxval;
    return r;
}

DetailData Global() { return DetailData("global", "flow", "double", ""); }

TEST(SettingsTest, DefaultsByType) {
    struct Case {
        const char* name;
        const char* type;
        const char* def;
        wxString written;
    };
    // Whole numbers and doubles take the leading number and ignore what follows. Doubles use the
    // point whatever the text intends, so "3,5" yields 3, and text without a number yields 0.
    // Booleans compare by exact case: "TRUE" counts as false.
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
        Settings::SetDetail(d, Row(c.type, c.def));
        EXPECT_EQ(d.GetType(), c.type);
        EXPECT_EQ(d.GetValueAsString(), c.written);
        // The row holds UTF-8 bytes, so the expected text is decoded explicitly rather than
        // through the current locale.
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
    Settings::SetDetail(d, Row("date", "2024-01-01"));
    // A date default is not converted; the value of 4.5 set beforehand must survive while range
    // and limits are still taken over.
    EXPECT_EQ(d.GetDoubleValue(), 4.5);
    EXPECT_EQ(d.GetRange(), "0-100");
    EXPECT_TRUE(d.HasLimitsSet());
}

TEST(SettingsTest, MissingRowsAndBadWholeNumbers) {
    DetailData d = Global();
    d.SetValue(2.0);
    Setting missing = Row("long", "5");
    // A row that is not found changes the name to "?" and leaves type, value and limits as they
    // were, although the row itself is fully filled in.
    missing.found = false;
    Settings::SetDetail(d, missing);
    EXPECT_EQ(d.GetName(), "?");
    EXPECT_FALSE(d.IsOk());
    EXPECT_EQ(d.GetType(), "double");
    EXPECT_EQ(d.GetDoubleValue(), 2.0);
    EXPECT_FALSE(d.HasLimitsSet());

    DetailData bad = Global();
    // Unlike a double, a whole number without digits throws.
    EXPECT_THROW(Settings::SetDetail(bad, Row("long", "abc")), std::invalid_argument);
    EXPECT_EQ(bad.GetType(), "long"); // set before the failure
    // 2147483648 is 2^31, one above the 32-bit maximum. It must be refused even on platforms where
    // long has 64 bits; the next value exceeds 64 bits as well.
    EXPECT_THROW(Settings::SetDetail(bad, Row("long", "2147483648")), std::out_of_range);
    EXPECT_THROW(Settings::SetDetail(bad, Row("long", "99999999999999999999")), std::out_of_range);
}

// Answers one settings row for exactly one key set and records the keys asked for.
class SettingsCatalogue : public ModelCatalogue {
public:
    // Mutable because the overridden lookups are const but still have to record their keys.
    mutable std::vector<std::string> asked;
    // Once set, each lookup throws, which stands for a broken query rather than a missing row.
    bool failing = false;

    Setting GetSetting(const std::string& mtype, const std::string& processId, const std::string& resin,
                       const std::string& regid, const std::string& vname) const override {
        asked.push_back(mtype + "|" + processId + "|" + resin + "|" + regid + "|" + vname);
        if (failing) throw std::runtime_error("query failed");
        if (mtype == "IX" && processId == "co" && resin == "R1" && regid == "-" && vname == "velocity")
            return Row("double", "12.5 m/h");
        // The row is found, but "many" can't become a whole number, so the failure happens during
        // conversion and not in the query.
        if (vname == "count") return Row("long", "many");
        return {};
    }
    // The fallback itself is the catalogue's; here only the keys are checked.
    Setting GetResinSettingD(const std::string& mtype, const std::string& processId, const std::string& resin,
                             const std::string& regid, const std::string& vname) const override {
        asked.push_back("resin:" + mtype + "|" + processId + "|" + resin + "|" + regid + "|" + vname);
        if (failing) throw std::runtime_error("query failed");
        return vname == "velocity" ? Row("double", "12.5") : Setting{};
    }
    // Liquid lookups are not recorded; their keys are checked only through which row comes back.
    DBObjects::LiquidSetting GetLiquidSetting(const std::string& mtype, int liquidType,
                                              const std::string& name) const override {
        if (failing) throw std::runtime_error("query failed");
        if (mtype == "BASE" && liquidType == 2 && name == "temperature") return LiquidRow("double", "25");
        if (name == "count") return LiquidRow("long", "many");
        return {};
    }
};

// Each test gets its own fixture and therefore an empty key record. The catalogue is global state,
// so TearDown has to remove it again.
class SettingsLookupTest : public ::testing::Test {
protected:
    void SetUp() override { SetModelCatalogue(m_catalogue); }
    void TearDown() override { SetModelCatalogue(nullptr); }
    std::shared_ptr<SettingsCatalogue> m_catalogue = std::make_shared<SettingsCatalogue>();
};

TEST_F(SettingsLookupTest, LookupsPassTheKeysInTheCataloguesOrder) {
    // The caller passes name, regid, resin, process, while the catalogue expects process, resin,
    // regid, name. All are strings, so a swapped pair would compile; the recorded key reveals it.
    const DetailData d = Settings::GetSetting("IX", "velocity", "-", "R1", "co");
    ASSERT_EQ(m_catalogue->asked.size(), 1u);
    EXPECT_EQ(m_catalogue->asked[0], "IX|co|R1|-|velocity");
    EXPECT_TRUE(d.IsOk());
    EXPECT_EQ(d.GetClass(), "global");
    EXPECT_EQ(d.GetName(), "velocity");
    EXPECT_EQ(d.GetDoubleValue(), 12.5);

    // Cleared so that the next comparison sees only the resin lookup.
    m_catalogue->asked.clear();
    const DetailData r = Settings::GetResinSettingD("IX", "velocity", "HCl", "R1", "co");
    EXPECT_EQ(m_catalogue->asked, (std::vector<std::string>{"resin:IX|co|R1|HCl|velocity"}));
    EXPECT_EQ(r.GetDoubleValue(), 12.5);

    const DetailData l = Settings::GetLiquidSetting("BASE", 2, "temperature");
    EXPECT_TRUE(l.IsOk());
    EXPECT_EQ(l.GetDoubleValue(), 25.0);
    EXPECT_EQ(l.GetUnit(), wxString::FromUTF8(reinterpret_cast<const char*>(u8"m³/h")));
    EXPECT_EQ(l.GetRange(), "0-100");
    EXPECT_EQ(l.GetMaxValue(), 99.5);
}

TEST_F(SettingsLookupTest, FailuresGiveAMissingDetail) {
    EXPECT_EQ(Settings::GetSetting("IX", "nothing", "-", "-", "-").GetName(), "?");
    // Only liquid type 2 has a temperature row, so type 1 counts as missing.
    EXPECT_EQ(Settings::GetLiquidSetting("BASE", 1, "temperature").GetName(), "?");
    const DetailData bad = Settings::GetSetting("IX", "count", "-", "-", "-");
    EXPECT_EQ(bad.GetName(), "?");
    EXPECT_EQ(bad.GetType(), "long"); // set before the failing conversion
    EXPECT_EQ(Settings::GetLiquidSetting("BASE", 2, "count").GetName(), "?");

    // From here the queries themselves throw; the exception must not reach the caller, even for
    // keys that had a row before.
    m_catalogue->failing = true;
    EXPECT_EQ(Settings::GetSetting("IX", "velocity", "-", "R1", "co").GetName(), "?");
    EXPECT_EQ(Settings::GetResinSettingD("IX", "velocity", "-", "R1", "co").GetName(), "?");
    EXPECT_EQ(Settings::GetLiquidSetting("BASE", 2, "temperature").GetName(), "?");
}

} // namespace
