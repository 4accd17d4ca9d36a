// Compounds and the chemical formula parser.
#include <aquashared/compound.h>

#include <testsupport/address_space.h>
#include <testsupport/child_process.h>

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

// Atomic masses (g/mol): the IUPAC abridged standard atomic weights, as a
// catalogue lists them (H 1.008 and O 15.999 as in the parser's examples).
std::vector<Element> PeriodicTable() {
    const auto e = [](const char* symbol, const char* name, double mass, int number, const char* oxidation) {
        return Element(symbol, name, mass, number, "", "", 0, "", 0, "", oxidation, 0);
    };
    return {
        e("H", "Hydrogen", 1.008, 1, "+1,-1"),   e("C", "Carbon", 12.011, 6, "+4,-4"),
        e("N", "Nitrogen", 14.007, 7, "-3,+5"),  e("O", "Oxygen", 15.999, 8, "-2"),
        e("Na", "Sodium", 22.990, 11, "+1"),     e("S", "Sulfur", 32.06, 16, "+6,-2"),
        e("Cl", "Chlorine", 35.45, 17, "-1,+7"), e("K", "Potassium", 39.098, 19, "+1"),
        e("Ca", "Calcium", 40.078, 20, "+2"),    e("Fe", "Iron", 55.845, 26, "+2,+3"),
        e("Cu", "Copper", 63.546, 29, "+2,+1"),
    };
}

std::unique_ptr<ChemicalFormulaParser> Parser() { return std::make_unique<ChemicalFormulaParser>(PeriodicTable()); }

Compound WithFormula(const std::string& formula) {
    Compound compound(Parser(), -1);
    compound.SetFormula(formula);
    return compound;
}

using Counts = std::vector<std::pair<std::string, int>>;

Counts CountsOf(const Compound& compound) {
    Counts counts;
    for (const Compound::CompoundElement& entry : compound.GetElements())
        counts.emplace_back(entry.element.element, entry.count);
    return counts;
}

// Molecular weights and base-element fractions: sums of count x the masses
// above, and count x mass x 100 / weight of the first element, worked out by
// hand (python3, double precision); compared to 1e-9 relative.
struct FormulaCase {
    const char* formula;
    Counts counts;
    double weight;
    double fraction;
};

const FormulaCase kFormulas[] = {
    {"H2O", {{"H", 2}, {"O", 1}}, 18.015, 11.19067443796836},
    {"Ca(OH)2", {{"Ca", 1}, {"O", 2}, {"H", 2}}, 74.092, 54.09220968525616},
    // Repeated symbols merge at the place they first appear.
    {"CH3COOH", {{"C", 2}, {"H", 4}, {"O", 2}}, 60.052, 40.00199826816758},
    {"NaCl", {{"Na", 1}, {"Cl", 1}}, 58.44, 39.33949349760438},
    {"H2SO4", {{"H", 2}, {"S", 1}, {"O", 4}}, 98.072, 2.055632596459744},
    {"NaOH", {{"Na", 1}, {"O", 1}, {"H", 1}}, 39.997, 57.47931094832112},
    // Bracket kinds need not match.
    {"Fe(CN)3", {{"Fe", 1}, {"C", 3}, {"N", 3}}, 133.899, 41.706808863397036},
    {"Fe[CN]3", {{"Fe", 1}, {"C", 3}, {"N", 3}}, 133.899, 41.706808863397036},
    {"Fe(CN]3", {{"Fe", 1}, {"C", 3}, {"N", 3}}, 133.899, 41.706808863397036},
    {"K4[Fe(CN)6]", {{"K", 4}, {"Fe", 1}, {"C", 6}, {"N", 6}}, 368.345, 42.45802169162062},
    // Hydrates count their water with its multiplier.
    {"CuSO4*5H2O", {{"Cu", 1}, {"S", 1}, {"O", 9}, {"H", 10}}, 249.677, 25.45128305771056},
    {"CaSO4.2H2O", {{"Ca", 1}, {"S", 1}, {"O", 6}, {"H", 4}}, 172.164, 23.278966566761923},
    {"CaSO4.H2O", {{"Ca", 1}, {"S", 1}, {"O", 5}, {"H", 2}}, 154.149, 40.078 * 100 / 154.149},
    {"(CuSO4*5H2O)2", {{"Cu", 2}, {"S", 2}, {"O", 18}, {"H", 20}}, 499.354, 25.45128305771056},
    // A leading number is skipped; a count of 0 after a symbol is raised to 1.
    {"2H2O", {{"H", 2}, {"O", 1}}, 18.015, 11.19067443796836},
    {"H0", {{"H", 1}}, 1.008, 100.0},
    // A closing bracket at the outermost level ends the formula.
    {"H2)O", {{"H", 2}}, 2.016, 100.0},
    // An unknown symbol inside a group loses only that group.
    {"(Xq)2Na", {{"Na", 1}}, 22.990, 100.0},
    {" Na Cl ", {{"Na", 1}, {"Cl", 1}}, 58.44, 39.33949349760438},
};

TEST(Compound, FormulasGiveElementsWeightAndBaseElementFraction) {
    for (const FormulaCase& c : kFormulas) {
        SCOPED_TRACE(c.formula);
        const Compound compound = WithFormula(c.formula);
        EXPECT_EQ(CountsOf(compound), c.counts);
        EXPECT_EQ(compound.GetFormula(), c.formula);
        EXPECT_NEAR(compound.GetMolecularWeight(), c.weight, 1e-9 * c.weight);
        EXPECT_NEAR(compound.GetBaseElementFraction(), c.fraction, 1e-9 * c.fraction);
        EXPECT_EQ(compound.GetBaseElement().element, c.counts.front().first);
        EXPECT_EQ(compound.GetOxidationNumbers(), compound.GetBaseElement().oxidationnumbers);
    }
}

TEST(Compound, FormulasWithoutElementsEmptyTheFormula) {
    const std::string deep = std::string(65, '(') + "H" + std::string(65, ')');
    const std::string veryDeep = std::string(200000, '(') + "H";
    const char* const formulas[] = {
        "Na+",
        "SO4-2",
        "Xq2",
        "abc",
        "",
        "123",
        // The outer level skips the H as if it closed the group, then stops at ")".
        "(XqH)2Na",
        // An unknown symbol in a hydrate unit spoils the whole formula.
        "CuSO4*5Xq",
        // Counts that don't fit an int, directly or multiplied or summed.
        "H99999999999",
        "(OH)99999999999",
        "CuSO4*99999999999H2O",
        "(H1000000000)3",
        "H2000000000H2000000000",
        "((H50000)50000)2",
    };
    std::vector<std::string> cases(std::begin(formulas), std::end(formulas));
    cases.push_back(deep);
    cases.push_back(veryDeep);
    for (const std::string& formula : cases) {
        SCOPED_TRACE(formula.substr(0, 40));
        Compound compound = WithFormula("H2O"); // a previous weight that must not survive
        compound.SetFormula(formula);
        EXPECT_TRUE(compound.GetElements().empty());
        EXPECT_EQ(compound.GetFormula(), "");
        if (!formula.empty()) {
            EXPECT_EQ(compound.GetMolecularWeight(), 0.0);
            EXPECT_EQ(compound.GetBaseElementFraction(), 0.0);
            EXPECT_EQ(compound.GetOxidationNumbers(), "");
        }
    }
    // 64 levels of nesting are still read.
    EXPECT_EQ(CountsOf(WithFormula(std::string(64, '(') + "H" + std::string(64, ')'))), (Counts{{"H", 1}}));
}

TEST(Compound, CountsOfZeroGiveNoWeightAndNoFraction) {
    const Compound compound = WithFormula("(OH)0");
    EXPECT_EQ(CountsOf(compound), (Counts{{"O", 0}, {"H", 0}}));
    EXPECT_EQ(compound.GetFormula(), "(OH)0");
    EXPECT_EQ(compound.GetMolecularWeight(), 0.0);
    // 0 x mass / 0 would be NaN, and NaN would spread into every base-element value.
    EXPECT_EQ(compound.GetBaseElementFraction(), 0.0);
}

TEST(Compound, EmptyFormulaKeepsTheDerivedValues) {
    Compound compound = WithFormula("H2O");
    compound.SetFormula("");
    EXPECT_TRUE(compound.GetElements().empty());
    EXPECT_DOUBLE_EQ(compound.GetMolecularWeight(), 18.015);
    EXPECT_NEAR(compound.GetBaseElementFraction(), 11.1907, 5e-5);
    EXPECT_EQ(compound.GetOxidationNumbers(), "+1,-1");
}

TEST(Compound, WithoutParserNoFormulaParses) {
    Compound compound(nullptr, 3, "Water", "H2O", 15.7, 1, 0, Compound::Neutral, 0, "Solvents");
    EXPECT_EQ(compound.GetFormula(), "");
    EXPECT_TRUE(compound.GetElements().empty());
    EXPECT_EQ(compound.GetName(), "Water");
    EXPECT_EQ(compound.GetCategory(), "Solvents");
}

TEST(ChemicalFormulaParser, ParseGivesEachSymbolOnceAndFindsSymbolsExactly) {
    const ChemicalFormulaParser parser(PeriodicTable());
    const auto entries = parser.Parse("CH3COOH");
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].element.element, "C");
    EXPECT_EQ(entries[0].count, 2);
    EXPECT_EQ(entries[1].element.name, "Hydrogen");
    EXPECT_EQ(entries[1].count, 4);
    EXPECT_EQ(parser.FindElement("Na").name, "Sodium");
    EXPECT_EQ(parser.FindElement("na").name, "");
    EXPECT_EQ(parser.FindElement("NA").atomicmass, 0.0);

    std::size_t position = 0;
    const auto group = parser.ParseGroup("OH)2Na", position);
    EXPECT_EQ(group.size(), 2u);
    EXPECT_EQ(position, 2u); // left on the closing bracket

    // A symbol listed twice in the table is the first record's.
    std::vector<Element> table = PeriodicTable();
    table.push_back(Element("H", "Deuterium", 2.014, 1, "", "", 0, "", 0, "", "+1", 0));
    EXPECT_EQ(ChemicalFormulaParser(table).Parse("H2")[0].element.name, "Hydrogen");
}

// Multipliers apply to every occurrence inside their group or unit, and an
// occurrence that overflows int on the way spoils the formula, even where a
// later multiplier of 0 would clear it; sums are judged when complete.
TEST(ChemicalFormulaParser, CountsAreMultipliedOutAndOverflowAnywhereIsInvalid) {
    const struct {
        const char* formula;
        Counts counts; // empty: invalid
    } cases[] = {
        {"((H2)3O)4", {{"H", 24}, {"O", 4}}},
        {"Ca(OH)2*3H2O", {{"Ca", 1}, {"O", 5}, {"H", 8}}},
        {"(H2*3O)2", {{"H", 4}, {"O", 6}}},
        {"(H46341)46341", {}},
        {"((H46341)46341)0", {}},
        {"(H46340)46340", {{"H", 2147395600}}},
        {"(H1073741824H1073741824)0", {{"H", 0}}},
        {"(H1073741824H1073741823)", {{"H", 2147483647}}},
        {"(H1073741824H1073741824)", {}},
        {"((H1073741824)(H1073741824))0", {{"H", 0}}},
        {"(O(H1073741823)2)0H", {{"O", 0}, {"H", 1}}},
        {"(Xq(H)2)3O", {{"H", 1}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.formula);
        Counts counts;
        for (const auto& entry : ChemicalFormulaParser(PeriodicTable()).Parse(c.formula))
            counts.emplace_back(entry.element.element, entry.count);
        EXPECT_EQ(counts, c.counts);
    }
}

std::string Repeated(const std::string& text, std::size_t times) {
    std::string result;
    result.reserve(text.size() * times);
    for (std::size_t i = 0; i < times; ++i) result += text;
    return result;
}

// Formulas of megabytes, nested as deep as the parser goes. A record copied
// up through every open level took 30 us and 450 bytes per character: 27 s
// for the first, 29 s for the second, 2 s and 280 MB for the third, and 15 s
// for the copies of the last, which each parsed the formula again. Counted
// per element they take milliseconds (under a second with the sanitizers).
TEST(ChemicalFormulaParser, HostileFormulasTakeTimeAndMemoryInProportionToTheirLength) {
    std::string units;
    for (int i = 0; i < 64; ++i) units += "(H2O*"; // a group and a hydrate unit per level
    const struct {
        const char* name;
        std::string formula;
        int copies;
        Counts counts;
    } cases[] = {
        {"64 open groups around 300,000 characters",
         std::string(64, '(') + Repeated("CaCO3", 60000) + std::string(64, ')'),
         0,
         {{"Ca", 60000}, {"C", 60000}, {"O", 180000}}},
        {"128 levels around 100,000 symbols", units + Repeated("H", 100000), 0, {{"H", 100128}, {"O", 64}}},
        {"a run of 1,000,000 symbols", Repeated("H", 1000000), 0, {{"H", 1000000}}},
        {"100 copies of a compound of 100,000 characters",
         Repeated("CaCO3", 20000),
         100,
         {{"Ca", 20000}, {"C", 20000}, {"O", 60000}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The child's status: 1 other counts, 2 a copy differs, 3 no limit could be set.
        const int status = testsupport::InChild([&] {
            if (!testsupport::LimitResource(RLIMIT_CPU, 5) ||
                (testsupport::kCanLimitAddressSpace && !testsupport::LimitAddressSpace(128 * 1024)))
                return 3;
            const Compound compound = WithFormula(c.formula);
            if (CountsOf(compound) != c.counts) return 1;
            for (int i = 0; i < c.copies; ++i)
                if (CountsOf(Compound(compound)) != c.counts) return 2;
            return 0;
        });
        EXPECT_EQ(status, 0) << testsupport::ChildStatusText(status);
    }
}

TEST(Compound, FullConstructorDerivesTheConstants) {
    Compound acid(Parser(), 12, "Acetic acid", "CH3COOH", 4.76, 1, 0, Compound::WeakAcid, Compound::Anion, "Organic");
    EXPECT_EQ(acid.GetId(), 12);
    EXPECT_EQ(acid.GetName(), "Acetic acid");
    EXPECT_DOUBLE_EQ(acid.GetPka(), 4.76);
    EXPECT_DOUBLE_EQ(acid.GetKa(), std::pow(10.0, -4.76));
    EXPECT_DOUBLE_EQ(acid.GetPkb(), 14.0 - 4.76);
    EXPECT_DOUBLE_EQ(acid.GetKb(), std::pow(10.0, -(14.0 - 4.76)));
    EXPECT_EQ(acid.GetAcidBaseString(), "Weak acid");
    EXPECT_EQ(acid.GetIonicChargeString(), "Anion");
    EXPECT_NEAR(acid.GetMolecularWeight(), 60.052, 1e-9);

    acid.SetPka(9.25);
    EXPECT_DOUBLE_EQ(acid.GetKb(), std::pow(10.0, -4.75));
}

TEST(Compound, CodeTexts) {
    const struct {
        int code;
        const char* acidBase;
        const char* charge;
    } cases[] = {
        {0, "Neutral", "Neutral"},     {1, "Strong acid", "Anion"}, {2, "Weak acid", "Cation"},
        {3, "Strong base", "UNKNOWN"}, {4, "Weak base", "UNKNOWN"}, {5, "UNKNOWN", "UNKNOWN"},
        {-1, "UNKNOWN", "UNKNOWN"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        Compound compound(Parser(), 0);
        compound.SetAcidBaseType(c.code);
        compound.SetIonicCharge(c.code);
        EXPECT_EQ(compound.GetAcidBaseString(), c.acidBase);
        EXPECT_EQ(compound.GetIonicChargeString(), c.charge);
    }
}

// pH of one compound alone. The Part's examples (4 decimals: 3.9086 and
// 10.0961, here to 5e-5), and for a weak acid with Ka >= 1 the strong-acid
// value it really has (pKa 0 or -1 at 1 meq/l: pH 3).
TEST(Compound, PhOfTheCompoundAlone) {
    const struct {
        const char* name;
        int type;
        double pka;
        double meql;
        double ph;
        double tolerance;
    } cases[] = {
        {"nothing dissolved", Compound::StrongAcid, 0.0, 0.0, 7.0, 0.0},
        {"negative concentration", Compound::StrongBase, 0.0, -2.0, 7.0, 0.0},
        {"neutral", Compound::Neutral, 5.0, 1.0, 7.0, 0.0},
        {"strong acid 1 meq/l", Compound::StrongAcid, 0.0, 1.0, 3.0, 1e-12},
        {"strong acid 1000 meq/l", Compound::StrongAcid, 0.0, 1000.0, 0.0, 0.0},
        {"strong acid 5000 meq/l", Compound::StrongAcid, 0.0, 5000.0, 0.0, 0.0},
        {"strong base 1 meq/l", Compound::StrongBase, 0.0, 1.0, 11.0, 1e-12},
        {"strong base 5000 meq/l", Compound::StrongBase, 0.0, 5000.0, 14.0, 0.0},
        {"weak acid pKa 4.76", Compound::WeakAcid, 4.76, 1.0, 3.9086, 5e-5},
        {"weak base pKa 9.25", Compound::WeakBase, 9.25, 1.0, 10.0961, 5e-5},
        {"weak acid pKa 0 (Ka 1)", Compound::WeakAcid, 0.0, 1.0, 3.0, 1e-12},
        {"weak acid pKa -1", Compound::WeakAcid, -1.0, 1.0, 3.0, 1e-12},
        {"weak acid pKa 1: nearly all of it", Compound::WeakAcid, 1.0, 1.0, 3.0043, 5e-5},
        // A base so strong that the plain root loses every digit.
        {"weak base pKa 25", Compound::WeakBase, 25.0, 1.0, 11.0, 1e-9},
        {"unknown code", 7, 4.0, 1.0, 0.0, 0.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Compound compound(Parser(), 0, "x", "H2O", c.pka, 1, 0, c.type, 0, "");
        EXPECT_NEAR(compound.CalculatePh(c.meql), c.ph, c.tolerance);
    }
}

TEST(Compound, FreeIonsOfAcidsAndBases) {
    const struct {
        const char* name;
        int type;
        double pka;
        double meql;
        double free;
    } cases[] = {
        {"strong acid", Compound::StrongAcid, 0.0, 1000.0, 1.0},
        {"strong base", Compound::StrongBase, 0.0, 2.0, 0.002},
        {"weak acid Ka >= 1", Compound::WeakAcid, -0.5, 2.0, 0.002},
        {"weak acid pKa 4.76", Compound::WeakAcid, 4.76, 1.0, std::pow(10.0, -3.9086048944660416)},
        {"weak base pKa 9.25", Compound::WeakBase, 9.25, 1.0, std::pow(10.0, 10.096064362934346 - 14.0)},
        {"acid at 0 meq/l", Compound::StrongAcid, 0.0, 0.0, 0.0},
        {"base at 0 meq/l", Compound::WeakBase, 9.0, 0.0, 0.0},
        {"neutral", Compound::Neutral, 0.0, 1.0, 0.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Compound compound(Parser(), 0, "x", "H2O", c.pka, 1, 0, c.type, 0, "");
        EXPECT_NEAR(compound.CalculateFreeIons(c.meql), c.free, 1e-9 * c.free);
    }
}

TEST(Compound, CopiesOwnTheirParserAndNotTheId) {
    auto original = std::make_unique<Compound>(Parser(), 42, "Lime", "Ca(OH)2", 12.6, 2, 2, Compound::StrongBase,
                                               Compound::Cation, "Bases");
    const Compound copy(*original);
    EXPECT_EQ(copy.GetId(), 0);
    EXPECT_NE(copy.GetParser(), nullptr);
    EXPECT_NE(copy.GetParser(), original->GetParser());
    EXPECT_EQ(copy.GetName(), "Lime");
    EXPECT_EQ(copy.GetFormula(), "Ca(OH)2");
    EXPECT_EQ(copy.GetValency(), 2);
    EXPECT_EQ(copy.GetOxidationNrCommon(), 2);
    EXPECT_EQ(copy.GetAcidBaseType(), Compound::StrongBase);
    EXPECT_EQ(copy.GetIonicCharge(), Compound::Cation);
    EXPECT_EQ(copy.GetCategory(), "Bases");
    EXPECT_DOUBLE_EQ(copy.GetKb(), original->GetKb());
    EXPECT_EQ(CountsOf(copy), CountsOf(*original));

    original.reset();
    Compound survivor(copy);
    survivor.SetFormula("NaCl"); // the copy's own parser still works
    EXPECT_EQ(CountsOf(survivor), (Counts{{"Na", 1}, {"Cl", 1}}));

    Compound assigned(nullptr, 9);
    assigned = copy;
    EXPECT_EQ(assigned.GetId(), 9);
    EXPECT_EQ(assigned.GetFormula(), "Ca(OH)2");
    assigned = assigned;
    EXPECT_EQ(assigned.GetName(), "Lime");
}

TEST(Compound, MovingKeepsTheIdAndEmptiesTheSource) {
    Compound source(Parser(), 7, "Salt", "NaCl", 0.0, 1, 1, Compound::Neutral, 0, "Salts");
    const ChemicalFormulaParser* parser = source.GetParser();
    const Compound moved(std::move(source));
    EXPECT_EQ(moved.GetId(), 7);
    EXPECT_EQ(moved.GetParser(), parser);
    EXPECT_EQ(moved.GetName(), "Salt");
    EXPECT_EQ(moved.GetFormula(), "NaCl");
    EXPECT_EQ(CountsOf(moved), (Counts{{"Na", 1}, {"Cl", 1}}));
    EXPECT_EQ(source.GetName(), ""); // NOLINT(bugprone-use-after-move): the moved-from state is specified
    EXPECT_EQ(source.GetFormula(), "");
}

TEST(Compound, ClearKeepsIdParserAndCategory) {
    Compound compound(Parser(), 5, "Salt", "NaCl", 3.0, 2, 1, Compound::WeakAcid, Compound::Anion, "Salts");
    compound.Clear();
    EXPECT_EQ(compound.GetId(), 5);
    EXPECT_EQ(compound.GetCategory(), "Salts");
    EXPECT_NE(compound.GetParser(), nullptr);
    EXPECT_FALSE(compound.HasName());
    EXPECT_EQ(compound.GetFormula(), "");
    EXPECT_EQ(compound.GetValency(), 0);
    EXPECT_EQ(compound.GetPka(), 0.0);
    EXPECT_EQ(compound.GetKa(), 0.0);
    EXPECT_EQ(compound.GetAcidBaseType(), 0);
    EXPECT_EQ(compound.GetMolecularWeight(), 0.0);
    EXPECT_TRUE(compound.GetElements().empty());
    EXPECT_EQ(compound.GetBaseElement().element, "");

    const Compound fresh(Parser(), -1);
    EXPECT_EQ(fresh.GetValency(), 1);
    EXPECT_EQ(fresh.GetId(), -1);
}

} // namespace
