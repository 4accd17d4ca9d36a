// Waters between detail lists and calculation records, and the feed
// configuration and results of a project.
#include "design_catalogue.h"
#include "design_project.h"
#include "model_fake_logger.h"

#include <aquaproject/chemistry/detail_utility.h>
#include <aquaproject/project.h>

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using modeltest::RecordingLogger;
using projecttest::DesignCatalogue;
using projecttest::DesignProject;

// The ions that the loaders fill. Each name serves twice: as the middle of a detail key, such as
// "liquid/na.meql", and as the argument of Ions::Find.
const char* const kReadIons[] = {"na",  "ca",   "mg",  "k",  "sr",       "ba",     "nh4",    "fe2",
                                 "mn",  "al",   "x1",  "x2", "na.plus",  "h.plus", "cl",     "so4",
                                 "co3", "hco3", "no3", "f",  "sio2",     "b",      "po4",    "br",
                                 "as3", "as5",  "y1",  "y2", "oh.minus", "co2",    "cl.plus"};
// These four are read from a detail list like the others, but saving a water does not write them
// back.
const char* const kFurtherIons[] = {"x1", "x2", "y1", "y2"};

// The members depend on their order: the unit systems scope takes the catalogue and the logger
// reference takes the recording logger, so both sources are declared first and destroyed last.
class DetailUtilityTest : public ::testing::Test {
protected:
    /// A water with every detail of the catalogue's liquid group.
    DetailList Water() {
        // The list is filled from the catalogue at the time of the call. A test that wants a
        // detail to be missing must therefore set m_catalogue->omitted before it calls Water().
        DetailList list(m_logger);
        list.LoadGroup("BASE", "liquid");
        return list;
    }
    static void Set(DetailList& list, const wxString& key, double value) { list.GetDetail(key)->SetValue(value); }
    static void Set(DetailList& list, const wxString& key, const wxString& text) {
        list.GetDetail(key)->SetValue(text);
    }
    static double Number(const DetailList& list, const wxString& key) { return list.GetDetail(key)->GetDoubleValue(); }
    static wxString Text(const DetailList& list, const wxString& key) { return list.GetDetail(key)->GetStringValue(); }

    std::shared_ptr<DesignCatalogue> m_catalogue = std::make_shared<DesignCatalogue>();
    modeltest::UnitSystemsScope m_units{m_catalogue};
    RecordingLogger m_log;
    LoggerRef m_logger{m_log};
};

// Builds the full key: IonKey("na", ".meql") gives "liquid/na.meql".
wxString IonKey(const char* ion, const char* suffix) { return wxString("liquid/") + ion + suffix; }

// ---- Loading -------------------------------------------------------------------------------

TEST_F(DetailUtilityTest, EveryIonIsLoadedFromItsOwnDetails) {
    DetailList water = Water();
    for (std::size_t i = 0; i < std::size(kReadIons); ++i) {
        // Each ion gets its own number, and the two units use ranges that do not meet: 1 to 31 for
        // meq/l and 100 to 130 for mg/l. A value read from a neighbour's detail or from the other
        // unit is noticed at once.
        Set(water, IonKey(kReadIons[i], ".meql"), 1.0 + static_cast<double>(i));
        Set(water, IonKey(kReadIons[i], ".mgl"), 100.0 + static_cast<double>(i));
    }
    const Ions meql = DetailUtility::LoadMeqlIonsFromDetailList(water);
    const Ions mgl = DetailUtility::LoadMglIonsFromDetailList(water);
    for (std::size_t i = 0; i < std::size(kReadIons); ++i) {
        SCOPED_TRACE(kReadIons[i]);
        EXPECT_EQ(meql.Find(kReadIons[i])->value, 1.0 + static_cast<double>(i));
        EXPECT_EQ(meql.Find(kReadIons[i])->unit, "meq/l");
        EXPECT_EQ(mgl.Find(kReadIons[i])->value, 100.0 + static_cast<double>(i));
        EXPECT_EQ(mgl.Find(kReadIons[i])->unit, "mg/l");
    }
    // These two have no place in kReadIons and stay 0. The sum stays 0 as well although cations
    // were loaded: loading copies values and does not add them up.
    EXPECT_EQ(meql.etaPlus.value, 0.0);
    EXPECT_EQ(meql.morPlus.value, 0.0);
    EXPECT_EQ(meql.cationSum, 0.0);
}

// Pairs each unit detail with the member it must land in. Every detail gets a text containing its
// own ion name, so two swapped members cannot go unnoticed.
TEST_F(DetailUtilityTest, IonUnitsFillTheirOwnSlots) {
    struct Case {
        const char* ion;
        std::string LiquidUnits::*slot;
    };
    const Case cases[] = {
        {"na", &LiquidUnits::na},        {"ca", &LiquidUnits::ca},
        {"mg", &LiquidUnits::mg},        {"k", &LiquidUnits::k},
        {"sr", &LiquidUnits::sr},        {"ba", &LiquidUnits::ba},
        {"nh4", &LiquidUnits::nh4},      {"fe2", &LiquidUnits::fe2},
        {"mn", &LiquidUnits::mn},        {"al", &LiquidUnits::al},
        {"x1", &LiquidUnits::x1},        {"x2", &LiquidUnits::x2},
        {"h.plus", &LiquidUnits::hPlus}, {"cl", &LiquidUnits::cl},
        {"so4", &LiquidUnits::so4},      {"co3", &LiquidUnits::co3},
        {"hco3", &LiquidUnits::hco3},    {"no3", &LiquidUnits::no3},
        {"f", &LiquidUnits::f},          {"sio2", &LiquidUnits::sio2},
        {"b", &LiquidUnits::b},          {"po4", &LiquidUnits::po4},
        {"br", &LiquidUnits::br},        {"as3", &LiquidUnits::as3},
        {"as5", &LiquidUnits::as5},      {"y1", &LiquidUnits::y1},
        {"y2", &LiquidUnits::y2},        {"oh.minus", &LiquidUnits::ohMinus},
        {"co2", &LiquidUnits::co2},
    };
    DetailList water = Water();
    for (const Case& c : cases) Set(water, IonKey(c.ion, ".unit"), wxString("unit of ") + c.ion);
    // Set after the loop, so it replaces "unit of ca". The subscript three takes three bytes in
    // UTF-8 and must come through the wxString unchanged.
    Set(water, "liquid/ca.unit", wxString::FromUTF8("mg/l CaCO\xE2\x82\x83"));
    const LiquidUnits units = DetailUtility::LoadIonUnitsFromDetailList(water);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ion);
        EXPECT_EQ(units.*c.slot,
                  std::string(c.ion) == "ca" ? "mg/l CaCO\xE2\x82\x83" : std::string("unit of ") + c.ion);
    }
    EXPECT_EQ(units.etaPlus, "");
    EXPECT_EQ(units.morPlus, "");
}

TEST_F(DetailUtilityTest, WaterValuesComeFromTheirOwnDetails) {
    struct Case {
        const char* key;
        double Liquid::*field;
    };
    const Case cases[] = {
        {"liquid/ph", &Liquid::ph},
        {"liquid/flow.rate", &Liquid::flowRate},
        {"liquid/tds.short", &Liquid::tdsShort},
        {"liquid/cond.short", &Liquid::condShort},
        {"summary/mono_gsc", &Liquid::monoGsc},
        {"summary/ca_gsc", &Liquid::caGsc},
        {"summary/na_gsc", &Liquid::naGsc},
        {"summary/kh_gsc", &Liquid::khGsc},
        {"summary/mg_gh", &Liquid::mgGh},
        {"summary/kh_gh", &Liquid::khGh},
        {"summary/so4_a1", &Liquid::so4A1},
        {"summary/sio2_a2", &Liquid::sio2A2},
        {"summary/a2_a1a2", &Liquid::a2A1a2},
        {"liquid/tds", &Liquid::tds},
        {"liquid/tss", &Liquid::tss},
        {"liquid/turbidity", &Liquid::turbidity},
        {"liquid/cond", &Liquid::cond},
        {"liquid/toc", &Liquid::toc},
        {"liquid/p.osmotic", &Liquid::osmoticPressure},
        {"liquid/ionic.strength", &Liquid::ionicStrength},
        {"liquid/sdi", &Liquid::sdi},
    };
    DetailList water = Water();
    // The values 0.5, 1.5, 2.5 and so on differ for each key, and halves are exact in binary, so
    // the comparison below can be exact.
    for (std::size_t i = 0; i < std::size(cases); ++i) Set(water, cases[i].key, 0.5 + static_cast<double>(i));
    // Values the loader leaves at their defaults.
    Set(water, "summary/gh", 9.0);
    Set(water, "liquid/cond25", 9.0);
    const Liquid liquid = DetailUtility::LoadLiquidFromDetailList(water);
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].key);
        EXPECT_EQ(liquid.*cases[i].field, 0.5 + static_cast<double>(i));
    }
    // Both details were set to 9, yet the record keeps 0. The entered ions and the calculation
    // settings are not filled by this loader either; the settings have a loader of their own.
    EXPECT_EQ(liquid.gh, 0.0);
    EXPECT_EQ(liquid.cond25, 0.0);
    EXPECT_EQ(liquid.origIons.na.value, 0.0);
    EXPECT_FALSE(liquid.calculationConfig.balanceAutomatically);
}

TEST_F(DetailUtilityTest, TemperatureUnitsAndAnalysisTypes) {
    struct TemperatureCase {
        const char* unit;
        int code;
    };
    // The unit text must match exactly, including its case; whatever is not "K" or "°F" counts as
    // Celsius, even an empty text. The literals are split because a hex escape takes every hex
    // digit that follows: "\xB0F" would be read as one escape.
    const TemperatureCase temperatures[] = {
        {"K", TemperatureUnit::Kelvin},
        {"\xC2\xB0"
         "F",
         TemperatureUnit::Fahrenheit},
        {"\xC2\xB0"
         "f",
         TemperatureUnit::Celsius},
        {"\xC2\xB0"
         "C",
         TemperatureUnit::Celsius},
        {"k", TemperatureUnit::Celsius},
        {"", TemperatureUnit::Celsius},
    };
    for (const TemperatureCase& c : temperatures) {
        SCOPED_TRACE(c.unit);
        DetailList water = Water();
        Set(water, "liquid/temp.unit", wxString::FromUTF8(c.unit));
        // The temperature is taken from the entered value, temp.orig. It is not converted: 300
        // stays 300 and just gets the unit.
        Set(water, "liquid/temp.orig", 300.0);
        const Liquid liquid = DetailUtility::LoadLiquidFromDetailList(water);
        EXPECT_EQ(liquid.temperature.GetUnit(), c.code);
        EXPECT_EQ(liquid.temperature.GetValue(), 300.0);
    }
    struct TypeCase {
        const char* text;
        AnalysisType type;
    };
    // The same strictness as for the units: a text in another case or a shortened one gives FULL.
    const TypeCase types[] = {{"FULL", AnalysisType::FULL},
                              {"SHORT_TDS", AnalysisType::SHORT_TDS},
                              {"SHORT_COND", AnalysisType::SHORT_COND},
                              {"short_tds", AnalysisType::FULL},
                              {"SHORT", AnalysisType::FULL}};
    for (const TypeCase& c : types) {
        SCOPED_TRACE(c.text);
        DetailList water = Water();
        Set(water, "liquid/analysis.type", wxString(c.text));
        EXPECT_EQ(DetailUtility::LoadLiquidFromDetailList(water).analysisType, c.type);
    }
    // The list built after this line has no such detail. Loading still works and falls back to
    // FULL.
    m_catalogue->omitted = {"liquid/analysis.type"};
    EXPECT_EQ(DetailUtility::LoadLiquidFromDetailList(Water()).analysisType, AnalysisType::FULL);
}

TEST_F(DetailUtilityTest, ADetailOfAnotherKindStopsTheLoad) {
    DetailList water = Water();
    // The detail now holds text. The loader does not convert "7" to a number but throws, so a
    // caller gets no half-filled water.
    water.GetDetail("liquid/ph")->SetType("string");
    water.GetDetail("liquid/ph")->SetValue(wxString("7"));
    EXPECT_THROW(DetailUtility::LoadLiquidFromDetailList(water), DetailTypeError);
}

// ---- Saving ----------------------------------------------------------------------------------

TEST_F(DetailUtilityTest, SavingWritesTheWaterAndLeavesTheFurtherIonsAlone) {
    // A round trip: load a water, change the record, save it into the same list. The further ions
    // start with 1.25 and 2.5 in the list, and two of them are changed in the record, so a save
    // that touched them would show.
    DetailList water = Water();
    for (const char* ion : kFurtherIons) {
        Set(water, IonKey(ion, ".meql"), 1.25);
        Set(water, IonKey(ion, ".mgl"), 2.5);
    }
    // Marks the flow rate as still to be initialised. Saving a flow rate has to clear the mark,
    // which is checked below.
    water.GetDetail("liquid/flow.rate")->SetNeedsInit(true);
    Liquid liquid = DetailUtility::LoadLiquidFromDetailList(water);
    // x1 and y2 are changed in the record on purpose: their details must keep the old numbers,
    // while the sums must use the new ones.
    for (const char* ion : {"na", "ca", "cl", "so4", "h.plus", "na.plus", "cl.plus", "x1", "y2"}) {
        liquid.ions.Find(ion)->value = 2.0;
        liquid.mglIons.Find(ion)->value = 20.0;
    }
    liquid.temperature = Temperature(77.0, TemperatureUnit::Fahrenheit);
    liquid.ph = 8.1;
    liquid.flowRate = 33.0;
    liquid.cond25 = 450.0;
    liquid.a3 = 1.5;
    liquid.gsa = 4.5;
    liquid.concBa = 0.25;

    DetailUtility::SaveLiquidToDetailList(liquid, water);
    for (const char* ion : {"na", "ca", "cl", "so4", "h.plus", "na.plus", "cl.plus"}) {
        SCOPED_TRACE(ion);
        EXPECT_EQ(Number(water, IonKey(ion, ".meql")), 2.0);
        EXPECT_EQ(Number(water, IonKey(ion, ".mgl")), 20.0);
    }
    for (const char* ion : kFurtherIons) {
        SCOPED_TRACE(ion);
        EXPECT_EQ(Number(water, IonKey(ion, ".meql")), 1.25);
        EXPECT_EQ(Number(water, IonKey(ion, ".mgl")), 2.5);
    }
    // The temperature is saved in degrees Celsius whatever unit the record uses: (77 - 32) / 1.8 =
    // 25.
    EXPECT_NEAR(Number(water, "liquid/temp"), 25.0, 1e-12);
    EXPECT_EQ(Number(water, "liquid/ph"), 8.1);
    EXPECT_EQ(Number(water, "liquid/flow.rate"), 33.0);
    EXPECT_FALSE(water.GetDetail("liquid/flow.rate")->NeedsInit());
    EXPECT_EQ(Number(water, "liquid/cond25"), 450.0);
    EXPECT_EQ(Number(water, "summary/a3"), 1.5);
    EXPECT_EQ(Number(water, "summary/gsa"), 4.5);
    EXPECT_EQ(Number(water, "summary/conc.ba"), 0.25);
    // The sums as the record's ions give them now: the further ions count
    // (x2 and y1 as loaded), the make-up and free acid do not.
    EXPECT_EQ(Number(water, "liquid/sum.c.meql"), 7.25);
    // The anions are cl, so4 and y2 with 2 each and y1 with the loaded 1.25, together 7.25. The
    // cations reach the same total with na, ca and x1 at 2 each and x2 at 1.25. If h.plus, na.plus
    // or cl.plus counted, a sum would be higher by 2 for each.
    EXPECT_EQ(Number(water, "liquid/sum.a.meql"), 7.25);
    // Entered values are not part of a saved water.
    EXPECT_EQ(Number(water, "liquid/na.orig"), 0.0);
}

// For a short analysis, saving also rewrites the entered sodium and chloride: the unit becomes
// mg/l and the value comes from the record's mg/l ions. The decision rests on the type stored in
// the list, matched exactly, so "short_tds" is left alone like "FULL".
TEST_F(DetailUtilityTest, ShortAnalysesAreSavedAsSodiumChlorideInMgl) {
    struct Case {
        const char* storedType;
        bool rewritten;
    };
    const Case cases[] = {{"SHORT_COND", true}, {"SHORT_TDS", true}, {"short_tds", false}, {"FULL", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.storedType);
        DetailList water = Water();
        Set(water, "liquid/analysis.type", wxString(c.storedType));
        Set(water, "liquid/na.unit", wxString("ppm CaCO3"));
        Set(water, "liquid/cl.orig", 7.0);
        Liquid liquid; // the record's own analysis type does not decide
        liquid.mglIons.na.value = 46.0;
        liquid.mglIons.cl.value = 71.0;
        DetailUtility::SaveLiquidToDetailList(liquid, water);
        // Where nothing is rewritten, sodium keeps the unit set above, chloride keeps the
        // catalogue's meq/l, and the entered 7 stays.
        EXPECT_EQ(Text(water, "liquid/na.unit"), c.rewritten ? "mg/l" : "ppm CaCO3");
        EXPECT_EQ(Text(water, "liquid/cl.unit"), c.rewritten ? "mg/l" : "meq/l");
        EXPECT_EQ(Number(water, "liquid/na.orig"), c.rewritten ? 46.0 : 0.0);
        EXPECT_EQ(Number(water, "liquid/cl.orig"), c.rewritten ? 71.0 : 7.0);
    }
}

// An optional parameter consists of a value detail and a switch detail with the suffix ".enabled".
// Load and save handle the two as a pair.
TEST_F(DetailUtilityTest, OptionalParametersTravelWithTheirTwoDetails) {
    DetailList water = Water();
    const char* const keys[] = {"hg", "tss", "heavymetals", "h2o2", "fe2fe3", "cl.free"};
    for (std::size_t i = 0; i < std::size(keys); ++i) {
        // The values run from 0.25 to 1.5, and the switch is on for every other key, so a mix-up
        // of keys or switches changes a result.
        Set(water, wxString("liquid/") + keys[i], 0.25 * static_cast<double>(i + 1));
        water.GetDetail(wxString("liquid/") + keys[i] + ".enabled")->SetValue(i % 2 == 0);
    }
    Liquid liquid = DetailUtility::LoadLiquidFromDetailList(water);
    const OptionalParameters& p = liquid.optionalParameters;
    // The pointers follow the order of keys, so index i means the same parameter in both arrays.
    // They point into liquid, which must stay alive while they are used.
    const OptionalParameter* loaded[] = {&p.hg, &p.tss, &p.heavymetals, &p.h2o2, &p.fe2fe3, &p.clFree};
    for (std::size_t i = 0; i < std::size(keys); ++i) {
        SCOPED_TRACE(keys[i]);
        EXPECT_EQ(loaded[i]->value, 0.25 * static_cast<double>(i + 1));
        EXPECT_EQ(loaded[i]->enabled, i % 2 == 0);
    }
    // Each goes back to the two details it came from.
    DetailList target = Water();
    // The target is a fresh list, so the values found in it can only have come from this save.
    DetailUtility::SaveLiquidToDetailList(liquid, target);
    for (std::size_t i = 0; i < std::size(keys); ++i) {
        SCOPED_TRACE(keys[i]);
        EXPECT_EQ(Number(target, wxString("liquid/") + keys[i]), 0.25 * static_cast<double>(i + 1));
        EXPECT_EQ(target.GetDetail(wxString("liquid/") + keys[i] + ".enabled")->GetBoolValue(), i % 2 == 0);
    }

    // Without its switch, hg is 0 and off, and saving leaves its value alone.
    m_catalogue->omitted = {"liquid/hg.enabled"};
    DetailList partial = Water();
    Set(partial, "liquid/hg", 3.0);
    Liquid withoutSwitch = DetailUtility::LoadLiquidFromDetailList(partial);
    EXPECT_EQ(withoutSwitch.optionalParameters.hg.value, 0.0);
    EXPECT_FALSE(withoutSwitch.optionalParameters.hg.enabled);
    // The record now says 9 and on, but half of the pair is missing in the list. The save skips
    // the whole parameter, and the 3 stays.
    withoutSwitch.optionalParameters.hg = {9.0, true};
    DetailUtility::SaveLiquidToDetailList(withoutSwitch, partial);
    EXPECT_EQ(Number(partial, "liquid/hg"), 3.0);
}

TEST_F(DetailUtilityTest, EnteredValuesOfTheEnteredIonsOnly) {
    DetailList water = Water();
    Set(water, "liquid/x1.orig", 4.0);
    // The constructor gives every ion the unit mg/l; the line for ca below then changes that one.
    // The save must take the unit from each ion and not assume a common one.
    Ions ions(std::string("mg/l"));
    // Every readable ion gets 3, x1 included, so the untouched x1 below shows that the save passes
    // over it.
    for (const char* ion : kReadIons) ions.Find(ion)->value = 3.0;
    ions.ca.unit = "ppm CaCO3";
    DetailUtility::SaveOrigIonsToDetailList(ions, water);
    for (const char* ion : {"na", "al", "cl", "as5", "h.plus", "oh.minus", "co2"}) {
        SCOPED_TRACE(ion);
        EXPECT_EQ(Number(water, IonKey(ion, ".orig")), 3.0);
        EXPECT_EQ(Text(water, IonKey(ion, ".unit")), "mg/l");
    }
    EXPECT_EQ(Text(water, "liquid/ca.unit"), "ppm CaCO3");
    EXPECT_EQ(Number(water, "liquid/x1.orig"), 4.0);
    EXPECT_EQ(Text(water, "liquid/x1.unit"), "meq/l");
}

TEST_F(DetailUtilityTest, ProjectLiquidsAreReadAndWrittenByTheirIds) {
    // The last argument is the number of waters, here with the ids 0 to 2.
    DesignProject project("RO", m_logger, 0, false, 3);
    project.Water(2, "liquid/balance.ph").SetValue(true);
    project.Water(2, "liquid/calculate.co2").SetValue(true);
    // Two of the five switches are set, and only their two members may come back true. The switch
    // balance.ph belongs to balanceWithFreeAcidOrBase, not to balanceAutomatically.
    const Liquid::InputLiquidCalculationConfig config = DetailUtility::LoadLiquidCalculationConfig(project, 2);
    EXPECT_FALSE(config.balanceAutomatically);
    EXPECT_TRUE(config.balanceWithFreeAcidOrBase);
    EXPECT_TRUE(config.calculateCo2);
    EXPECT_FALSE(config.suppressPhFromFreeAcidOrBase);
    EXPECT_FALSE(config.uniformInputUnit);

    Liquid liquid;
    liquid.ph = 6.5;
    // The write goes to water 2 alone: water 1 keeps its 0, and an id that the project does not
    // have throws out_of_range.
    DetailUtility::SaveLiquid(project, liquid, 2);
    EXPECT_EQ(project.Water(2, "liquid/ph").GetDoubleValue(), 6.5);
    EXPECT_EQ(project.Water(1, "liquid/ph").GetDoubleValue(), 0.0);
    EXPECT_THROW(DetailUtility::SaveLiquid(project, liquid, 7), std::out_of_range);
}

// ---- Feed configuration -------------------------------------------------------------------------

TEST_F(DetailUtilityTest, LiquidInputOfTheFeedCalculation) {
    DesignProject project("RO", m_logger, 0, false, 3);
    project.Water(2, "liquid/na.meql").SetValue(1.5);
    project.Water(2, "liquid/na.unit").SetValue(wxString("mg/l"));
    project.Water(2, "liquid/balance.auto").SetValue(true);
    project.Water(2, "liquid/flow.rate").SetNeedsInit(true);
    project.Water(2, "liquid/water.type").SetValue(wxString("WT_SEA"));
    // Collects what the feed calculation needs to know about one water: the record, the ion units,
    // the calculation settings, whether the flow rate still needs a start value, and the water
    // type.
    const PerLiquidInput input = DetailUtility::GetLiquidInput(project, 2);
    EXPECT_EQ(input.liquid.ions.na.value, 1.5);
    EXPECT_EQ(input.units.na, "mg/l");
    EXPECT_TRUE(input.config.balanceAutomatically);
    // The settings travel beside the record, in input.config. The copy inside the liquid keeps its
    // defaults, so read the one in config.
    EXPECT_FALSE(input.liquid.calculationConfig.balanceAutomatically);
    EXPECT_TRUE(input.flowNeedsInit);
    EXPECT_EQ(input.waterType, "WT_SEA");
    EXPECT_FALSE(DetailUtility::GetLiquidInput(project, 1).flowNeedsInit);
    // With three waters the last id is 2, so 3 is the first one that fails.
    EXPECT_THROW(DetailUtility::GetLiquidInput(project, 3), std::out_of_range);

    // A catalogue without the water type detail is accepted: the type is then empty. The setting
    // must come before the project is built, since the project takes its details from the
    // catalogue.
    m_catalogue->omitted = {"liquid/water.type"};
    DesignProject untyped("RO", m_logger, 0, false, 2);
    EXPECT_EQ(DetailUtility::GetLiquidInput(untyped, 1).waterType, "");
}

TEST_F(DetailUtilityTest, FeedConfigurationByFeedCount) {
    struct Case {
        long feeds;
        bool storedBlendFlag;
        std::size_t feedInputs;
        bool calculateBlend;
        double blendNa; // liquid i holds na 10 + i
    };
    // One feed is the special case. The blend then starts from that feed (na 11 from water 1), and
    // calculateBlend is true although the stored flag is false. For the other counts the blend
    // input is water 0 (na 10) and the stored flag is passed on. A negative count gives no feeds,
    // like 0.
    const Case cases[] = {
        {0, false, 0, false, 10.0}, {0, true, 0, true, 10.0}, {1, false, 1, true, 11.0},
        {2, false, 2, false, 10.0}, {3, true, 3, true, 10.0}, {-1, false, 0, false, 10.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.feeds << " feeds, blend flag " << c.storedBlendFlag);
        DesignProject project("RO", m_logger, 0, false, 4);
        // Water 0 is the blend and the feeds start at water 1, so feeds[i] must hold na 11 + i.
        for (long id = 0; id < 4; ++id) project.Water(id, "liquid/na.meql").SetValue(10.0 + static_cast<double>(id));
        project.Detail("arrangement/feed.count").SetValue(c.feeds);
        project.Detail("arrangement/calculate.blend").SetValue(c.storedBlendFlag);
        const FeedConfig config = DetailUtility::LoadFeedConfig(project);
        ASSERT_EQ(config.feeds.size(), c.feedInputs);
        for (std::size_t i = 0; i < config.feeds.size(); ++i)
            EXPECT_EQ(config.feeds[i].liquid.ions.na.value, 11.0 + static_cast<double>(i));
        EXPECT_EQ(config.blendInput.liquid.ions.na.value, c.blendNa);
        EXPECT_EQ(config.calculateBlend, c.calculateBlend);
        EXPECT_FALSE(config.copyWaterQuality);
        EXPECT_EQ(config.flowRateInit, 10.0);
        EXPECT_DOUBLE_EQ(config.balanceTolerance, 0.02);
        EXPECT_EQ(config.khGscLimit, 30.0);
        EXPECT_EQ(config.a2A1a2Limit, 40.0);
    }
}

TEST_F(DetailUtilityTest, FeedConfigurationNeedsItsSettingsAndFeeds) {
    for (const char* setting : {"flow.rate.init", "tol.balance", "kh.gsc.limit", "a2.a1a2.limit"}) {
        SCOPED_TRACE(setting);
        // Starts again from the full set of settings, so exactly one is missing in each round. The
        // project is built after the erase.
        m_catalogue->settings = DesignCatalogue().settings;
        m_catalogue->settings.erase(setting);
        DesignProject project("RO", m_logger);
        try {
            DetailUtility::LoadFeedConfig(project);
            ADD_FAILURE() << "no exception";
        } catch (const DetailTypeError& e) {
            // A missing setting ends in the same error as one of the wrong type, with a question
            // mark where the name of the detail would be.
            EXPECT_STREQ(e.what(), "Detail ? is not from type double");
        }
    }
    // The settings are complete again, so the exception below can come only from the feeds: the
    // count asks for two, and the project has no water for the last of them.
    m_catalogue->settings = DesignCatalogue().settings;
    DesignProject project("RO", m_logger);
    project.Detail("arrangement/feed.count").SetValue(2L);
    EXPECT_THROW(DetailUtility::LoadFeedConfig(project), std::out_of_range);
}

// ---- Feed results ---------------------------------------------------------------------------

Liquid WaterWithNa(double na) {
    // Sodium has a molar mass of about 23 and a single charge, so 1 meq/l is 23 mg/l. Both sets of
    // ions are filled because saving writes both.
    Liquid l;
    l.ions.na.value = na;
    l.mglIons.na.value = 23.0 * na;
    return l;
}

// Position 0 of the fractions belongs to the blend and position i to feed i, which is water i in
// the project and feeds[i - 1] in the result. A feed is stored only if it has both a fraction and
// a result: three fractions and three feeds store 3 - 1 = 2 feeds.
TEST_F(DetailUtilityTest, FeedResultsGoToTheLiquidsTheirPositionsName) {
    struct Case {
        const char* name;
        std::vector<double> fractions;
        std::size_t feeds;
        std::size_t stored;
    };
    const Case cases[] = {
        {"four fractions, three feeds", {100.0, 20.0, 30.0, 50.0}, 3, 3},
        {"more feeds than fractions", {100.0, 60.0, 40.0}, 3, 2},
        {"more fractions than feeds", {100.0, 60.0, 30.0, 10.0}, 1, 1},
        {"no fractions", {}, 3, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DesignProject project("RO", m_logger, 0, false, 4);
        project.Detail("arrangement/calculate.blend").SetValue(true);
        // No result has a fraction of -1, so a -1 found afterwards means that the save did not
        // touch this water.
        for (long id = 0; id < 4; ++id) project.Water(id, "liquid/flow.fraction").SetValue(-1.0);
        FeedResult result;
        result.flowFractions = c.fractions;
        result.blend = WaterWithNa(5.0);
        for (std::size_t i = 0; i < c.feeds; ++i) result.feeds.push_back(WaterWithNa(1.0 + static_cast<double>(i)));

        DetailUtility::SaveFeed(project, result);
        // The blend's water is saved even when there are no fractions at all; just its fraction
        // then stays at -1.
        EXPECT_EQ(project.Water(0, "liquid/na.meql").GetDoubleValue(), 5.0);
        EXPECT_EQ(project.Water(0, "liquid/flow.fraction").GetDoubleValue(), c.fractions.empty() ? -1.0 : 100.0);
        for (std::size_t i = 1; i <= 3; ++i) {
            SCOPED_TRACE(i);
            const bool stored = i <= c.stored;
            EXPECT_EQ(project.Water(static_cast<long>(i), "liquid/flow.fraction").GetDoubleValue(),
                      stored ? c.fractions[i] : -1.0);
            // Feed i was built with na = i, so the number also shows that the feed landed in the
            // right water. A water that was not stored keeps its 0.
            EXPECT_EQ(project.Water(static_cast<long>(i), "liquid/na.meql").GetDoubleValue(),
                      stored ? static_cast<double>(i) : 0.0);
        }
        // Saving the feed clears the flag once the results are in.
        EXPECT_FALSE(project.Detail("arrangement/calculate.blend").GetBoolValue());
    }
}

// The flag in the project decides. If the blend was calculated from the feeds, its ions also
// become the entered values, together with their unit. Otherwise the user's own entries stay as
// they are.
TEST_F(DetailUtilityTest, BlendTakesItsEnteredValuesOnlyWhenCalculatedFromFeeds) {
    for (const bool calculated : {false, true}) {
        SCOPED_TRACE(calculated);
        DesignProject project("RO", m_logger, 0, false, 2);
        project.Detail("arrangement/calculate.blend").SetValue(calculated);
        project.Water(0, "liquid/na.unit").SetValue(wxString("mg/l"));
        FeedResult result;
        result.blend = WaterWithNa(5.0);
        result.waterType = "WT_BRACKISH";
        DetailUtility::SaveBlend(project, result);
        // With the flag set, the 5 meq/l of the result replaces the entered 0 and the unit mg/l
        // gives way to meq/l. The water type is written in both cases.
        EXPECT_EQ(project.Water(0, "liquid/na.orig").GetDoubleValue(), calculated ? 5.0 : 0.0);
        EXPECT_EQ(project.Water(0, "liquid/na.unit").GetStringValue(), calculated ? "meq/l" : "mg/l");
        EXPECT_EQ(project.Water(0, "liquid/water.type").GetStringValue(), "WT_BRACKISH");
        // SaveBlend alone leaves the flag as it was.
        EXPECT_EQ(project.Detail("arrangement/calculate.blend").GetBoolValue(), calculated);
    }
}

TEST_F(DetailUtilityTest, BalancedBlendGoesToTheProjectLevel) {
    DesignProject project("RO", m_logger, 0, false, 2);
    FeedResult result;
    result.flowFractions = {100.0, 100.0};
    result.feeds = {WaterWithNa(1.0)};
    // The balanced blend is a record of its own beside result.blend. Its values go to the details
    // of the project itself and not to water 0.
    Liquid& balanced = result.balancedBlend;
    balanced.ions.na.value = 3.5;
    balanced.ions.co2.value = 0.75;
    // Stored as degrees Celsius like the temperature of a water: 283.15 - 273.15 = 10.
    balanced.temperature = Temperature(283.15, TemperatureUnit::Kelvin);
    balanced.ph = 7.25;
    balanced.gh = 2.0;
    balanced.gsa = 4.5;
    balanced.a3 = 1.0;
    balanced.monoGsc = 60.0;
    balanced.alk = 1.25;
    DetailUtility::SaveFeed(project, result);
    struct Case {
        const char* key;
        double value;
    };
    const Case cases[] = {{"liquid/na", 3.5},  {"liquid/co2", 0.75},      {"liquid/temp", 10.0},
                          {"liquid/ph", 7.25}, {"liquid/gh", 2.0},        {"liquid/gsa", 4.5},
                          {"liquid/a3", 4.5},  {"liquid/mono_gsc", 60.0}, {"liquid/alkalinity", 1.25}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_NEAR(project.Detail(c.key).GetDoubleValue(), c.value, 1e-12);
    }
}

TEST_F(DetailUtilityTest, MissingLiquidsStopTheResultBeforeAnythingIsWritten) {
    DesignProject project("RO", m_logger, 0, false, 2);
    project.Detail("arrangement/calculate.blend").SetValue(true);
    FeedResult result;
    // Three fractions call for the waters 0, 1 and 2, but the project has only 0 and 1.
    result.flowFractions = {100.0, 50.0, 50.0};
    result.feeds = {WaterWithNa(1.0), WaterWithNa(2.0)};
    result.blend = WaterWithNa(5.0);
    // All waters are looked up before the first value is written. Otherwise the blend and feed 1
    // would already be changed when water 2 turns out to be missing. The flag also stays set, so
    // the project is as it was before the call.
    EXPECT_THROW(DetailUtility::SaveFeed(project, result), std::out_of_range);
    EXPECT_EQ(project.Water(0, "liquid/na.meql").GetDoubleValue(), 0.0);
    EXPECT_EQ(project.Water(1, "liquid/na.meql").GetDoubleValue(), 0.0);
    EXPECT_TRUE(project.Detail("arrangement/calculate.blend").GetBoolValue());
}

// The whole way once: the project loads its feed configuration, mixes the feeds and saves the
// result. The flows 10 and 30 add up to 40, which gives fractions of 25 and 75 percent, and the
// sodium is (10 * 2 + 30 * 6) / 40 = 5.
TEST_F(DetailUtilityTest, ProjectBlendsItsFeeds) {
    DesignProject project("RO", m_logger, 0, false, 3);
    project.ChangeUnitSystemDisplay("iso");
    project.Detail("arrangement/feed.count").SetValue(2L);
    for (long feed : {1L, 2L}) {
        project.Water(feed, "liquid/na.meql").SetValue(feed == 1 ? 2.0 : 6.0);
        // Chloride equals sodium in both feeds, so cations and anions already match and balancing
        // has nothing to shift in the sodium result.
        project.Water(feed, "liquid/cl.meql").SetValue(feed == 1 ? 2.0 : 6.0);
        // The entered temperature is set because that is the detail the loader reads.
        project.Water(feed, "liquid/temp.orig").SetValue(20.0);
        project.Water(feed, "liquid/ph").SetValue(7.0);
        project.Water(feed, "liquid/flow.rate").SetValue(feed == 1 ? 10.0 : 30.0);
    }
    project.CalculateFeed();
    EXPECT_DOUBLE_EQ(project.Water(1, "liquid/flow.fraction").GetDoubleValue(), 25.0);
    EXPECT_DOUBLE_EQ(project.Water(2, "liquid/flow.fraction").GetDoubleValue(), 75.0);
    EXPECT_NEAR(project.Water(0, "liquid/na.meql").GetDoubleValue(), 5.0, 1e-9);
    EXPECT_NEAR(project.Water(0, "liquid/flow.rate").GetDoubleValue(), 40.0, 1e-9);
    // The same 5 arrives at the project level through the balanced blend.
    EXPECT_NEAR(project.Detail("liquid/na").GetDoubleValue(), 5.0, 1e-9);
    EXPECT_FALSE(project.Detail("arrangement/calculate.blend").GetBoolValue());
    // The project's calculation counter stays at 0: calculating the feed does not start the
    // project's own calculation.
    EXPECT_EQ(project.calculations, 0);
}

} // namespace
