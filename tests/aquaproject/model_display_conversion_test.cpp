/*
 * Checks the way from stored values to displayed ones and back. DisplayFromDetail gives the
 * number, text and unit label of a detail in a unit system, and SetDetailFromDisplay turns a
 * number or typed text in display units into the stored value. Both can be given pass-through
 * units, which stay unconverted. The fixture supplies the unit systems and one list of such units.
 */
#include "model_fake_units.h"

#include <aquaproject/display_conversion.h>

#include <gtest/gtest.h>
#include <wx/intl.h>
#include <wx/log.h>

#include <memory>
#include <stdexcept>

using namespace modeltest;

namespace {

wxString U8(const char8_t* s) { return wxString::FromUTF8(reinterpret_cast<const char*>(s)); }

// The value is a double for a "long" detail too; SetValue rounds it into the detail's own type.
DetailData Temperature(const char* type, double value) {
    DetailData d("liquid", "temperature", type, U8(u8"°C"));
    d.SetValue(value);
    return d;
}

class DisplayConversionTest : public ::testing::Test {
protected:
    UnitSystemsScope m_units;
    const std::vector<wxString> m_passThrough{U8(u8"°C"), "ppm"};
};

TEST_F(DisplayConversionTest, DetailToDisplay) {
    const DetailData t = Temperature("double", 100.0);
    const DisplayFromDetail convert;
    EXPECT_EQ(convert.GetUnitLabel(&t, "us"), U8(u8"°F"));
    EXPECT_DOUBLE_EQ(convert.GetValue(&t, "us"), 212.0);
    EXPECT_EQ(convert.GetValueAsString(&t, "us"), "212");

    const DisplayFromDetail passing{PassThroughUnits(m_passThrough)};
    EXPECT_EQ(passing.GetUnitLabel(&t, "us"), U8(u8"°C"));
    // An exact comparison is fine here because no arithmetic touches a passed-through value.
    EXPECT_EQ(passing.GetValue(&t, "us"), 100.0);
    EXPECT_EQ(passing.GetValueAsString(&t, "us"), "100");

    const DetailData whole = Temperature("long", 0.0);
    EXPECT_EQ(convert.GetValueAsString(&whole, "us"), "32");
    EXPECT_EQ(passing.GetValueAsString(&whole, "us"), "0");
    // GetValue reads a double and throws for a long detail, so GetValueAsString is the call that
    // serves both types.
    EXPECT_THROW(convert.GetValue(&whole, "us"), DetailTypeError);

    const DetailData unitless("project", "ratio", "double", "");
    EXPECT_EQ(convert.GetUnitLabel(&unitless, "us"), "");
    EXPECT_THROW(convert.GetValue(&t, "metric"), std::out_of_range);
    EXPECT_EQ(convert.GetUnitLabel(&t, "metric"), "");

    // An empty list lets no unit through, so the result has to equal that of the converter built
    // without one.
    const std::vector<wxString> empty;
    EXPECT_EQ(DisplayFromDetail(PassThroughUnits(empty)).GetValue(&t, "us"), convert.GetValue(&t, "us"));
}

TEST_F(DisplayConversionTest, DisplayNumberToDetail) {
    const SetDetailFromDisplay convert;
    DetailData t = Temperature("double", 0.0);
    convert.SetValue(&t, 212.0, "us");
    EXPECT_DOUBLE_EQ(t.GetDoubleValue(), 100.0);

    // A whole-number detail stays one.
    DetailData whole = Temperature("long", 0L);
    convert.SetValue(&whole, 100.0, "us");
    EXPECT_EQ(whole.GetLongValue(), 38); // 37.78 rounded

    const SetDetailFromDisplay passing{PassThroughUnits(m_passThrough)};
    passing.SetValue(&t, 50.0, "us");
    EXPECT_EQ(t.GetDoubleValue(), 50.0);
}

TEST_F(DisplayConversionTest, TypedTextFollowsTheDisplayLocale) {
    struct Case {
        wxLanguage language;
        const char* name;
        const char* text;
        bool ok;
        double iso;
    };
    // Texts are in °F and iso is the °C expected: 33.8 gives 1 and 1832 gives 1000. Refused text
    // leaves the -1 set beforehand. A group separator needs three digits behind it, so the English
    // "1,5" is refused and not read as 15.
    const Case cases[] = {
        {wxLANGUAGE_ENGLISH_US, "en decimal", "212", true, 100.0},
        {wxLANGUAGE_ENGLISH_US, "en fraction", "33.8", true, 1.0},
        {wxLANGUAGE_ENGLISH_US, "en grouping", "1,832", true, 1000.0},
        {wxLANGUAGE_ENGLISH_US, "en comma is never a group of one", "1,5", false, -1.0},
        {wxLANGUAGE_GERMAN, "de decimal comma", "33,8", true, 1.0},
        {wxLANGUAGE_GERMAN, "de grouping", "1.832", true, 1000.0},
        {wxLANGUAGE_GERMAN, "de dot is never a group of one", "33.8", false, -1.0},
        {wxLANGUAGE_GERMAN, "de text", "warm", false, -1.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        wxLogNull quiet;
        // Lives inside the loop, so its destructor puts the previous locale back before the next
        // row.
        wxLocale locale;
        // GTEST_SKIP returns from the whole test, so the rows after a missing locale don't run
        // either.
        if (!locale.Init(c.language, wxLOCALE_DONT_LOAD_DEFAULT)) GTEST_SKIP() << "locale not installed";
        DetailData t = Temperature("double", -1.0);
        EXPECT_EQ(SetDetailFromDisplay().SetValue(&t, c.text, "us"), c.ok);
        EXPECT_NEAR(t.GetDoubleValue(), c.iso, 1e-12);
    }
}

TEST_F(DisplayConversionTest, TypedTextIntoOtherTypes) {
    const SetDetailFromDisplay convert{PassThroughUnits(m_passThrough)};
    DetailData whole = Temperature("long", 5L);
    EXPECT_TRUE(convert.SetValue(&whole, "12", "us"));
    EXPECT_EQ(whole.GetLongValue(), 12);

    DetailData flag("project", "flag", "bool", "");
    EXPECT_TRUE(convert.SetValue(&flag, "1", "us"));
    EXPECT_TRUE(flag.GetBoolValue());
    // "2" is accepted, so the call returns true, but it sets the flag to false.
    EXPECT_TRUE(convert.SetValue(&flag, "2", "us"));
    EXPECT_FALSE(flag.GetBoolValue());

    // The unit counts even for a string detail. kPa isn't among the pass-through units, so "1" is
    // taken as 1 psi and stored as the text of 6.894757 kPa.
    DetailData text("project", "note", "string", "kPa");
    EXPECT_TRUE(convert.SetValue(&text, "1", "us"));
    EXPECT_EQ(text.GetStringValue(), "6.894757");
}

} // namespace
