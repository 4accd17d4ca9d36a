// The water clipboard between the liquids of real projects of different
// modules (the sample projects of the test modules, on the sample catalogue).
#include "project_panel_fixture.h"

#include <aquagui/water/water_clipboard.h>
#include <aquaproject/project_data_group.h>

#include <sstream>
#include <string>

namespace {

// Drives the process-wide clipboard from one project's liquid to another's. The tests build their
// projects through the base fixture, set values as text under a key, put the source, get into the
// target and read the target back by key. The helpers throw where a liquid or key is absent, so a
// changed sample project ends the test with a message instead of a null dereference.
class WaterClipboardTest : public guitest::ProjectPanelFixture {
protected:
    // The clipboard is one for the whole process: every test starts and ends empty.
    void SetUp() override {
        ProjectPanelFixture::SetUp();
        WaterClipboard::RemoveLiquid();
    }
    void TearDown() override {
        WaterClipboard::RemoveLiquid();
        ProjectPanelFixture::TearDown();
    }

    // The reference points into the project, so it is good only while the project keeps its liquid
    // 1.
    static LiquidData& Feed(Project& project) {
        LiquidData* liquid = project.GetLiquid(1);
        if (liquid == nullptr) throw std::runtime_error("the sample project has no feed water");
        return *liquid;
    }
    static DetailData& Detail(LiquidData& liquid, const char* key) {
        DetailData* detail = liquid.FindDetail(key);
        if (detail == nullptr) throw std::runtime_error(std::string("no detail ") + key);
        return *detail;
    }
    static void Set(LiquidData& liquid, const char* key, const char* text) {
        Detail(liquid, key).SetValueFromString(wxString::FromUTF8(text));
    }
    // Numbers as a stream writes them ("12.5"), texts as they are.
    static std::string Text(LiquidData& liquid, const char* key) {
        // A double goes through a default stream, which drops trailing zeros: 12.5 reads "12.5"
        // and 3.0 reads "3". One table text can therefore serve both to set a value and to compare
        // it.
        const DetailData& detail = Detail(liquid, key);
        if (!detail.IsDouble()) return detail.GetStdStringValue();
        std::ostringstream out;
        out << detail.GetDoubleValue();
        return out.str();
    }
    static std::string Everything(const LiquidData& liquid) {
        std::ostringstream out;
        out << liquid;
        return out.str();
    }
};

TEST_F(WaterClipboardTest, AnIonExchangeWaterPastedIntoAReverseOsmosisWater) {
    LiquidData& source = Feed(CreateIexProject());
    LiquidData& target = Feed(CreateProject("RO"));
    struct Case {
        const char* name;
        const char* key;
        const char* copied;
        const char* before;
    };
    const Case cases[] = {
        {"an ion as entered", "liquid/na.orig", "12.5", "3"},
        {"its unit", "liquid/na.unit", "meq/l", "mg/l"},
        {"the pH", "liquid/ph", "8.25", "7"},
        {"the analysis type", "liquid/analysis.type", "SHORT_TDS", "FULL"},
        {"a text beyond ASCII", "liquid/water.source", "Brunnen Süd", "river"},
    };
    // The target first gets a different value under each key, so a key that the paste skips shows
    // up as a mismatch.
    for (const Case& c : cases) {
        Set(source, c.key, c.copied);
        Set(target, c.key, c.before);
    }

    WaterClipboard::PutLiquid(&source);
    EXPECT_TRUE(WaterClipboard::LiquidAvailable());
    // The source may change after the copy: the clipboard holds its own values.
    Set(source, "liquid/na.orig", "99");
    // The source's sodium is 99 by now, while the loop below still expects the 12.5 it had at the
    // put.
    ASSERT_TRUE(WaterClipboard::GetLiquid(&target));

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Text(target, c.key), c.copied);
    }
    // A paste doesn't empty the clipboard.
    EXPECT_TRUE(WaterClipboard::LiquidAvailable());
}

TEST_F(WaterClipboardTest, KeysOutsideTheLiquidGroupAreNotTransferred) {
    // Both ion-exchange waters also hold the base module's "summary" group.
    LiquidData& source = Feed(CreateIexProject());
    LiquidData& target = Feed(CreateIexProject());
    // Both keys differ between the two waters, so the paste has to tell them apart: calcium goes
    // from 1 to 4.5, while "summary/gh" must keep the target's 1.25 and not take the source's 9.
    Set(source, "summary/gh", "9");
    Set(source, "liquid/ca.orig", "4.5");
    Set(target, "summary/gh", "1.25");
    Set(target, "liquid/ca.orig", "1");

    WaterClipboard::PutLiquid(&source);
    ASSERT_TRUE(WaterClipboard::GetLiquid(&target));
    EXPECT_EQ(Detail(target, "summary/gh").GetDoubleValue(), 1.25);
    EXPECT_EQ(Detail(target, "liquid/ca.orig").GetDoubleValue(), 4.5);
}

TEST_F(WaterClipboardTest, APutOfFewerKeysKeepsTheOthersOfTheEarlierPutUnlessEmptiedBetween) {
    LiquidData& full = Feed(CreateIexProject());
    LiquidData& target = Feed(CreateProject("RO"));
    // A water that holds one key of the group only.
    LiquidData partial(LoggerRef{log});
    // The checks need this detail to be separate from the one in full: partial gets its 4 just
    // once, full is set to 12.5 in each round, and the target must read 4.
    partial.GetDetails()->AddDetail("liquid/na.orig", Detail(full, "liquid/na.orig"));
    Set(partial, "liquid/na.orig", "4");

    struct Case {
        const char* name;
        bool emptiedBetween;
        double calcium;
    };
    const Case cases[] = {
        {"the earlier put's value stays", false, 2.5},
        {"a null put clears the held values", true, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Set(full, "liquid/na.orig", "12.5");
        Set(full, "liquid/ca.orig", "2.5");
        // 7 is neither of the expected results, so 2.5 or 0 can only come from the paste.
        Set(target, "liquid/ca.orig", "7");
        WaterClipboard::PutLiquid(&full);
        // The first put holds calcium 2.5. Without the null put, partial replaces sodium alone and
        // 2.5 is pasted; with it, calcium is pasted as 0 and the target's 7 doesn't survive.
        if (c.emptiedBetween) WaterClipboard::PutLiquid(nullptr);
        WaterClipboard::PutLiquid(&partial);
        ASSERT_TRUE(WaterClipboard::GetLiquid(&target));
        EXPECT_EQ(Detail(target, "liquid/na.orig").GetDoubleValue(), 4.0);
        EXPECT_EQ(Detail(target, "liquid/ca.orig").GetDoubleValue(), c.calcium);
    }
}

TEST_F(WaterClipboardTest, AnEmptyClipboardLeavesTheTargetAlone) {
    LiquidData& source = Feed(CreateIexProject());
    LiquidData& target = Feed(CreateProject("RO"));
    Set(source, "liquid/na.orig", "12.5");
    Set(target, "liquid/na.orig", "3");

    struct Case {
        const char* name;
        // A plain function pointer, so the lambdas in the table can't capture and get the source
        // as an argument.
        void (*empty)(const LiquidData& source);
    };
    const Case cases[] = {
        {"never filled", [](const LiquidData&) {}},
        {"removed",
         [](const LiquidData& s) {
             WaterClipboard::PutLiquid(&s);
             WaterClipboard::RemoveLiquid();
         }},
        {"a null put",
         [](const LiquidData& s) {
             WaterClipboard::PutLiquid(&s);
             WaterClipboard::PutLiquid(nullptr);
         }},
    };
    // "never filled" has to run first, since it relies on the empty clipboard that SetUp leaves.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.empty(source);
        const std::string before = Everything(target);
        EXPECT_FALSE(WaterClipboard::LiquidAvailable());
        EXPECT_FALSE(WaterClipboard::GetLiquid(&target));
        EXPECT_EQ(Everything(target), before);
    }
}

TEST_F(WaterClipboardTest, PastingIntoNoLiquidGivesFalseAndKeepsTheClipboard) {
    LiquidData& source = Feed(CreateIexProject());
    LiquidData& target = Feed(CreateProject("RO"));
    Set(source, "liquid/na.orig", "12.5");
    WaterClipboard::PutLiquid(&source);

    // The source isn't put again after this, so the 12.5 pasted below comes from the put before
    // the null target.
    EXPECT_FALSE(WaterClipboard::GetLiquid(nullptr));
    EXPECT_TRUE(WaterClipboard::LiquidAvailable());
    ASSERT_TRUE(WaterClipboard::GetLiquid(&target));
    EXPECT_EQ(Detail(target, "liquid/na.orig").GetDoubleValue(), 12.5);
}

} // namespace
