// Ion-exchange catalogue: resins, settings, processes, regeneration, formulas.
#include "catalogue_fixture.h"

#include <aquadata/masterdatabase.h>

#include <gmock/gmock.h>

#include <cmath>
#include <functional>
#include <stdexcept>

using cattest::CatalogueTest;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::Pair;

namespace {

// Keeps the order of the query, so comparisons on the result check sorting as well as membership.
std::vector<std::string> Names(const std::vector<DBObjects::Resin>& resins) {
    std::vector<std::string> names;
    for (const auto& r : resins) names.push_back(r.resin);
    return names;
}

} // namespace

// ---- Resins ---------------------------------------------------------------------

TEST_F(CatalogueTest, ResinsFilteredByTemperatureIncludeTheEdgeAndSkipHiddenResins) {
    // The temperatures step across the limits: ResB is in the list at 60.0 and gone at 61.0, and
    // ResCold is gone by 60.0. A strict comparison in the query would drop ResB at 60.0 already.
    // Res'Q comes first because a single quote sorts before letters.
    struct Case {
        const char* name;
        double temperature;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"low temperature: every offered resin with temp.max", 0.0, {"Res'Q", "ResA", "ResB", "ResCold"}},
        {"edge: temp.max equal to the temperature is included", 60.0, {"Res'Q", "ResA", "ResB"}},
        {"between", 61.0, {"Res'Q", "ResA"}},
        {"above every temp.max", 121.0, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Names(MasterDatabase::GetResins("IX", "SOFT", "SAC", "CAT", c.temperature)), c.expected);
    }
}

TEST_F(CatalogueTest, ResinListsAndSingleResins) {
    // Without a temperature: offered resins that have any general setting.
    EXPECT_THAT(Names(MasterDatabase::GetResins("IX", "SOFT", "SAC", "CAT")),
                ElementsAre("Res'Q", "ResA", "ResB", "ResCold"));
    // Type and kind are not interchangeable.
    EXPECT_THAT(MasterDatabase::GetResins("IX", "SOFT", "CAT", "SAC"), IsEmpty());
    // The unfiltered list has every status, hidden and setting-less resins included.
    EXPECT_THAT(Names(MasterDatabase::GetResins("IX")),
                ElementsAre("Res'Q", "ResA", "ResB", "ResCold", "ResN", "ResNoSet", "ResW"));

    // ResN is left out of the offered list above, yet a lookup by name returns it. GetResin does
    // not filter by status, so a caller that wants offered resins has to look at the status field.
    const auto hidden = MasterDatabase::GetResin("IX", "ResN");
    EXPECT_EQ(hidden.status, "N");
    EXPECT_EQ(hidden.rseqno, 3);
    EXPECT_EQ(hidden.resinkind, "CAT");
    EXPECT_EQ(hidden.resintype, "SAC");
    // A quote in a name is just a character (bound, not pasted).
    EXPECT_EQ(MasterDatabase::GetResin("IX", "Res'Q").rseqno, 6);
    // No match gives a default object, not an exception; the empty resin field tells it apart from
    // a found one.
    const auto none = MasterDatabase::GetResin("IX", "Nope");
    EXPECT_EQ(none.resin, "");
    EXPECT_EQ(none.rseqno, 0);

    EXPECT_EQ(MasterDatabase::GetResinType("IX", "ResW"), "WAC");
    // The module type is part of the key: ResW exists under IX, and the same name under MB gives
    // an empty type.
    EXPECT_EQ(MasterDatabase::GetResinType("MB", "ResW"), "");
}

// Of the seven resins in the unfiltered list, ResN (status N) and ResNoSet (no settings) drop out.
// ResW stays, though the SAC lists above lack it, because no type is asked for here. A resin with
// several settings, such as ResA, appears once.
TEST_F(CatalogueTest, ResinNamesAreOfferedResinsWithSettingsOnce) {
    EXPECT_THAT(MasterDatabase::GetResinNames(), ElementsAre("Res'Q", "ResA", "ResB", "ResCold", "ResW"));
}

// GetDefaultResin takes CAT before SAC, while GetResins takes SAC before CAT. All are strings, so
// the compiler accepts a swapped pair and the answer is just empty.
TEST_F(CatalogueTest, DefaultResinTakesKindBeforeType) {
    EXPECT_EQ(MasterDatabase::GetDefaultResin("IX", "SOFT", "CAT", "SAC"), "ResA");
    EXPECT_EQ(MasterDatabase::GetDefaultResin("IX", "SOFT", "SAC", "CAT"), "");
    EXPECT_EQ(MasterDatabase::GetDefaultResin("IX", "DEMIN", "CAT", "WAC"), "ResW");
    EXPECT_EQ(MasterDatabase::GetDefaultResin("IX", "NONE", "CAT", "SAC"), "");
}

TEST_F(CatalogueTest, RowQueriesNameTheRowAndColumnOfANullCell) {
    // These queries read through the row query that reports a bad cell as a
    // logic_error with its place, not as the SQL library's bare error.
    struct Case {
        const char* name;
        std::function<void()> call;
        std::string column;
    };
    // The NULL cells sit under the separate module type NUL, so queries for IX in the other tests
    // do not meet them.
    const Case cases[] = {
        {"GetResin", [] { (void)MasterDatabase::GetResin("NUL", "ResNullKind"); }, "resinkind"},
        {"GetResinType", [] { (void)MasterDatabase::GetResinType("NUL", "ResNullType"); }, "resintype"},
        {"GetProcessOption", [] { (void)MasterDatabase::GetProcessOption("NUL", "SOFT", "CFG1", "OPTN"); },
         "changeable"},
        {"GetResinConfigurationOptions", [] { (void)MasterDatabase::GetResinConfigurationOptions("NUL", "STEP1"); },
         "id"},
        {"GetMediumsByRegSeqType", [] { (void)MasterDatabase::GetMediumsByRegSeqType("NUL", "REGSEQ_NUL"); }, "label"},
        {"GetBwMediumById", [] { (void)MasterDatabase::GetBwMediumById("NUL", "NULLMED"); }, "medium"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            c.call();
            ADD_FAILURE() << "no exception";
        } catch (const std::logic_error& e) {
            EXPECT_THAT(e.what(), ::testing::EndsWith("Thrown while loading db: row 1, column: " + c.column));
        } catch (const std::exception& e) {
            ADD_FAILURE() << "not a logic_error: " << e.what();
        }
    }
}

// These four lookups accept several matching rows and use the first. That differs from GetSetting,
// GetRegSeqStepType, GetBwMediumById and GetMVFunction, for which two rows count as none. Moving a
// query from one way of reading to the other changes its answer for duplicated rows.
TEST_F(CatalogueTest, SingleValueReadsTakeTheFirstOfSeveralRows) {
    EXPECT_EQ(MasterDatabase::GetProcessDescription("DUP", "P1"), "First description");
    EXPECT_DOUBLE_EQ(MasterDatabase::GetRegMol("DUP", "R1"), 10.5);
    EXPECT_EQ(MasterDatabase::GetWaterTypeDescription("DUPW"), "First water");
    EXPECT_DOUBLE_EQ(MasterDatabase::GetMembraneDiameter("DUP", "EDUP"), 100.5);
}

// ---- Settings -------------------------------------------------------------------

TEST_F(CatalogueTest, SettingsNeedExactlyOneRowAndFallBackToTheGeneralResin) {
    struct Case {
        const char* name;
        std::string resin, regid, vname;
        bool found;
        std::string vdefault;
    };
    // GetSetting looks at the resin's own rows. ResB has no flow.max of its own, so nothing is
    // found, although a general row with 20 exists; dup.val has two rows, and neither is picked.
    const Case own[] = {
        {"own row", "ResA", "-", "flow.max", true, "25.5"},
        {"no own row", "ResB", "-", "flow.max", false, ""},
        {"two rows count as none", "ResB", "NaCl", "dup.val", false, ""},
    };
    for (const auto& c : own) {
        SCOPED_TRACE(c.name);
        const Setting s = MasterDatabase::GetSetting("IX", "SOFT", c.resin, c.regid, c.vname);
        EXPECT_EQ(s.found, c.found);
        EXPECT_EQ(s.vdefault, c.vdefault);
    }
    const Setting full = MasterDatabase::GetSetting("IX", "SOFT", "ResA", "-", "flow.max");
    EXPECT_EQ(full.mtype, "IX");
    EXPECT_EQ(full.processid, "SOFT");
    EXPECT_EQ(full.resin, "ResA");
    EXPECT_EQ(full.regid, "-");
    EXPECT_EQ(full.vname, "flow.max");
    EXPECT_EQ(full.vtype, "double");
    EXPECT_EQ(full.vunit, "BV/h");
    EXPECT_EQ(full.vrange, "5-40");
    EXPECT_DOUBLE_EQ(full.vminval, 5.0);
    EXPECT_DOUBLE_EQ(full.vmaxval, 40.0);

    // GetResinSettingD prefers the resin's own row and otherwise takes the row whose resin is "-".
    // For flow.max ResA keeps its 25.5 and ResB gets the general 20; flow.none has neither row, so
    // found stays false.
    const Case fallback[] = {
        {"own row wins", "ResA", "-", "flow.max", true, "25.5"},
        {"general row stands in", "ResB", "-", "flow.max", true, "20"},
        {"general row only", "ResA", "-", "flow.min", true, "4"},
        {"neither", "ResB", "-", "flow.none", false, ""},
    };
    for (const auto& c : fallback) {
        SCOPED_TRACE(c.name);
        const Setting s = MasterDatabase::GetResinSettingD("IX", "SOFT", c.resin, c.regid, c.vname);
        EXPECT_EQ(s.found, c.found);
        EXPECT_EQ(s.vdefault, c.vdefault);
    }
    // The setting keeps the resin of the row it came from. Asked for ResB, the answer says "-",
    // which is how a caller can recognise the general row.
    EXPECT_EQ(MasterDatabase::GetResinSettingD("IX", "SOFT", "ResB", "-", "flow.max").resin, "-");
}

TEST_F(CatalogueTest, ExtendedSettingsMatchTheLayeredFlag) {
    // The flag is part of the match: with all other arguments equal, true finds 1.2 and false
    // finds 1.5.
    const Setting layered = MasterDatabase::GetSettingExtended("IX", "SINGLE", "SOFT", true, "ResA", "-", "bed.height");
    EXPECT_TRUE(layered.found);
    EXPECT_EQ(layered.vdefault, "1.2");
    EXPECT_EQ(layered.processid, "SOFT");
    EXPECT_EQ(layered.resin, "ResA");
    EXPECT_EQ(layered.vrange, "0.8-3");
    EXPECT_DOUBLE_EQ(layered.vmaxval, 3.0);
    EXPECT_EQ(MasterDatabase::GetSettingExtended("IX", "SINGLE", "SOFT", false, "ResA", "-", "bed.height").vdefault,
              "1.5");
    EXPECT_FALSE(MasterDatabase::GetSettingExtended("IX", "SINGLE", "SOFT", true, "ResB", "-", "bed.height").found);
    EXPECT_FALSE(MasterDatabase::GetSettingExtended("IX", "SINGLE", "SOFT", false, "ResB", "-", "bed.height").found)
        << "two rows count as none";
}

// ---- Processes and options ---------------------------------------------------------

TEST_F(CatalogueTest, ProcessesIncludeTheGeneralLiquidTypeInConfiguredOrder) {
    // The answer for liquid type 1 also takes in the row with "-", and the configured sequence
    // sets the order, so the general DEMIN row with pcseqno 1 comes first.
    const auto processes = MasterDatabase::GetProcesses("IX", "CFG1", "STEP1", "1");
    // A wrong size stops the test here, before the indexing below could run past the end.
    ASSERT_EQ(processes.size(), 2u);
    EXPECT_EQ(processes[0].processid, "DEMIN");
    EXPECT_EQ(processes[0].liquidtype, "-");
    EXPECT_EQ(processes[0].pcseqno, 1);
    EXPECT_EQ(processes[0].description, "Demineralisation");
    EXPECT_EQ(processes[1].processid, "SOFT");
    EXPECT_EQ(processes[1].configId, "CFG1");
    EXPECT_EQ(processes[1].steptype, "STEP1");
    EXPECT_EQ(processes[1].liquidtype, "1");
    EXPECT_THAT(MasterDatabase::GetProcesses("IX", "CFG9", "STEP1", "1"), IsEmpty());

    EXPECT_EQ(MasterDatabase::GetProcessDescription("IX", "DEALK"), "Dealkalisation");
    EXPECT_EQ(MasterDatabase::GetProcessDescription("IX", "NONE"), "");
}

TEST_F(CatalogueTest, ProcessOptionFlagsAreTrueOnlyForOne) {
    const auto opt1 = MasterDatabase::GetProcessOption("IX", "SOFT", "CFG1", "OPT1");
    EXPECT_EQ(opt1.optionid, "OPT1");
    EXPECT_TRUE(opt1.allowed);
    EXPECT_TRUE(opt1.changeable);
    EXPECT_FALSE(opt1.defaultvalue);
    const auto opt2 = MasterDatabase::GetProcessOption("IX", "SOFT", "CFG1", "OPT2");
    EXPECT_FALSE(opt2.allowed) << "2 is not 1";
    EXPECT_TRUE(opt2.defaultvalue);
    // There is no row for CFG2, and CFG1 does not stand in. The empty mtype shows that nothing was
    // found; allowed is true in that case, so allowed alone does not prove that a row exists.
    const auto none = MasterDatabase::GetProcessOption("IX", "SOFT", "CFG2", "OPT1");
    EXPECT_EQ(none.mtype, "");
    EXPECT_TRUE(none.allowed);
    EXPECT_FALSE(none.changeable);
    EXPECT_FALSE(none.defaultvalue);
}

TEST_F(CatalogueTest, ConfigurationAndApplicationLookups) {
    EXPECT_THAT(MasterDatabase::GetResinConfigurationOptions("IX", "STEP1"), ElementsAre("SAC", "WAC/SAC"));
    EXPECT_THAT(MasterDatabase::GetResinConfigurationOptions("IX", "STEP9"), IsEmpty());
    EXPECT_THAT(MasterDatabase::GetArrangementTypeOptions("IX"), ElementsAre("SINGLE", "LEAD-LAG"));
    EXPECT_THAT(MasterDatabase::GetArrangementTypeOptions("XX"), IsEmpty());

    // "WAC/SAC" twice and "wac" in lower case: only the third flag.
    const auto one = MasterDatabase::GetApplicationConfigurationOptions("IX", "SINGLE", 1);
    // Names match as a whole and with regard to case: WAC/SAC sets neither sac nor wac, and
    // lower-case wac sets nothing.
    EXPECT_FALSE(one.sac);
    EXPECT_FALSE(one.wac);
    EXPECT_TRUE(one.wacSlashSac);
    EXPECT_FALSE(one.wacDashSac);
    EXPECT_FALSE(one.sba || one.wba || one.wbaSlashSba || one.wbaDashSba);
    const auto all = MasterDatabase::GetApplicationConfigurationOptions("IX", "SINGLE", 2);
    EXPECT_TRUE(all.sac && all.wac && all.wacDashSac && all.sba && all.wba && all.wbaSlashSba && all.wbaDashSba);
    EXPECT_FALSE(all.wacSlashSac);
    const auto none = MasterDatabase::GetApplicationConfigurationOptions("IX", "SINGLE", 3);
    EXPECT_FALSE(none.sac || none.wac || none.wacSlashSac || none.wacDashSac);

    // The value comes back as text, so converting it is left to the caller; an application without
    // the setting gives an empty string.
    EXPECT_EQ(MasterDatabase::GetApplicationSetting("IX", 1, "STEP1", "flow"), "12.5");
    EXPECT_EQ(MasterDatabase::GetApplicationSetting("IX", 3, "STEP1", "flow"), "");
    EXPECT_THAT(MasterDatabase::GetApplicationTypes("IX"),
                ElementsAre(Pair(1L, "Softening"), Pair(2L, "Demineralisation")));
    EXPECT_THAT(MasterDatabase::GetApplicationTypes("XX"), IsEmpty());
}

// ---- Coefficients ---------------------------------------------------------------------

TEST_F(CatalogueTest, IonPassagesFallBackToTheGeneralReverseOsmosisRows) {
    // The later row of the same ion wins.
    EXPECT_THAT(MasterDatabase::GetIpcs("IX", "EL1"), ElementsAre(Pair("Cl", 0.2), Pair("Na", 0.3)));
    // EL9 has no rows of its own and gets the general set, Ca 0.01 and Na 0.05. The fallback
    // replaces the whole set and does not fill gaps: EL1 has its own rows, so its answer lacks Ca.
    EXPECT_THAT(MasterDatabase::GetIpcs("IX", "EL9"), ElementsAre(Pair("Ca", 0.01), Pair("Na", 0.05)));
    EXPECT_THAT(MasterDatabase::GetIpcs("RO", "E8"), ElementsAre(Pair("Na", 0.02)));
}

TEST_F(CatalogueTest, OperatingCapacityParametersAreTheDistinctFormulaInputs) {
    // The query supplies the names, in alphabetical order and once each however many formulas use
    // them; the values all start at 0.0.
    EXPECT_THAT(MasterDatabase::GetOCRelevantParameter("IX"),
                ElementsAre(Pair("conc", 0.0), Pair("salt", 0.0), Pair("temp", 0.0)));
    EXPECT_THAT(MasterDatabase::GetOCRelevantParameter("XX"), IsEmpty());
}

TEST_F(CatalogueTest, ResinCoefficients) {
    EXPECT_DOUBLE_EQ(MasterDatabase::GetPressureDropCoefficient("ResA"), 0.35);
    // A resin without a coefficient reads as 0.0, so the result does not tell it from a stored
    // zero. GetBedExpansionCoefficient reports the missing case separately.
    EXPECT_DOUBLE_EQ(MasterDatabase::GetPressureDropCoefficient("ResB"), 0.0);

    EXPECT_EQ(MasterDatabase::GetBedExpansionCoefficient("ResA"), 1.25);
    EXPECT_EQ(MasterDatabase::GetBedExpansionCoefficient("ResB"), 0.8) << "the other spelling";
    const auto missing = MasterDatabase::GetBedExpansionCoefficient("ResCold");
    ASSERT_FALSE(missing.has_value());
    EXPECT_EQ(missing.error(), "No bed expansion coefficient found for resin: ResCold");
    // ResBad ends in an exception rather than in the error value, so a caller has to expect both:
    // an error text for a missing coefficient and std::invalid_argument.
    EXPECT_THROW((void)MasterDatabase::GetBedExpansionCoefficient("ResBad"), std::invalid_argument);
}

// ---- Regenerants and conditioners ---------------------------------------------------

TEST_F(CatalogueTest, RegenerantsKeepTheirStatusConditionersReadAsA) {
    const auto salts = MasterDatabase::GetRegenerants("IX", "SALT");
    ASSERT_EQ(salts.size(), 2u);
    EXPECT_EQ(salts[0].id, "KCl");
    EXPECT_EQ(salts[0].status, "A");
    EXPECT_EQ(salts[1].id, "NaCl");
    EXPECT_EQ(salts[1].kind, "SALT");
    EXPECT_DOUBLE_EQ(salts[1].regmol, 58.44);
    EXPECT_EQ(salts[1].name, "Sodium chloride");
    EXPECT_EQ(salts[1].xml, "<reg id=\"NaCl\"/>");
    EXPECT_EQ(salts[1].status, "D");
    EXPECT_EQ(MasterDatabase::GetRegenerants("IX").size(), 4u);
    // Status N is kept in this list, so a caller that wants offered regenerants has to filter it.
    EXPECT_EQ(MasterDatabase::GetRegenerants("IX").front().status, "N");
    EXPECT_THAT(MasterDatabase::GetRegIds("IX", "ACID"), ElementsAre("H2SO4", "HCl"));
    EXPECT_DOUBLE_EQ(MasterDatabase::GetRegMol("IX", "HCl"), 36.46);
    EXPECT_DOUBLE_EQ(MasterDatabase::GetRegMol("IX", "None"), 0.0);
    // NaCl is the SALT entry with status D above. ACID has ids but no default, so the answer is
    // empty; the first id does not stand in.
    EXPECT_EQ(MasterDatabase::GetDefaultRegen("IX", "SALT"), "NaCl");
    EXPECT_EQ(MasterDatabase::GetDefaultRegen("IX", "ACID"), "");

    // The kind filter of the conditioner list is the regenerant kind.
    const auto forSalt = MasterDatabase::GetConditioners("IX", "SALT");
    ASSERT_EQ(forSalt.size(), 3u);
    EXPECT_EQ(forSalt[0].id, "C1");
    EXPECT_EQ(forSalt[0].kind, "RINSE");
    EXPECT_DOUBLE_EQ(forSalt[0].regmol, 41.0);
    EXPECT_EQ(forSalt[2].id, "C4");
    for (const auto& c : MasterDatabase::GetConditioners("IX")) EXPECT_EQ(c.status, "A") << c.id;
    EXPECT_EQ(MasterDatabase::GetConditioners("IX").size(), 4u);

    // Here the second argument is the conditioner's own kind, not the regenerant kind as in
    // GetConditioners. C4 is found both ways: under SALT above and under CONDI here.
    EXPECT_THAT(MasterDatabase::GetCondIds("IX", "CONDI"), ElementsAre("C3", "C4"));
    EXPECT_EQ(MasterDatabase::GetConditionerIds("IX", "CONDI"), MasterDatabase::GetCondIds("IX", "CONDI"));
    EXPECT_EQ(MasterDatabase::GetDefaultConditionerId("IX", "RINSE"), "C1") << "first of two in condid order";
    EXPECT_EQ(MasterDatabase::GetDefaultConditionerId("IX", "CONDI"), "");
}

// ---- Regeneration-sequence vocabulary -------------------------------------------------

TEST_F(CatalogueTest, RegenerationStepTypes) {
    const auto types = MasterDatabase::GetRegSeqStepTypes("IX");
    ASSERT_EQ(types.size(), 4u);
    EXPECT_EQ(types[0].label, "Backwash");
    EXPECT_TRUE(types[0].velocityinputallowed);
    EXPECT_FALSE(types[0].timeinputallowed);
    EXPECT_EQ(types[3].label, "Regeneration");
    EXPECT_FALSE(types[3].velocityinputallowed) << "2 is not 1";
    EXPECT_TRUE(types[3].timeinputallowed);

    const auto bw = MasterDatabase::GetRegSeqStepType("IX", "REGSEQ_BW");
    EXPECT_EQ(bw.label, "Backwash");
    EXPECT_EQ(bw.status, "D");
    // The lookup by id needs exactly one row. For DUP and for an unknown id it returns a default
    // object, so an empty id covers both cases.
    const auto dup = MasterDatabase::GetRegSeqStepType("IX", "DUP");
    EXPECT_EQ(dup.id, "") << "two rows count as none";
    EXPECT_FALSE(dup.velocityinputallowed);
    EXPECT_EQ(MasterDatabase::GetRegSeqStepType("IX", "NONE").id, "");

    EXPECT_EQ(MasterDatabase::GetRegSeqLabel("IX", "REGSEQ_REG"), "Regeneration");
    EXPECT_EQ(MasterDatabase::GetRegSeqLabel("IX", "NONE"), "");
}

TEST_F(CatalogueTest, RegenerationLabelListsHoldEveryStatus) {
    const auto directions = MasterDatabase::GetRegSeqStepDirections("IX");
    ASSERT_EQ(directions.size(), 2u);
    EXPECT_EQ(directions[0].label, "Downflow");
    EXPECT_EQ(directions[0].status, "D");
    EXPECT_EQ(directions[1].id, "UP");

    const auto mediums = MasterDatabase::GetRegSeqMediumTypes("IX");
    std::vector<std::string> labels;
    for (const auto& m : mediums) labels.push_back(m.label);
    // Labels come in alphabetical order, and nothing is merged or filtered: Hidden medium is
    // listed, and so are both Twice entries.
    EXPECT_THAT(labels, ElementsAre("Decationised water", "Hidden medium", "Raw water", "Twice A", "Twice B"));

    const auto backwash = MasterDatabase::GetBackwashMediums("IX");
    ASSERT_EQ(backwash.size(), 2u);
    EXPECT_EQ(backwash[0].label, "Air");
    EXPECT_EQ(backwash[0].status, "N");
    EXPECT_THAT(MasterDatabase::GetBackwashMediums("XX"), IsEmpty());

    EXPECT_EQ(MasterDatabase::GetRegSeqMediumLabel("IX", "RAW"), "Raw water");
    EXPECT_EQ(MasterDatabase::GetRegSeqMediumLabel("IX", "NONE"), "");
}

TEST_F(CatalogueTest, OfferedMediumsLeaveOutStatusN) {
    const auto bw = MasterDatabase::GetBwMediums("IX");
    ASSERT_EQ(bw.size(), 2u);
    EXPECT_EQ(bw[0].id, "DECAT");
    // GetBwMediums puts the label into the medium field, GetBwMediumById the medium column: for
    // RAW the latter gives RAWW, while the label is Raw water. The two queries can therefore not
    // be compared by this field.
    EXPECT_EQ(bw[0].medium, "Decationised water") << "the label fills the medium field";
    EXPECT_EQ(bw[0].seqno, 1);
    EXPECT_EQ(bw[1].id, "RAW");
    const auto byType = MasterDatabase::GetMediumsByRegSeqType("IX", "REGSEQ_BW");
    ASSERT_EQ(byType.size(), bw.size());
    for (std::size_t i = 0; i < bw.size(); ++i) EXPECT_EQ(byType[i].id, bw[i].id);
    EXPECT_EQ(MasterDatabase::GetMediumsByRegSeqType("IX", "REGSEQ_REG").size(), 1u);
    EXPECT_THAT(MasterDatabase::GetMediumsByRegSeqType("XX", "REGSEQ_BW"), IsEmpty());

    const auto raw = MasterDatabase::GetBwMediumById("IX", "RAW");
    EXPECT_EQ(raw.medium, "RAWW") << "the medium column";
    EXPECT_EQ(raw.seqno, 2);
    // HIDDEN and TWICE both give a default object, but for different reasons: the first is not
    // offered, the second is ambiguous.
    EXPECT_EQ(MasterDatabase::GetBwMediumById("IX", "HIDDEN").id, "");
    EXPECT_EQ(MasterDatabase::GetBwMediumById("IX", "TWICE").id, "") << "two rows count as none";
    EXPECT_EQ(MasterDatabase::GetBwMediumById("IX", "TWICE").seqno, 0);
}

TEST_F(CatalogueTest, ChemicalMediumsAndMixedConcentrations) {
    const auto cp = MasterDatabase::GetMediums("CP");
    ASSERT_EQ(cp.size(), 2u);
    EXPECT_EQ(cp[0].ionid1, "Ca");
    EXPECT_EQ(cp[0].medium1, "Ca(OH)2");
    EXPECT_EQ(cp[0].ionid2, "OH");
    EXPECT_EQ(cp[0].mseqno, 1);
    EXPECT_DOUBLE_EQ(cp[0].kbvalue, 0.2);
    EXPECT_THAT(MasterDatabase::GetMediums("XX"), IsEmpty());

    EXPECT_EQ(MasterDatabase::GetMixedChemicalConcentrationLabel("IX", "C70"), "70/30");
    EXPECT_EQ(MasterDatabase::GetMixedChemicalConcentrationLabel("IX", "C00"), "");
    // With three arguments the query returns one entry, with two the list for the regenerant. The
    // regenerant is part of the key, so C70 is found under MIX and not under NaCl. The label 70/30
    // goes with the shares 0.7 and 0.3.
    const auto c70 = MasterDatabase::GetMixedChemicalConcentrations("IX", "MIX", "C70");
    EXPECT_EQ(c70.label, "70/30");
    EXPECT_DOUBLE_EQ(c70.conc1, 0.7);
    EXPECT_DOUBLE_EQ(c70.conc2, 0.3);
    EXPECT_EQ(MasterDatabase::GetMixedChemicalConcentrations("IX", "NaCl", "C70").id, "");
    const auto mix = MasterDatabase::GetMixedChemicalConcentrations("IX", "MIX");
    ASSERT_EQ(mix.size(), 2u);
    EXPECT_EQ(mix[0].regid, "MIX");
    EXPECT_THAT(MasterDatabase::GetMixedChemicalConcentrations("IX", "NONE"), IsEmpty());
}

// ---- Formulas -----------------------------------------------------------------------

TEST_F(CatalogueTest, FormulaReferencesInSequence) {
    // The order is that of the stored sequence, not alphabetical: OC_SOFT precedes OC_SALT.
    // OC_MISSING is listed although it has no definition, so a returned name does not guarantee
    // that a formula or table exists.
    EXPECT_THAT(MasterDatabase::GetFormulaRefname("IX", "SOFT", "ResA", "NaCl", "OC"),
                ElementsAre("OC_SOFT", "OC_SALT", "OC_TAB", "OC_MISSING"));
    EXPECT_THAT(MasterDatabase::GetFormulaRefname("IX", "SOFT", "ResB", "NaCl", "OC"), IsEmpty());
    EXPECT_EQ(MasterDatabase::GetFunctionRefnames("IX").size(), 6u) << "repeats included";
    EXPECT_THAT(MasterDatabase::GetFunctionRefnames("XX"), IsEmpty());
}

TEST_F(CatalogueTest, MathExpressionDefinitionOfAFormula) {
    const auto def = MasterDatabase::GetMathExpressionDefinition("IX", "whatever", "OC_SALT");
    EXPECT_TRUE(def.isFormula);
    EXPECT_EQ(def.xparam, "salt");
    EXPECT_EQ(def.variable, "salt");
    EXPECT_EQ(def.formula, "a0+a1*x+a2*x^2");
    EXPECT_DOUBLE_EQ(def.xminval, 0.0);
    EXPECT_DOUBLE_EQ(def.xmaxval, 300.0);
    EXPECT_TRUE(def.xminActive);
    EXPECT_TRUE(def.xmaxActive);
    // Ten different values, so a coefficient read from a neighbouring column shows up; the arrays
    // let the loop name the failing one.
    const double expected[10] = {0.1, 0.2, 0.3, 0.4, 0.5, 0.6, 0.7, 0.8, 0.9, 1.0};
    const double actual[10] = {def.a0, def.a1, def.a2, def.a3, def.a4, def.a5, def.a6, def.a7, def.a8, def.a9};
    for (int i = 0; i < 10; ++i) EXPECT_DOUBLE_EQ(actual[i], expected[i]) << "a" << i;
    EXPECT_THAT(def.lookup, IsEmpty());

    const auto again = MasterDatabase::GetMathExpressionDefinition("IX", "", "OC_SALT");
    EXPECT_EQ(again.formula, def.formula) << "the second argument takes no part";
}

TEST_F(CatalogueTest, MathExpressionDefinitionOfALookupAndOfNothing) {
    const auto lookup = MasterDatabase::GetMathExpressionDefinition("IX", "", "OC_TAB");
    // A definition is either a formula or a table. For a table isFormula is false, the points are
    // in lookup as pairs (10.0 gives 1.0), and the formula text and coefficients keep their empty
    // defaults.
    EXPECT_FALSE(lookup.isFormula);
    EXPECT_EQ(lookup.variable, "conc");
    EXPECT_EQ(lookup.formula, "");
    EXPECT_EQ(lookup.xparam, "");
    EXPECT_DOUBLE_EQ(lookup.a0, 0.0);
    EXPECT_DOUBLE_EQ(lookup.xmaxval, 0.0);
    EXPECT_THAT(lookup.lookup, ElementsAre(Pair(0.0, 0.5), Pair(10.0, 1.0), Pair(20.0, 1.5)));

    const auto missing = MasterDatabase::GetMathExpressionDefinition("IX", "", "OC_MISSING");
    // A reference that is neither formula nor table still has isFormula true, as that is the
    // default. The empty formula text, not the flag, shows that nothing was found.
    EXPECT_TRUE(missing.isFormula);
    EXPECT_EQ(missing.formula, "");
    EXPECT_EQ(missing.variable, "");
    EXPECT_TRUE(missing.xminActive);
}

TEST_F(CatalogueTest, MathExpressionsResolveTheReferencesInOrder) {
    // Argument order: module type, function name, regenerant, resin, process.
    const auto pairs = MasterDatabase::GetMathExpressions("IX", "OC", "NaCl", "ResA", "SOFT");
    // Each reference gives one pair of definition and reference name, in the order of
    // GetFormulaRefname. OC_MISSING is kept with a default definition instead of being skipped, so
    // the positions of both lists agree: 4 references, 4 pairs.
    ASSERT_EQ(pairs.size(), 4u);
    EXPECT_EQ(pairs[0].second, "OC_SOFT");
    EXPECT_EQ(pairs[0].first.formula, "a0+a1*x");
    EXPECT_DOUBLE_EQ(pairs[0].first.a9, 0.9);
    EXPECT_EQ(pairs[1].second, "OC_SALT");
    EXPECT_EQ(pairs[2].second, "OC_TAB");
    EXPECT_FALSE(pairs[2].first.isFormula);
    EXPECT_EQ(pairs[2].first.lookup.size(), 3u);
    EXPECT_EQ(pairs[3].second, "OC_MISSING");
    EXPECT_TRUE(pairs[3].first.isFormula);
    // Resin and regenerant are swapped here: the call compiles, since all arguments are strings,
    // but matches nothing. GetFormulaRefname takes process, resin, regenerant and function name,
    // the reverse order.
    EXPECT_THAT(MasterDatabase::GetMathExpressions("IX", "OC", "ResA", "NaCl", "SOFT"), IsEmpty());
}

TEST_F(CatalogueTest, TabularPointsByReference) {
    // OC_TAB has points under two references. R1 holds the single point 5.0, 9.9, and "-" holds
    // three; points of one reference are not mixed into the other.
    EXPECT_THAT(MasterDatabase::GetTabular("IX", "OC_TAB", "R1"), ElementsAre(Pair(5.0, 9.9)));
    EXPECT_THAT(MasterDatabase::GetTabular("IX", "OC_TAB", "-").size(), 3u);
    EXPECT_THAT(MasterDatabase::GetTabular("IX", "OC_NONE", "-"), IsEmpty());
}

TEST_F(CatalogueTest, BedExpansionFormula) {
    const auto formula = MasterDatabase::GetBedExpansionFormula("ResA");
    ASSERT_TRUE(formula.has_value());
    EXPECT_EQ(formula->formula, "a0*x^a1");
    EXPECT_DOUBLE_EQ(formula->a0, 0.5);
    EXPECT_DOUBLE_EQ(formula->a1, 1.2);
    EXPECT_DOUBLE_EQ(formula->a2, 0.0);
    EXPECT_DOUBLE_EQ(formula->a9, 0.0);
    // The limits on x are inactive in this formula. GetMathExpressionDefinition differs: there
    // xminActive is true even for an unknown reference.
    EXPECT_FALSE(formula->xminActive);
    EXPECT_FALSE(formula->xmaxActive);
    EXPECT_EQ(formula->xparam, "");
    // ResB has a bed expansion coefficient, 0.8, but no formula. The coefficient and formula
    // queries share one error text, so the message does not tell which of them failed.
    for (const char* resin : {"ResB", "ResNone"}) {
        SCOPED_TRACE(resin);
        const auto none = MasterDatabase::GetBedExpansionFormula(resin);
        ASSERT_FALSE(none.has_value());
        EXPECT_EQ(none.error(), std::string("No bed expansion coefficient found for resin: ") + resin);
    }
}

TEST_F(CatalogueTest, MultivariateGridFunctions) {
    const auto mv = MasterDatabase::GetMVFunction("IX", "MV1");
    EXPECT_EQ(mv.mvfname, "MV1");
    EXPECT_EQ(mv.mtype, "IX");
    EXPECT_EQ(mv.xparam, "temp");
    EXPECT_EQ(mv.p1name, "p1");
    EXPECT_EQ(mv.p2name, "p2");
    EXPECT_EQ(MasterDatabase::GetMVFunction("IX", "MVDUP").mvfname, "") << "two rows count as none";
    EXPECT_EQ(MasterDatabase::GetMVFunction("IX", "NONE").mvfname, "");

    std::vector<std::string> grid;
    for (const auto& f : MasterDatabase::GetMVGridFunctions("IX", "MV1")) grid.push_back(f.fname);
    EXPECT_THAT(grid, ElementsAre("F11", "F12", "F21", "F22"));
    EXPECT_THAT(MasterDatabase::GetMVGridFunctions("IX", "NONE"), IsEmpty());

    // Grid points are asked for one parameter at a time, by the names held in p1name and p2name
    // above. p3 is neither, so the list is empty and no error is raised.
    EXPECT_THAT(MasterDatabase::GetMVGridPoints("IX", "MV1", "p1"), ElementsAre(10.0, 20.0));
    EXPECT_THAT(MasterDatabase::GetMVGridPoints("IX", "MV1", "p3"), IsEmpty());
}
