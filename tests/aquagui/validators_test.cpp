// The limit logic of the numeric validators, run without a control: the
// transfer into the (absent) control checks the limits, clamps or sets the
// range flag, and Validate reports a broken limit.
#include <aquagui/controls/dv_validators.h>

#include <gtest/gtest.h>

#include <limits>
#include <memory>

namespace {

namespace F = ValidatorFlags;
constexpr double kInf = std::numeric_limits<double>::infinity();

// The value goes in through a pointer, so a clamp shows up in the test's own variable. F::Common
// clamps: 12 under a maximum of 10 becomes 10 and the range flag stays 0. The single flags leave
// the value alone and report instead, 1 for above and -1 for below. Validate fails exactly where
// the flag is not 0, so a clamped value passes.
TEST(DoubleValidatorLimits, ClampOrFlagByTheFlags) {
    struct Case {
        const char* name;
        int flags;
        int digits;
        double minValue;
        double maxValue;
        double value;
        double expectValue;
        int expectRangeFlag;
    };
    // The value is rounded up to the given digits for the comparison, and that rounded number is
    // not written back. With 0 digits, 10.2 is compared as 11 and breaks the maximum of 10, while
    // -0.5 is compared as 0 and keeps the minimum of 0. In binary, 0.07 * 100 comes out slightly
    // above 7, so a bare round-up would give 0.08 and break a limit of 0.07. With minimum 5 and
    // maximum 3, the value 4 breaks both and ends with the flag of the maximum, 1.
    const Case cases[] = {
        {"53 clamps above the maximum", F::Common, 6, 0, 10, 12, 10, 0},
        {"53 clamps below the minimum", F::Common, 6, 0, 10, -1, 0, 0},
        {"5 keeps the value and flags it above", F::BelowMinimum | F::AboveMaximum, 6, 0, 10, 12, 12, 1},
        {"5 keeps the value and flags it below", F::BelowMinimum | F::AboveMaximum, 6, 0, 10, -1, -1, -1},
        {"flag 1: the minimum itself is allowed", F::BelowMinimum, 6, 0, 10, 0, 0, 0},
        {"flag 2: the minimum itself breaks", F::AtOrBelowMinimum, 6, 0, 10, 0, 0, -1},
        {"flag 4: the maximum itself is allowed", F::AboveMaximum, 6, 0, 10, 10, 10, 0},
        {"flag 8: the maximum itself breaks", F::AtOrAboveMaximum, 6, 0, 10, 10, 10, 1},
        {"digits 0: 10.2 rounds up to 11", F::AboveMaximum, 0, 0, 10, 10.2, 10.2, 1},
        {"rounding up also for the minimum", F::BelowMinimum, 0, 0, 10, -0.5, -0.5, 0},
        {"a value typed as the limit is not rounded past it", F::AboveMaximum, 2, 0, 0.07, 0.07, 0.07, 0},
        {"just above the limit still breaks it", F::AboveMaximum, 3, 0, 0.07, 0.071, 0.071, 1},
        {"no limit flags: no checks", 0, 6, 0, 10, 1e9, 1e9, 0},
        {"both broken: the maximum is handled last", F::BelowMinimum | F::AboveMaximum, 6, 5, 3, 4, 4, 1},
        {"infinite limits are no limits", F::BelowMinimum | F::AboveMaximum, 6, -kInf, kInf, -1e300, -1e300, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        double value = c.value;
        DoubleValidator validator(&value, DvTextCtrlFormat::Automatic, c.digits, c.flags, c.minValue, c.maxValue, 0.0);
        validator.TransferToWindow();
        EXPECT_EQ(value, c.expectValue);
        EXPECT_EQ(validator.GetRangeFlag(), c.expectRangeFlag);
        EXPECT_EQ(validator.Validate(nullptr), c.expectRangeFlag == 0) << "a broken limit fails validation";
    }
}

TEST(DoubleValidatorLimits, AValueThatIsNoNumberTouchesNoLimit) {
    double value = std::numeric_limits<double>::quiet_NaN();
    // Each comparison with NaN is false, so neither the "below" nor the "above" check can fire and
    // the flag keeps 0.
    DoubleValidator validator(&value, DvTextCtrlFormat::Automatic, 6, F::BelowMinimum | F::AboveMaximum, 0, 10, 0);
    validator.TransferToWindow();
    EXPECT_EQ(validator.GetRangeFlag(), 0);
}

// The integer validator takes no digits, so nothing is rounded before the comparison. The limits
// are 0 and 10 in each row, with the same flag meanings as for doubles.
TEST(IntegerValidatorLimits, ComparedAsTheyAre) {
    struct Case {
        const char* name;
        int flags;
        long value;
        long expectValue;
        int expectRangeFlag;
    };
    const Case cases[] = {
        {"clamped to the maximum", F::Common, 11, 10, 0},
        {"flagged above", F::BelowMinimum | F::AboveMaximum, 11, 11, 1},
        {"at the maximum under flag 8", F::AtOrAboveMaximum, 10, 10, 1},
        {"inside", F::Common, 5, 5, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        long value = c.value;
        IntegerValidator validator(&value, DvTextCtrlFormat::Automatic, c.flags, 0, 10, 0);
        validator.TransferToWindow();
        EXPECT_EQ(value, c.expectValue);
        EXPECT_EQ(validator.GetRangeFlag(), c.expectRangeFlag);
    }
}

// The limits are numbers in the value's unit; a clamped value takes the
// limit converted into the value's unit.
TEST(TemperatureValidatorLimits, ClampConvertsTheLimitIntoTheValuesUnit) {
    // 120 is above 100 as a plain number, so the clamp applies. The limit of 100 °C is then
    // written in the value's unit: 100 * 1.8 + 32 = 212 °F.
    Temperature value(120.0, TemperatureUnit::Fahrenheit);
    TemperatureValidator validator(
        &value, DvTextCtrlFormat::Automatic, 6, F::Common, Temperature(0.0, TemperatureUnit::Celsius),
        Temperature(100.0, TemperatureUnit::Celsius), Temperature(0.0, TemperatureUnit::Kelvin));
    validator.TransferToWindow();
    EXPECT_EQ(value.GetUnit(), TemperatureUnit::Fahrenheit);
    EXPECT_DOUBLE_EQ(value.GetValue(), 212.0);

    Temperature inside(50.0, TemperatureUnit::Fahrenheit);
    TemperatureValidator flagging(&inside, DvTextCtrlFormat::Automatic, 6, F::BelowMinimum | F::AboveMaximum,
                                  Temperature(0.0, TemperatureUnit::Celsius),
                                  Temperature(100.0, TemperatureUnit::Celsius),
                                  Temperature(0.0, TemperatureUnit::Kelvin));
    flagging.TransferToWindow();
    EXPECT_EQ(flagging.GetRangeFlag(), 0) << "50 is compared with 0 and 100 as numbers";
    EXPECT_DOUBLE_EQ(inside.GetValue(), 50.0);
}

// The control keeps a clone; it must write into the owner's variable and
// keep the owner's settings.
TEST(ValidatorCopies, ACloneServesTheSameVariable) {
    double value = 12.0;
    DoubleValidator original(&value, DvTextCtrlFormat::Fixed, 2, F::BelowMinimum | F::AboveMaximum, 0, 10, 0);
    // The transfer runs before the clone is made: 12 above 10 sets the original's flag to 1, and
    // the clone must carry that flag as well as the limits.
    original.TransferToWindow();
    // Clone hands over a new object that the caller must delete, hence the unique_ptr.
    std::unique_ptr<wxObject> cloneObject(original.Clone());
    auto* clone = dynamic_cast<DoubleValidator*>(cloneObject.get());
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(clone->GetRangeFlag(), 1);
    EXPECT_EQ(clone->GetMinValue(), 0.0);
    EXPECT_EQ(clone->GetMaxValue(), 10.0);
    // The owner's variable changes after cloning. The clone sees the 5 because it holds the same
    // pointer, and its transfer resets the flag to 0.
    value = 5.0;
    clone->TransferToWindow();
    EXPECT_EQ(clone->GetRangeFlag(), 0);

    DoubleValidator assigned;
    assigned = original;
    EXPECT_EQ(assigned.GetMaxValue(), 10.0);

    // The template used directly applies the same limits: value is still 5 here, so F::Common
    // clamps it to the maximum of 1.
    ValidatorT<double> generic(&value, DvTextCtrlFormat::Automatic, 6, F::Common, 0, 1, 0);
    generic.TransferToWindow();
    EXPECT_EQ(value, 1.0);
}

} // namespace
