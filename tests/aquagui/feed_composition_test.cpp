// The feed composition: unit rules, effluent clamping, totals and pH.
#include <aquashared/feed_composition.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using Unit = FeedComposition::Unit;
using Values = FeedComposition::Values;

// Two made-up elements whose compound "XY" has M = 100 g/mol and a base
// element (X) of 40 percent by mass: the numbers the unit rules are checked with.
std::unique_ptr<ChemicalFormulaParser> Parser() {
    // Checks how FeedComposition turns one entered concentration into the other units, the totals
    // and the pH. The helpers build on each other: the parser goes into a compound, and the
    // compound and a medium go into a composition. The tests then set values by entry index and
    // read the entries back. Feed setters refresh totals and pH themselves, whereas after a change
    // of medium the caller has to ask for the update. Effluent values depend on both the feed
    // value and the effluent switch, so the order of calls matters there.
    return std::make_unique<ChemicalFormulaParser>(std::vector<Element>{
        Element("X", "Xenonite", 40.0, 1, "", "", 0, "", 0, "", "+2", 2),
        Element("Y", "Yttronite", 60.0, 2, "", "", 0, "", 0, "", "-2", -2),
        Element("H", "Hydrogen", 1.008, 1, "", "", 0, "", 0, "", "+1", 1),
        Element("Cl", "Chlorine", 35.45, 17, "", "", 0, "", 0, "", "-1", -1),
        Element("Na", "Sodium", 22.99, 11, "", "", 0, "", 0, "", "+1", 1),
        Element("O", "Oxygen", 15.999, 8, "", "", 0, "", 0, "", "-2", -2),
    });
}

// Each call builds a parser of its own and hands it over to the compound. With the default valency
// 2, 1 meq/l is 100 / 2 = 50 mg/l; with valency 1 it is 100 mg/l.
Compound TestCompound(int valency = 2, int type = Compound::Neutral, double pka = 0.0) {
    return Compound(Parser(), 1, "Test", "XY", pka, valency, 0, type, 0, "");
}

FeedMedium::Data Medium(double density) {
    FeedMedium::Data medium;
    medium.density = density;
    return medium;
}

// A composition of the M = 100, v = 2, f = 40 compound in a medium of density 1.
FeedComposition OneCompound(double density = 1.0) {
    FeedComposition composition;
    composition.SetMedium(Medium(density));
    composition.AddCompound(TestCompound());
    return composition;
}

// Feed meq/l 2 of that compound, worked out by hand from the unit rules.
const Values kTwoMeql = {100.0, 1.0, 2.0, 100.0, 2000.0, 100000.0, 100000000.0};

// The tolerance is relative because the units span from 1 to 1e8. For an expected 0 it shrinks to
// 0, so a comparison with Values{} demands exact zeros.
void ExpectValues(const Values& actual, const Values& expected) {
    for (std::size_t u = 0; u < FeedComposition::kUnitCount; ++u) {
        SCOPED_TRACE(u);
        EXPECT_NEAR(actual[u], expected[u], 1e-9 * (expected[u] < 0 ? -expected[u] : expected[u]));
    }
}

// The start values all describe the same dose, so each setter must end at the same seven numbers:
// 2 meq/l / valency 2 = 1 mmol/l, times 100 g/mol = 100 mg/l, which is 100000 ppb and, at density
// 1, 100 mg/kg.
TEST(FeedComposition, EverySetterDerivesTheOtherSixUnits) {
    const struct {
        const char* name;
        void (FeedComposition::*setter)(unsigned, double);
        double value;
    } cases[] = {
        {"meq/l", &FeedComposition::SetFeedConcentrationMeql, 2.0},
        {"µeq/l", &FeedComposition::SetFeedConcentrationUeql, 2000.0},
        {"mmol/l", &FeedComposition::SetFeedConcentrationMmoll, 1.0},
        {"mg/l", &FeedComposition::SetFeedConcentrationMgl, 100.0},
        {"ppb", &FeedComposition::SetFeedConcentrationPpb, 100000.0},
        {"ppt", &FeedComposition::SetFeedConcentrationPpt, 100000000.0},
        {"mg/kg", &FeedComposition::SetFeedConcentrationMgkg, 100.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FeedComposition composition = OneCompound();
        (composition.*c.setter)(0, c.value);
        const FeedComposition::CompoundEntry& entry = composition.GetEntries().front();
        ExpectValues(entry.feed, kTwoMeql);
        // The base element X makes up 40 percent of the mass: 0.4 * 100 mg/l.
        EXPECT_NEAR(entry.baseElement, 40.0, 1e-9);
        ExpectValues(composition.GetFeedTotals(), kTwoMeql);
        ExpectValues(entry.effluent, Values{});
    }
}

TEST(FeedComposition, EffluentIsClampedIntoZeroAndTheFeedValue) {
    const struct {
        const char* name;
        void (FeedComposition::*setter)(unsigned, double);
        double value;
        double expectedMgl;
    } cases[] = {
        {"meq/l above the feed", &FeedComposition::SetEffluentConcentrationMeql, 5.0, 100.0},
        {"meq/l below 0", &FeedComposition::SetEffluentConcentrationMeql, -1.0, 0.0},
        {"meq/l within", &FeedComposition::SetEffluentConcentrationMeql, 0.5, 25.0},
        {"µeq/l above the feed", &FeedComposition::SetEffluentConcentrationUeql, 5000.0, 100.0},
        {"mmol/l above the feed", &FeedComposition::SetEffluentConcentrationMmoll, 3.0, 100.0},
        {"mg/l within", &FeedComposition::SetEffluentConcentrationMgl, 10.0, 10.0},
        {"ppb above the feed", &FeedComposition::SetEffluentConcentrationPpb, 200000.0, 100.0},
        {"ppt within", &FeedComposition::SetEffluentConcentrationPpt, 1000000.0, 1.0},
        {"mg/kg above the feed", &FeedComposition::SetEffluentConcentrationMgkg, 150.0, 100.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FeedComposition composition = OneCompound();
        // The switch and the feed value come before the effluent setter. The feed value is the
        // upper bound, and with the feed still at 0 any effluent value would be clamped to 0.
        composition.SetUseEffluentInput(true);
        composition.SetFeedConcentrationMeql(0, 2.0);
        (composition.*c.setter)(0, c.value);
        const FeedComposition::CompoundEntry& entry = composition.GetEntries().front();
        EXPECT_NEAR(entry.effluent[Unit::Mgl], c.expectedMgl, 1e-9);
        // At 50 mg per meq, 0.5 meq/l is 25 mg/l, and the excessive 5 meq/l is cut to the feed's 2
        // meq/l, or 100 mg/l.
        EXPECT_NEAR(entry.effluent[Unit::Meql], c.expectedMgl / 50.0, 1e-9);
        EXPECT_NEAR(composition.GetEffluentTotals()[Unit::Mgl], c.expectedMgl, 1e-9);
        ExpectValues(entry.feed, kTwoMeql);
    }
}

TEST(FeedComposition, EffluentValuesLastOnlyWhileEffluentInputIsInUse) {
    FeedComposition composition = OneCompound();
    composition.SetFeedConcentrationMgl(0, 100.0);
    composition.SetEffluentConcentrationMgl(0, 10.0);
    // With the switch off the entered 10 mg/l leaves no effluent value behind, yet it still moves
    // the base-element value to 0.4 * 10 = 4.
    ExpectValues(composition.GetEntries().front().effluent, Values{});
    ExpectValues(composition.GetEffluentTotals(), Values{});
    // The base-element value comes from the side set last, used or not.
    EXPECT_NEAR(composition.GetEntries().front().baseElement, 4.0, 1e-12);

    composition.SetUseEffluentInput(true);
    composition.SetEffluentConcentrationMgl(0, 10.0);
    EXPECT_NEAR(composition.GetEntries().front().effluent[Unit::Mgl], 10.0, 1e-12);
    EXPECT_NEAR(composition.GetEntries().front().baseElement, 4.0, 1e-12);
    composition.SetFeedConcentrationMgl(0, 100.0); // a recalculation keeps the effluent
    EXPECT_NEAR(composition.GetEffluentTotals()[Unit::Mgl], 10.0, 1e-12);
    EXPECT_NEAR(composition.GetEntries().front().baseElement, 40.0, 1e-12);

    // Turning the switch off clears the effluent totals at once, without a setter or Recalculate
    // in between.
    composition.SetUseEffluentInput(false);
    ExpectValues(composition.GetEffluentTotals(), Values{});
}

TEST(FeedComposition, DensityZeroGivesNoMassPerKilogram) {
    FeedComposition composition = OneCompound(0.0);
    composition.SetFeedConcentrationMgl(0, 100.0);
    // Mass per kilogram is mg/l divided by density; density 0 yields 0 here instead of an infinite
    // value.
    EXPECT_EQ(composition.GetEntries().front().feed[Unit::Mgkg], 0.0);
    composition.SetFeedConcentrationMgkg(0, 50.0);
    EXPECT_EQ(composition.GetEntries().front().feed[Unit::Mgkg], 50.0);
    // The entered 50 mg/kg is kept as given, but converting it back multiplies by density 0, which
    // replaces the earlier 100 mg/l with 0.
    EXPECT_EQ(composition.GetEntries().front().feed[Unit::Mgl], 0.0);
}

TEST(FeedComposition, NoWeightOrValencyLeavesMillimolesAsTheyWere) {
    FeedComposition composition;
    composition.SetMedium(Medium(1.0));
    // Valency 0 rules out the step from meq/l to mmol/l, a division by the valency. The old 3
    // mmol/l stays and still determines the mass, 3 * 100 = 300 mg/l.
    composition.AddCompound(TestCompound(0));
    composition.SetFeedConcentrationMmoll(0, 3.0);
    composition.SetFeedConcentrationMeql(0, 2.0); // valency 0: mmol/l stays 3
    EXPECT_EQ(composition.GetEntries().front().feed[Unit::Mmoll], 3.0);
    EXPECT_EQ(composition.GetEntries().front().feed[Unit::Mgl], 300.0);

    FeedComposition weightless;
    weightless.AddCompound(Compound(nullptr, 1, "no formula", "", 0.0, 1, 0, 0, 0, ""));
    weightless.SetFeedConcentrationMmoll(0, 4.0);
    weightless.SetFeedConcentrationMgl(0, 10.0); // weight 0: mmol/l stays 4
    EXPECT_EQ(weightless.GetEntries().front().feed[Unit::Mmoll], 4.0);
}

TEST(FeedComposition, DensityChangeReachesMassPerKilogramOnUpdate) {
    FeedComposition composition = OneCompound(1.0);
    composition.SetFeedConcentrationMgl(0, 100.0);
    // The mg/l value stays at 100 and the entry's mg/kg follows the new density: 100 / 1.25 = 80.
    composition.SetMedium(Medium(1.25));
    composition.UpdateFeedConcentrations();
    EXPECT_NEAR(composition.GetEntries().front().feed[Unit::Mgkg], 80.0, 1e-12);
    EXPECT_NEAR(composition.GetFeedTotals()[Unit::Mgkg], 100.0, 1e-12); // totals wait for Recalculate
    composition.Recalculate();
    EXPECT_NEAR(composition.GetFeedTotals()[Unit::Mgkg], 80.0, 1e-12);
}

TEST(FeedComposition, EntriesAreAddedRemovedAndSummed) {
    FeedComposition composition = OneCompound();
    // The second entry has valency 1, so its 50 mg/l counts as 0.5 meq/l beside the 2 meq/l of the
    // first, giving the total of 2.5.
    composition.AddCompound(TestCompound(1));
    composition.SetFeedConcentrationMgl(0, 100.0);
    composition.SetFeedConcentrationMgl(1, 50.0);
    EXPECT_NEAR(composition.GetFeedTotals()[Unit::Mgl], 150.0, 1e-12);
    EXPECT_NEAR(composition.GetFeedTotals()[Unit::Meql], 2.5, 1e-12);

    EXPECT_FALSE(composition.GetCompoundEntry(2).has_value());
    composition.RemoveCompound(7); // out of range: only a recalculation
    EXPECT_EQ(composition.GetEntries().size(), 2u);

    // Removal shifts the later entries down: the compound with 50 mg/l, formerly at index 1, is
    // now at index 0.
    composition.RemoveCompound(0);
    ASSERT_EQ(composition.GetEntries().size(), 1u);
    EXPECT_NEAR(composition.GetCompoundEntry(0)->feed[Unit::Mgl], 50.0, 1e-12);
    EXPECT_NEAR(composition.GetFeedTotals()[Unit::Mgl], 50.0, 1e-12);

    composition.RemoveCompound(0);
    ExpectValues(composition.GetFeedTotals(), Values{});
    // An emptied composition has been recalculated and is neutral, unlike a newly constructed one,
    // whose pH is still 0.
    EXPECT_EQ(composition.GetPh(), 7.0);
}

TEST(FeedComposition, DefaultComposition) {
    const FeedComposition composition;
    EXPECT_TRUE(composition.GetEntries().empty());
    EXPECT_EQ(composition.GetPh(), 0.0);
    EXPECT_FALSE(composition.GetPhAdjustment());
    EXPECT_FALSE(composition.GetUseEffluentInput());
    EXPECT_EQ(composition.GetMedium().temperatureUnit, 1);
    EXPECT_EQ(composition.GetMedium().density, 0.0);
}

// pH of compositions. The acids and bases count with the ions they set free:
// 1 meq/l of a strong acid is 1e-3 mol/l of H+ (pH 3), 1000 meq/l is
// 1 mol/l (pH 0); a compound at 0 meq/l adds nothing. The weak acid is the
// Part's example (pKa 4.76 at 1 meq/l: 3.9086, to 5e-5).
TEST(FeedComposition, PhFromTheFreeHydrogenAndHydroxideIons) {
    struct Dose {
        int type;
        double pka;
        double meql;
    };
    // The clamped cases are 5 mol/l, which would give pH -0.7 and 14.7. For pKa 4.76 at c = 1e-3
    // mol/l, solving x² + Ka x - Ka c = 0 gives x = 1.234e-4 and pH 3.9086; the shortcut sqrt(Ka
    // c) would give 3.88 and fail. At pKa -2 the same equation would give about 2.00004, so the
    // tolerance of 1e-9 demands full dissociation.
    const struct {
        const char* name;
        std::vector<Dose> doses;
        double ph;
        double tolerance;
    } cases[] = {
        {"no entries", {}, 7.0, 0.0},
        {"neutral only", {{Compound::Neutral, 0.0, 5.0}}, 7.0, 0.0},
        {"strong acid 1 meq/l", {{Compound::StrongAcid, 0.0, 1.0}}, 3.0, 1e-12},
        {"strong base 1 meq/l", {{Compound::StrongBase, 0.0, 1.0}}, 11.0, 1e-12},
        {"strong acid and base 1 meq/l each",
         {{Compound::StrongAcid, 0.0, 1.0}, {Compound::StrongBase, 0.0, 1.0}},
         7.0,
         0.0},
        {"strong acid 1000 meq/l", {{Compound::StrongAcid, 0.0, 1000.0}}, 0.0, 1e-12},
        {"strong acid 5000 meq/l (clamped)", {{Compound::StrongAcid, 0.0, 5000.0}}, 0.0, 0.0},
        {"strong base 5000 meq/l (clamped)", {{Compound::StrongBase, 0.0, 5000.0}}, 14.0, 0.0},
        {"acid at 0 meq/l beside a strong base",
         {{Compound::StrongAcid, 0.0, 0.0}, {Compound::StrongBase, 0.0, 1.0}},
         11.0,
         1e-12},
        {"acid at 0 meq/l alone", {{Compound::WeakAcid, 4.0, 0.0}}, 7.0, 0.0},
        {"weak acid pKa 4.76", {{Compound::WeakAcid, 4.76, 1.0}}, 3.9086, 5e-5},
        {"weak acid with Ka >= 1 is strong", {{Compound::WeakAcid, -2.0, 10.0}}, 2.0, 1e-9},
        {"two strong acids add", {{Compound::StrongAcid, 0.0, 0.5}, {Compound::StrongAcid, 0.0, 0.5}}, 3.0, 1e-12},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FeedComposition composition;
        composition.SetMedium(Medium(1.0));
        for (std::size_t i = 0; i < c.doses.size(); ++i) {
            // Valency 1 makes meq/l equal to mmol/l. Compounds are appended, so dose i is also
            // entry i.
            composition.AddCompound(TestCompound(1, c.doses[i].type, c.doses[i].pka));
            composition.SetFeedConcentrationMeql(static_cast<unsigned>(i), c.doses[i].meql);
        }
        // The case without doses calls no concentration setter, and a new composition starts at pH
        // 0; this call gives it the neutral 7.
        composition.Recalculate();
        EXPECT_NEAR(composition.GetPh(), c.ph, c.tolerance);
    }
}

TEST(FeedComposition, EntryPhIsThatOfTheCompoundAlone) {
    FeedComposition composition;
    composition.AddCompound(TestCompound(1, Compound::StrongAcid));
    composition.AddCompound(TestCompound(1, Compound::StrongBase));
    composition.SetFeedConcentrationMeql(0, 1.0);
    composition.SetFeedConcentrationMeql(1, 0.0);
    EXPECT_NEAR(composition.GetEntries()[0].ph, 3.0, 1e-12);
    // The base at 0 meq/l sets no ions free, so its own pH is neutral and the acid beside it has
    // no influence on it.
    EXPECT_EQ(composition.GetEntries()[1].ph, 7.0);
    EXPECT_NEAR(composition.GetHydrogenSum(), 1e-3, 1e-15);
    EXPECT_EQ(composition.GetHydroxideSum(), 0.0);
}

TEST(FeedComposition, HandGivenPhIsKeptAndClamped) {
    FeedComposition composition;
    composition.AddCompound(TestCompound(1, Compound::StrongAcid));
    composition.SetFeedConcentrationMeql(0, 1.0);

    composition.SetPh(15.0);
    EXPECT_EQ(composition.GetPh(), 15.0); // stored unchanged
    // Switching to the hand-given pH clamps the stored 15 to 14 immediately. While the switch is
    // on, UpdatePh and Recalculate keep the given value within 0 to 14 instead of deriving one
    // from the ions.
    composition.SetPhAdjustment(true);
    EXPECT_EQ(composition.GetPh(), 14.0);
    composition.SetPh(-1.0);
    composition.UpdatePh();
    EXPECT_EQ(composition.GetPh(), 0.0);
    composition.SetPh(8.5);
    composition.Recalculate();
    EXPECT_EQ(composition.GetPh(), 8.5);

    // Switching back derives the pH from the entries again: the acid's 1 meq/l gives 3, and the
    // 8.5 no longer counts.
    composition.SetPhAdjustment(false);
    EXPECT_NEAR(composition.GetPh(), 3.0, 1e-12);
}

TEST(FeedComposition, CopiesAreIndependent) {
    FeedComposition composition = OneCompound();
    composition.SetFeedConcentrationMeql(0, 2.0);
    FeedComposition copy = composition;
    copy.SetFeedConcentrationMeql(0, 4.0);
    EXPECT_NEAR(composition.GetEntries().front().feed[Unit::Meql], 2.0, 1e-12);
    EXPECT_NEAR(copy.GetEntries().front().feed[Unit::Meql], 4.0, 1e-12);
    // A compound receives its parser as a unique_ptr, so a copied compound needs a parser of its
    // own; the differing pointers show that the two compositions do not share one.
    EXPECT_NE(copy.GetEntries().front().compound.GetParser(), composition.GetEntries().front().compound.GetParser());
}

} // namespace
