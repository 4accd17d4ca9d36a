// Record defaults and constructors that callers rely on.
#include <aquadata/dbobjects.h>

#include <gtest/gtest.h>

namespace {

// The records are const and have no initializer, which compiles only if the type has its own
// default constructor or gives its members defaults. A member left without a value would make
// these reads undefined.
TEST(DbRecordsTest, DefaultsAreDefined) {
    const DBObjects::Resin resin;
    EXPECT_EQ(resin.rseqno, 0);
    EXPECT_TRUE(resin.resin.empty());
    const Setting setting;
    EXPECT_FALSE(setting.found);
    EXPECT_EQ(setting.vminval, 0.0);
    const DBObjects::LiquidSetting liquid;
    EXPECT_FALSE(liquid.found);
    EXPECT_EQ(liquid.liquidtype, 0);
    const Element element;
    EXPECT_EQ(element.atomicnumber, 0);
    EXPECT_EQ(element.atomicmass, 0.0);
    const DBObjects::MathExpressionFormula formula;
    // Both limits start switched on, while most other flags checked here start as false.
    EXPECT_TRUE(formula.xminActive);
    EXPECT_TRUE(formula.xmaxActive);
    const DBObjects::MathExpressionDefinition definition;
    EXPECT_TRUE(definition.xminActive);
    EXPECT_FALSE(definition.isFormula);
    const DBObjects::ProcessOption option;
    EXPECT_TRUE(option.allowed);
    EXPECT_FALSE(option.changeable);
    const DBObjects::Tool tool;
    // An unset tool has id -1, not 0 like the other numbers.
    EXPECT_EQ(tool.tid, -1);
    EXPECT_EQ(tool.iconindex, 0);
    const DBObjects::Compound compound;
    EXPECT_EQ(compound.rowid, 0);
    EXPECT_EQ(compound.pka, 0.0);
    const ReportPage page;
    EXPECT_FALSE(page.optional);
}

// Many neighbouring parameters share a type, so swapped arguments would still compile. Distinct
// values reveal a swap: "file" must reach filename and "type" tooltype.
TEST(DbRecordsTest, ConstructorsPlaceEachValue) {
    const DBObjects::Tool tool(1, "key", "file", "type", "title", "sum", "dir", "params", "icon", 3);
    EXPECT_EQ(tool.tooltype, "type");
    EXPECT_EQ(tool.filename, "file");
    EXPECT_EQ(tool.iconindex, 3);
    const Setting setting("RO", "-", "R1", "-", "v", "double", "m", "1.5", "", 1, 2, true);
    EXPECT_EQ(setting.vdefault, "1.5");
    // The limits are passed as 1 and 2, so a value of 2.0 shows that they were not exchanged.
    EXPECT_EQ(setting.vmaxval, 2.0);
    EXPECT_TRUE(setting.found);
    const Element element("Na", "Sodium", 22.99, 11, "metal", "[Ne]3s1", 1, "IA", 3, "solid", "1", 1);
    EXPECT_EQ(element.elementClass, "metal");
    // The other small integers passed are 1, so 3 identifies the period.
    EXPECT_EQ(element.period, 3);
    const DBObjects::Compound compound(4, "Na", "Salt", "NaCl", 1.5, 1, 1, 0, 0, "salt");
    EXPECT_EQ(compound.formula, "NaCl");
    EXPECT_EQ(compound.category, "salt");
}

} // namespace
