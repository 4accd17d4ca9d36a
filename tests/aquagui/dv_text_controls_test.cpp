// The validator settings built from a detail's limits and range text.
#include <aquagui/controls/dv_text_controls.h>

#include "aquagui_test_units.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

namespace F = ValidatorFlags;

// Follows a detail's limits and range code into DoubleValidatorConfig and from there into a
// DoubleValidator. The range code is first checked alone as a bit mask, then joined with the flags
// given by the caller, and finally the finished config drives a validator whose verdict on a value
// is read back. A limit that the detail lacks loses its flag and becomes infinite.
TEST(DoubleValidatorConfigTest, RangeKindsGiveLimitFlags) {
    struct Case {
        const char* range;
        int expect;
    };
    // GE, GT, LE and LT are the bits 1, 2, 4 and 8, and a pair adds up in either order: GTLT is 2
    // + 8 = 10, while GELE and LEGE are both 5. One unknown half voids the whole code, so GEXX
    // gives 0 and not 1. Lower case is not recognised.
    const Case cases[] = {
        {"", 0},     {"GE", 1},   {"GT", 2},   {"LE", 4},  {"LT", 8}, {"GELE", 5},   {"GTLT", 10},
        {"LEGE", 5}, {"GEXX", 0}, {"XXLE", 0}, {"GEL", 0}, {"XX", 0}, {"GELELT", 0}, {"ge", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.range);
        EXPECT_EQ(DoubleValidatorConfig::FlagsFromRange(wxString::FromUTF8(c.range)), c.expect);
    }
}

TEST(DoubleValidatorConfigTest, FromADetailWithLimits) {
    DetailData detail = guitest::MakeDoubleDetail("flow", "m3/h", 5.0);
    detail.SetMinValue(1.0);
    detail.SetMaxValue(50.0);
    detail.SetRange(wxS("GTLT"));
    const DoubleValidatorConfig config(detail, DvTextCtrlFormat::Fixed, 3, F::Clamp | F::TrimZeros, -1.0);
    EXPECT_EQ(config.minValue, 1.0);
    EXPECT_EQ(config.maxValue, 50.0);
    EXPECT_EQ(config.flags, F::AtOrBelowMinimum | F::AtOrAboveMaximum | F::Clamp | F::TrimZeros);
    EXPECT_EQ(config.format, DvTextCtrlFormat::Fixed);
    EXPECT_EQ(config.digits, 3);
    EXPECT_EQ(config.undefValue, -1.0);
}

// A limit the detail does not hold is no limit, not a limit of 0: the
// validator built from it accepts any value on that side.
TEST(DoubleValidatorConfigTest, AMissingLimitIsNoLimit) {
    struct Case {
        const char* name;
        bool hasMin;
        bool hasMax;
        double value;
        int expectRangeFlag;
    };
    const Case cases[] = {
        {"no minimum: far below is fine", false, true, -1e6, 0},
        {"no minimum: the maximum still holds", false, true, 60.0, 1},
        {"no maximum: far above is fine", true, false, 1e12, 0},
        {"no maximum: the minimum still holds", true, false, 0.5, -1},
        {"no limits at all", false, false, -3.0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DetailData detail = guitest::MakeDoubleDetail("flow", "m3/h", 5.0);
        if (c.hasMin) detail.SetMinValue(1.0);
        if (c.hasMax) detail.SetMaxValue(50.0);
        // Both limit flags are requested in every case, so a flag missing afterwards was dropped
        // by the config because its limit is absent.
        const DoubleValidatorConfig config(detail, DvTextCtrlFormat::Automatic, 6, F::BelowMinimum | F::AboveMaximum,
                                           0.0);
        EXPECT_EQ(config.flags & (F::BelowMinimum | F::AtOrBelowMinimum) ? 1 : 0, c.hasMin ? 1 : 0);
        EXPECT_EQ(config.flags & (F::AboveMaximum | F::AtOrAboveMaximum) ? 1 : 0, c.hasMax ? 1 : 0);
        if (!c.hasMin) {
            EXPECT_TRUE(std::isinf(config.minValue) && config.minValue < 0);
        }
        if (!c.hasMax) {
            EXPECT_TRUE(std::isinf(config.maxValue) && config.maxValue > 0);
        }

        // The validator takes a pointer to a modifiable double, and the case table is const, so it
        // works on a copy.
        double value = c.value;
        DoubleValidator validator(&value, config.format, config.digits, config.flags, config.minValue, config.maxValue,
                                  config.undefValue);
        validator.TransferToWindow();
        // The flag is -1 below the minimum, 1 above the maximum and 0 otherwise: 0.5 against a
        // minimum of 1 gives -1, 60 against a maximum of 50 gives 1.
        EXPECT_EQ(validator.GetRangeFlag(), c.expectRangeFlag);
    }
}

} // namespace
