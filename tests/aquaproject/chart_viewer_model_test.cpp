// The resin chart viewer's model: its range rules and what it reads from the
// catalogue.
#include "formula_catalogue_scope.h"

#include <aquaproject/chart_viewer_model.h>

#include <aquashared/temperature.h>

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

// A setter either takes the new number or leaves both ends as they were. It refuses a start that
// is not below the end, a number that is not finite, and a pair whose difference overflows.
TEST(ChartViewerModelTest, TheRangeKeepsItsStartBelowItsEnd) {
    constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
    constexpr double kInfinity = std::numeric_limits<double>::infinity();
    // The largest double is about 1.797e308, so the span from -1e308 to 1e308 (2e308) overflows,
    // while -1e307 to 1e308 (1.1e308) fits. Subtracting -1e291 from the largest double is less
    // than half a step between neighbouring doubles there, so the result rounds back to the
    // largest double and stays finite.
    constexpr double kLargest = std::numeric_limits<double>::max();
    struct Case {
        const char* name;
        double from;
        double to;
        bool setStart;
        double value;
        double start;
        double end;
    } cases[] = {
        {"start at the end", 0, 10, true, 10, 0, 10},
        {"start beyond the end", 0, 10, true, 12, 0, 10},
        {"start below the end", 0, 10, true, 9.5, 9.5, 10},
        {"start NaN", 0, 10, true, kNaN, 0, 10},
        {"start minus infinity", 0, 10, true, -kInfinity, 0, 10},
        {"end at the start", 0, 10, false, 0, 0, 10},
        {"end below the start", 0, 10, false, -1, 0, 10},
        {"end just above the start", 0, 10, false, 0.1, 0, 0.1},
        {"end NaN", 0, 10, false, kNaN, 0, 10},
        {"end infinity", 0, 10, false, kInfinity, 0, 10},
        // A chart divides by the span: one that overflows has no scale.
        {"a start whose span overflows", 0, 1e308, true, -1e308, 0, 1e308},
        {"an end whose span overflows", -1e308, 0, false, 1e308, -1e308, 0},
        {"the largest numbers on both sides", -kLargest, 0, false, kLargest, -kLargest, 0},
        {"the widest span there is", 0, kLargest, true, -1e291, -1e291, kLargest},
        {"a wide span that fits", -1e307, 0, false, 1e308, -1e307, 1e308},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new model for each row, so a refused value is measured against the row's own from and
        // to.
        ChartViewerModel model("ResA", DIAGRAM_PRESSURE_DROP, MEDIUM_WATER, c.from, c.to);
        if (c.setStart)
            model.DoSetStartValue(c.value);
        else
            model.DoSetEndValue(c.value);
        // Both ends are compared whichever setter ran, so a setter that pushed the other end along
        // would fail here.
        EXPECT_EQ(model.DoGetStartValue(), c.start);
        EXPECT_EQ(model.DoGetEndValue(), c.end);
    }
}

// The setters store what they get without looking it up: this test opens no catalogue, and the
// names and ids still come back unchanged.
TEST(ChartViewerModelTest, ChoicesAreKeptAsGiven) {
    ChartViewerModel model("ResA", DIAGRAM_PRESSURE_DROP, MEDIUM_WATER, 0, 100);
    model.DoSetResin("Résine B");
    model.DoSetDiagramType(DIAGRAM_BED_EXPANSION);
    model.DoSetMediumType(static_cast<MEDIUM>(7)); // any id of the viewer's list
    EXPECT_EQ(model.DoGetResin(), "Résine B");
    EXPECT_EQ(model.DoGetDiagramType(), DIAGRAM_BED_EXPANSION);
    EXPECT_EQ(model.DoGetMediumType(), 7);
}

// The host's viewer keeps its records with the model; the model starts
// without any and owns what the viewer puts there.
TEST(ChartViewerModelTest, TheHostsRecordsLiveWithTheModel) {
    // Opens the base class's record list to the test. The reference points into the model and ends
    // with it.
    class HostModel : public ChartViewerModel {
    public:
        using ChartViewerModel::ChartViewerModel;
        std::vector<DBObjects::Resin>& Records() { return m_records; }
    };
    auto model = std::make_unique<HostModel>("ResA", DIAGRAM_PRESSURE_DROP, MEDIUM_WATER, 0, 10);
    EXPECT_TRUE(model->Records().empty());
    model->Records().push_back({"IX", "SOFT", "ResA", "gel", "SAC", 1, "S"});
    model->Records().push_back({"IX", "SOFT", "ResB", "macro", "SAC", 2, "S"});
    // Choosing a resin is independent of the records: the list keeps its two entries, and the
    // choice is read back from its own member.
    model->DoSetResin("ResB");
    ASSERT_EQ(model->Records().size(), 2u);
    EXPECT_EQ(model->Records()[1].resin, "ResB");
    EXPECT_EQ(model->DoGetResin(), "ResB");
    model.reset(); // the records go with the model
}

// The catalogue is declared before the model, so it is open before the model is built and closes
// after the model is gone.
class ChartViewerCatalogueTest : public ::testing::Test {
protected:
    formulatest::CatalogueScope m_catalogue;
    ChartViewerModel m_model{"ResA", DIAGRAM_PRESSURE_DROP, MEDIUM_WATER, 0, 100};
};

TEST_F(ChartViewerCatalogueTest, ResinNamesComeInTheCataloguesOrder) {
    // "ResOff" has status N; UTF-8 names survive whatever the C locale is.
    EXPECT_EQ(m_model.DoGetResinNames(), (std::vector<std::string>{"ResA", "Résine B"}));
    // The same names as pairs of a position counted from 0 and a wxString, in the order of the
    // plain name list.
    const auto resins = m_model.DoGetResins();
    ASSERT_EQ(resins.size(), 2u);
    EXPECT_EQ(resins[0].first, 0);
    EXPECT_EQ(resins[0].second, "ResA");
    EXPECT_EQ(resins[1].first, 1);
    EXPECT_EQ(resins[1].second, wxString::FromUTF8("Résine B"));
}

TEST_F(ChartViewerCatalogueTest, PressureDropCoefficients) {
    EXPECT_DOUBLE_EQ(m_model.DoGetPressureDropCoefficient("ResA"), 0.35);
    // For this resin the answer is a plain 0, not an exception, so a caller must be ready for a
    // zero coefficient.
    EXPECT_EQ(m_model.DoGetPressureDropCoefficient("Résine B"), 0);
}

// The model holds one law at a time and returns a reference to it. Read what you need from a
// result before asking for the next resin, as the test does with each of the three.
TEST_F(ChartViewerCatalogueTest, EachBedExpansionLawReplacesTheOneBefore) {
    const BedExpansionI& first = m_model.DoGetBedExpansionCoefficient("ResA");
    EXPECT_TRUE(first.HasFormula());
    EXPECT_EQ(first.GetCoefficientText(), ""); // a0 is not 0
    const BedExpansionI& second = m_model.DoGetBedExpansionCoefficient("Résine B");
    EXPECT_EQ(second.GetCoefficientText(), "2");
    // 2 * 10 percent at 20 °C.
    EXPECT_NEAR(second.GetExpansion(10, Temperature(20, 1)), 0.2, 1e-12);
    // A resin the catalogue does not know is no error: the law comes back without a formula and
    // shows "N/A". A closed catalogue, by contrast, throws.
    const BedExpansionI& none = m_model.DoGetBedExpansionCoefficient("NoSuchResin");
    EXPECT_FALSE(none.HasFormula());
    EXPECT_EQ(none.GetCoefficientText(), "N/A");
}

TEST(ChartViewerNoCatalogueTest, AFailedFetchKeepsThePreviousLaw) {
    ChartViewerModel model("ResA", DIAGRAM_BED_EXPANSION, MEDIUM_WATER, 0, 100);
    // A plain reference cannot be declared first and bound later. The optional wrapper lets the
    // law be fetched inside the catalogue's scope and read after it.
    std::optional<std::reference_wrapper<const BedExpansionI>> law;
    {
        formulatest::CatalogueScope catalogue;
        law = model.DoGetBedExpansionCoefficient("Résine B");
    }
    // The fetch has to succeed before the held law is replaced. Here it throws, so the reference
    // from the earlier call still reads the "2" of "Résine B".
    EXPECT_THROW(model.DoGetBedExpansionCoefficient("ResA"), std::exception); // the catalogue is closed
    EXPECT_EQ(law->get().GetCoefficientText(), "2");
    EXPECT_THROW(model.DoGetResinNames(), std::exception);
}
