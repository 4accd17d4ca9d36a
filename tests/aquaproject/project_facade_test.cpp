// The project facade: construction and copies, addressing of details, and
// the operations on the project's waters.
#include "design_catalogue.h"
#include "design_project.h"
#include "model_fake_logger.h"

#include <aquaproject/project.h>

#include <aquashared/unitconverter.h>

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using modeltest::RecordingLogger;
using projecttest::DesignCatalogue;
using projecttest::DesignProject;
using projecttest::FamilyRoot;
using projecttest::PlainProject;

// Units, settings and default groups for one test; nothing left behind.
class ProjectFacadeTest : public ::testing::Test {
protected:
    // Members are built in this order and destroyed in reverse: the units scope needs the
    // catalogue, and the logger reference needs the log it points to.
    std::shared_ptr<DesignCatalogue> m_catalogue = std::make_shared<DesignCatalogue>();
    modeltest::UnitSystemsScope m_units{m_catalogue};
    RecordingLogger m_log;
    LoggerRef m_logger{m_log};
};

// A root that answers every lookup with its own detail and records the tree
// position it was asked for.
class RecordingRoot : public ProjectData {
public:
    using ProjectData::ProjectData;
    // Holds the four indices in the order FindDetail takes them; -1 marks a level that the key
    // does not use. The defaulted comparison lets a test check all four at once.
    struct Position {
        long step, filter, compartment, component;
        bool operator==(const Position&) const = default;
    };
    mutable std::vector<Position> asked;
    // Returned by address, so a test can tell that the project passed on the root's answer and not
    // a detail found elsewhere.
    DetailData answer{"step", "x", "double", "n/a"};

    const DetailData* FindDetail(const wxString&, long s, long f, long c, long k) const override {
        asked.push_back({s, f, c, k});
        return &answer;
    }
    DetailData* FindDetail(const wxString&, long s, long f, long c, long k) override {
        asked.push_back({s, f, c, k});
        return &answer;
    }
};

// A project around a RecordingRoot, which it owns through the pointer given to the base class.
class RecordingProject : public Project {
public:
    explicit RecordingProject(const LoggerRef& logger)
        : Project(std::make_unique<RecordingRoot>(UserProfile(), logger), logger) {}
    // The cast holds because the constructor puts a RecordingRoot there and no test here replaces
    // it.
    RecordingRoot& Root() { return static_cast<RecordingRoot&>(*GetProjectData()); }
    void Create() override {}
    void Init() override {}
    void Calculate() override {}
};

TEST_F(ProjectFacadeTest, NewProjectStartsUnknownInIsoInTheFirstFolder) {
    PlainProject project(m_logger);
    EXPECT_EQ(project.GetModuleType(), "UNKNOWN");
    EXPECT_EQ(project.GetUnitSystem(), "iso");
    EXPECT_EQ(project.GetUnitSystemDisplay(), "");
    EXPECT_EQ(project.GetFolder(), 1);
    EXPECT_EQ(project.GetProjectId(), 0);
    EXPECT_FALSE(project.GetCopy());
    EXPECT_FALSE(project.GetChanged());
    EXPECT_EQ(project.GetModuleVersion(), 0);
    EXPECT_EQ(project.GetMessage(7), "");
    EXPECT_EQ(&project.GetLogger().Get(), &m_log);
    // The hooks a module leaves alone answer with empty records.
    EXPECT_EQ(project.GetMsgsFlags(), (std::vector<long>{0L, 0L}));
    EXPECT_EQ(project.GetFeedInputMode(), "");
    EXPECT_TRUE(project.GetGraphicConfigTypes().empty());
    // These calls carry no expectation of their own; they have to accept empty records and return
    // without throwing.
    const FeedComposition composition = project.LoadFeedCompositionFromDetails();
    project.SaveFeedCompositionToDetails(&composition);
    project.SaveFeedMediumToDetails(project.LoadFeedMediumFromDetails());
}

TEST_F(ProjectFacadeTest, LiquidAddressingAndTreePositions) {
    // The last argument is the number of liquids: 3 gives the ids 0 to 2, so liquid 5 below does
    // not exist.
    DesignProject project("RO", m_logger, 0, false, 3);
    // The same key now exists both in the project's own details and in its liquids, so the lookups
    // below show which place was searched.
    project.GetProjectData()->GetDetails()->AddDetail("liquid/na.meql",
                                                      DetailData("liquid", "na.meql", "double", "meq/l", "9", 0, "9"));
    project.Water(2, "liquid/na.meql").SetValue(2.0);

    // The second argument is the liquid's id: 2 leads to that liquid, -1 to the project's own
    // details.
    EXPECT_EQ(project.FindDetail("liquid/na.meql", 2L, -1, -1, -1, -1), &project.Water(2, "liquid/na.meql"));
    EXPECT_EQ(project.FindDetail("liquid/na.meql", -1L, -1, -1, -1, -1), &project.Detail("liquid/na.meql"));
    const Project& constant = project;
    EXPECT_EQ(constant.FindDetail("liquid/na.meql", 2L, -1, -1, -1, -1), &project.Water(2, "liquid/na.meql"));
    EXPECT_EQ(project.FindLiquidDetail("liquid/na.meql", 5), nullptr);
    EXPECT_EQ(project.GetLiquid(5), nullptr);
    EXPECT_EQ(project.GetLiquidDetails(5), nullptr);
    EXPECT_EQ(project.GetLiquidDetails(1), project.GetLiquid(1)->GetDetails());
}

// The part of the key before the slash decides which of the four indices reach the root; the
// others are sent as -1. With step 3, filter 7, compartment 8 and component 2, stepcomp keeps 3
// and 2, while compcomp keeps all four. As the numbers differ, exchanged indices would show.
TEST_F(ProjectFacadeTest, ParameterDetailsAreLookedUpWhereTheirPrefixPoints) {
    using P = RecordingRoot::Position;
    struct Case {
        const char* key;
        bool found;
        P position;
    };
    // The last three keys must be turned down before the root is asked: an unlisted prefix, a
    // capital letter in the prefix and a key without a slash.
    const Case cases[] = {
        {"project/status", true, {-1, -1, -1, -1}},
        {"liquid/na", true, {-1, -1, -1, -1}},
        {"step/wqsio2", true, {3, -1, -1, -1}},
        {"stepcomp/has.conditioning", true, {3, -1, -1, 2}},
        {"filter/height", true, {3, 7, -1, -1}},
        {"filtcomp/volume", true, {3, 7, -1, 2}},
        {"compartment/free", true, {3, 7, 8, -1}},
        {"compcomp/resin", true, {3, 7, 8, 2}},
        {"summary/gh", false, {}},
        {"Step/wqsio2", false, {}},
        {"steps", false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        RecordingProject project(m_logger);
        DetailData* d = project.GetParameterDetail(c.key, 3, 7, 8, 2);
        if (!c.found) {
            EXPECT_EQ(d, nullptr);
            EXPECT_TRUE(project.Root().asked.empty());
            continue;
        }
        EXPECT_EQ(d, &project.Root().answer);
        ASSERT_EQ(project.Root().asked.size(), 1u);
        EXPECT_EQ(project.Root().asked[0], c.position);
    }
}

TEST_F(ProjectFacadeTest, MeqlValuesOfLiquidDetails) {
    DesignProject project("RO", m_logger);
    DetailData& na = project.Water(0, "liquid/na.meql");
    // 250 meq/m3 divided by 1000 l/m3 gives 0.25 meq/l. The second read changes only the unit and
    // keeps 250, so the detail's unit alone decides the conversion.
    na.SetValue(250.0);
    na.SetUnit("meq/m3");
    EXPECT_DOUBLE_EQ(project.FindLiquidMeqlValue("liquid/na.meql", 0), 0.25);
    na.SetUnit("meq/l");
    EXPECT_DOUBLE_EQ(project.FindLiquidMeqlValue("liquid/na.meql", 0), 250.0);
    EXPECT_EQ(project.FindLiquidMeqlValue("liquid/na.meql", 9), 0.0);
}

// The ions x1, x2, y1 and y2 have no fixed identity; their name detail says which ion to convert
// as, in upper or lower case. An unknown name for x1 and a blank one for x2 fall back to na, a
// blank one for y2 to cl. An ion such as ca converts by its own key.
TEST_F(ProjectFacadeTest, FreeInputIonsConvertAsTheIonTheyName) {
    DesignProject project("RO", m_logger);
    const UnitConverter& uc = UnitConverter::Instance();
    struct Case {
        const char* ion;
        const char* name;
        const char* convertsAs;
    };
    const Case cases[] = {
        {"x1", "CA", "ca"}, {"x1", "Mg", "mg"}, {"x1", "unobtainium", "na"},
        {"x2", "", "na"},   {"y2", "", "cl"},   {"y1", "So4", "so4"},
        {"ca", "", "ca"},   {"Ca", "", "ca"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.ion) + " named " + c.name);
        const wxString base = wxString("liquid/") + c.ion;
        // Ions such as ca have no name detail, so the pointer may be null.
        if (DetailData* name = project.FindLiquidDetail(base + ".name", 1)) name->SetValue(wxString(c.name));
        // The expected values come from the same converter, so these checks concern the choice of
        // ion and not the formulas.
        EXPECT_DOUBLE_EQ(project.GetMeqlValue(c.ion, 120.0, "mg/l", base, 1), uc.ToMeql(120.0, c.convertsAs, "mg/l"));
        EXPECT_DOUBLE_EQ(project.GetMglValue(c.ion, 2.0, base, 1), uc.MeqlToMgl(2.0, c.convertsAs));
    }
}

// Normalizing turns the entered value in .orig with its .unit into .meql and .mgl. The start
// values 7 and 8 differ from what the conversion of 46 mg/l would give, so an unwanted write
// shows.
TEST_F(ProjectFacadeTest, NormalizingAnIon) {
    DesignProject project("RO", m_logger);
    const auto set = [&](const char* key, double v) { project.Water(1, key).SetValue(v); };
    set("liquid/x1.orig", 46.0);
    set("liquid/x1.meql", 7.0);
    set("liquid/x1.mgl", 8.0);
    project.Water(1, "liquid/x1.unit").SetValue(wxString("mg/l"));

    // Reset with a blank name: the entered value goes, the converted ones stay.
    project.Water(1, "liquid/x1.name").SetValue(wxString("   "));
    // True asks for a reset, which takes effect only for an ion that has a name detail and whose
    // name is blank; three spaces count as blank.
    project.NormalizeIon("x1", 1, true);
    EXPECT_EQ(project.Water(1, "liquid/x1.orig").GetDoubleValue(), 0.0);
    EXPECT_EQ(project.Water(1, "liquid/x1.meql").GetDoubleValue(), 7.0);
    EXPECT_EQ(project.Water(1, "liquid/x1.mgl").GetDoubleValue(), 8.0);

    // With a name, reset or not, the ion is converted as the named one.
    set("liquid/x1.orig", 46.0);
    project.Water(1, "liquid/x1.name").SetValue(wxString("Na"));
    project.NormalizeIon("x1", 1, true);
    // 46 mg/l divided by 22.99 mg/meq for Na is about 2.001 meq/l; the tolerance leaves room for a
    // slightly different weight in the converter.
    EXPECT_NEAR(project.Water(1, "liquid/x1.meql").GetDoubleValue(), 46.0 / 22.99, 1e-3);
    EXPECT_NEAR(project.Water(1, "liquid/x1.mgl").GetDoubleValue(), 46.0, 1e-9);

    // An ion without a name detail keeps what was entered, even when asked to reset.
    set("liquid/ca.orig", 4.0);
    project.NormalizeIon("ca", 1, true);
    EXPECT_EQ(project.Water(1, "liquid/ca.orig").GetDoubleValue(), 4.0);
    EXPECT_DOUBLE_EQ(project.Water(1, "liquid/ca.meql").GetDoubleValue(), 4.0);
}

// Each ion starts with 3.0 entered and -1.0 as its converted value. A normalized ion ends at 3.0,
// and one left alone keeps the -1.0, which no conversion of a positive amount could give.
TEST_F(ProjectFacadeTest, NormalizingAllIonsTouchesTheFourExtendedOnesOnlyWhenAsked) {
    for (const bool extended : {false, true}) {
        SCOPED_TRACE(extended ? "extended" : "plain");
        DesignProject project("RO", m_logger);
        for (const char* ion : {"na", "co3", "co2", "h.plus", "oh.minus"}) {
            project.Water(1, wxString("liquid/") + ion + ".orig").SetValue(3.0);
            project.Water(1, wxString("liquid/") + ion + ".meql").SetValue(-1.0);
        }
        project.NormalizeIons(1, extended);
        EXPECT_DOUBLE_EQ(project.Water(1, "liquid/na.meql").GetDoubleValue(), 3.0);
        for (const char* ion : {"co3", "co2", "h.plus", "oh.minus"}) {
            SCOPED_TRACE(ion);
            EXPECT_DOUBLE_EQ(project.Water(1, wxString("liquid/") + ion + ".meql").GetDoubleValue(),
                             extended ? 3.0 : -1.0);
        }
    }
}

TEST_F(ProjectFacadeTest, WatersAModuleDoesNotHaveThrowLogicErrors) {
    PlainProject project(m_logger);
    struct Case {
        const char* text;
        void (*call)(Project&);
    };
    const Case cases[] = {
        {"GetWasteWater() is not implemented for this module", [](Project& p) { p.GetWasteWater(); }},
        {"GetProductWater() is not implemented for this module", [](Project& p) { p.GetProductWater(); }},
        {"GetProductWaterFlow() is not implemented for this module", [](Project& p) { p.GetProductWaterFlow(); }},
        {"GetWasteWaterFlow() is not implemented for this module", [](Project& p) { p.GetWasteWaterFlow(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Written out rather than left to EXPECT_THROW, because the message is checked as well. An
        // exception of another type leaves the try block and fails the test.
        try {
            c.call(project);
            ADD_FAILURE() << "no exception";
        } catch (const std::logic_error& e) {
            EXPECT_STREQ(e.what(), c.text);
        }
    }
}

// Removing feed 1 copies feed 2 to 1 and feed 3 to 2, then sets the numbers of feed 3 to 0, giving
// 2, 3, 0; clearing first would lose the 3. Removing feed 3 needs no copying, only the clearing.
// With 0 no feed is shifted either, yet feed 3 is still cleared.
TEST_F(ProjectFacadeTest, RemovingAFeedShiftsTheLaterOnesDown) {
    struct Case {
        int removed;
        double feed1, feed2, feed3;
    };
    // Feeds hold 1, 2, 3 in "liquid/na.orig" before the shift.
    const Case cases[] = {{1, 2, 3, 0}, {2, 1, 3, 0}, {3, 1, 2, 0}, {0, 1, 2, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.removed);
        DesignProject project("RO", m_logger, 0, false, 4);
        for (long feed : {1L, 2L, 3L}) {
            project.Water(feed, "liquid/na.orig").SetValue(static_cast<double>(feed));
            project.Water(feed, "liquid/country").SetValue(wxString::Format("C%ld", feed));
        }
        project.ShiftLiquids(c.removed);
        EXPECT_EQ(project.Water(1, "liquid/na.orig").GetDoubleValue(), c.feed1);
        EXPECT_EQ(project.Water(2, "liquid/na.orig").GetDoubleValue(), c.feed2);
        EXPECT_EQ(project.Water(3, "liquid/na.orig").GetDoubleValue(), c.feed3);
        // Feed 3's texts stay when its numbers are cleared.
        EXPECT_EQ(project.Water(3, "liquid/country").GetStringValue(), "C3");
    }
    // With fewer feeds nothing is reached that is not there.
    DesignProject two("RO", m_logger, 0, false, 2);
    two.Water(1, "liquid/na.orig").SetValue(5.0);
    // Only the ids 0 and 1 exist: there is no feed 2 to copy from and no feed 3 to clear, so feed
    // 1 keeps its 5.0.
    two.ShiftLiquids(1);
    EXPECT_EQ(two.Water(1, "liquid/na.orig").GetDoubleValue(), 5.0);
}

// The module type decides what happens to the incoming water. UF stores permeate as
// WT_POTABLE_SDI_3 but keeps seawater as it is. RO and ROCC keep the type and switch on
// recalculation and automatic balance; IX keeps the type and switches on neither.
TEST_F(ProjectFacadeTest, InputWaterAnalysisByModuleType) {
    struct Case {
        const char* type;
        const char* waterType;
        const char* storedType;
        bool recalculate;
    };
    const Case cases[] = {
        {"UF", "WT_PERMEATE", "WT_POTABLE_SDI_3", false}, {"UF", "WT_SEA", "WT_SEA", false},
        {"RO", "WT_PERMEATE", "WT_PERMEATE", true},       {"ROCC", "WT_SEA", "WT_SEA", true},
        {"IX", "WT_PERMEATE", "WT_PERMEATE", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        DesignProject project(c.type, m_logger);
        // The analysis lacks most details; feed 1 keeps its own for those.
        LiquidData water(m_logger);
        water.GetDetails()->AddDetail("liquid/water.type",
                                      DetailData("liquid", "water.type", "string", "n/a", c.waterType, 0, ""));
        water.GetDetails()->AddDetail("liquid/na.orig", DetailData("liquid", "na.orig", "double", "n/a", "2", 0, "0"));
        // Feed 1 has no such detail, and the analysis must not add one: it can only fill details
        // that already exist there.
        water.GetDetails()->AddDetail("liquid/other", DetailData("liquid", "other", "double", "n/a", "1", 0, "0"));
        project.Water(1, "liquid/country").SetValue(wxString("DE"));

        project.SetInputWaterAnalysis(water);
        EXPECT_EQ(project.Water(1, "liquid/water.type").GetStringValue(), c.storedType);
        EXPECT_DOUBLE_EQ(project.Water(1, "liquid/na.meql").GetDoubleValue(), 2.0);
        EXPECT_EQ(project.Water(1, "liquid/country").GetStringValue(), "DE");
        EXPECT_EQ(project.GetLiquid(1)->GetDetails()->GetDetail("liquid/other"), nullptr);
        EXPECT_EQ(project.GetStatus(), 1);
        EXPECT_TRUE(project.GetChanged());
        EXPECT_EQ(project.Detail("arrangement/recalculate").GetBoolValue(), c.recalculate);
        EXPECT_EQ(project.Water(1, "liquid/balance.auto").GetBoolValue(), c.recalculate);
    }
    // Without feed 1 nothing happens.
    DesignProject blendOnly("RO", m_logger, 0, false, 1);
    // A liquid count of 1 leaves only the blend, so the status stays 0 and the project counts as
    // unchanged.
    blendOnly.SetInputWaterAnalysis(LiquidData(m_logger));
    EXPECT_EQ(blendOnly.GetStatus(), 0);
    EXPECT_FALSE(blendOnly.GetChanged());
}

TEST_F(ProjectFacadeTest, TitleFromNumberAndTitle) {
    struct Case {
        const char* number;
        const char* title;
        const char* expected;
    };
    // Number and title are each cut to 15 characters plus three dots. The 16-character number
    // loses its F, while 0123456789ABCDE has exactly 15 and stays whole. The separator appears as
    // soon as one part is filled, and only two blank parts give an empty title.
    const Case cases[] = {
        {"", "", ""},
        {"", "Plant", " - Plant"},
        {"P-1", "", "P-1 - "},
        {"0123456789ABCDEF", "Plant", "0123456789ABCDE... - Plant"},
        {"0123456789ABCDE", "A title of 21 letters", "0123456789ABCDE - A title of 21 l..."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        DesignProject project("RO", m_logger);
        project.Detail("project/prj.no").SetValue(wxString(c.number));
        project.Detail("project/prj.title").SetValue(wxString(c.title));
        EXPECT_EQ(project.GetTitle(), c.expected);
    }
}

TEST_F(ProjectFacadeTest, StartStateOfALiquid) {
    DesignProject project("RO", m_logger);
    project.ChangeUnitSystemDisplay("us");
    LiquidData* water = project.GetLiquid(1);
    for (const char* key : {"liquid/na.orig", "liquid/co2.meql", "liquid/na.plus.mgl", "liquid/sum.a.meql"})
        water->FindDetail(key)->SetValue(3.0);
    water->FindDetail("liquid/x1.orig")->SetValue(3.0);

    project.InitializeLiquid(water, "mg/l");
    // The start temperature is 15 °C. The entered field follows the display system, here us, so 15
    // * 9 / 5 + 32 gives 59 °F, while liquid/temp stays in °C.
    EXPECT_NEAR(water->FindDetail("liquid/temp.orig")->GetDoubleValue(), 59.0, 1e-9);
    EXPECT_EQ(water->FindDetail("liquid/temp.unit")->GetStdStringValue(), modeltest::kDegF);
    EXPECT_EQ(water->FindDetail("liquid/temp")->GetDoubleValue(), 15.0);
    EXPECT_EQ(water->FindDetail("liquid/ph")->GetDoubleValue(), 7.5);
    EXPECT_EQ(water->FindDetail("liquid/na.unit")->GetStringValue(), "mg/l");
    EXPECT_EQ(water->FindDetail("liquid/oh.minus.unit")->GetStringValue(), "mg/l");
    for (const char* key : {"liquid/na.orig", "liquid/co2.meql", "liquid/na.plus.mgl", "liquid/sum.a.meql"})
        EXPECT_EQ(water->FindDetail(key)->GetDoubleValue(), 0.0) << key;
    // The free ions are not part of the start state.
    EXPECT_EQ(water->FindDetail("liquid/x1.orig")->GetDoubleValue(), 3.0);
    EXPECT_EQ(water->FindDetail("liquid/x1.unit")->GetStringValue(), "meq/l");

    // Only the ions: meq/l, temperature and pH stay.
    water->FindDetail("liquid/na.orig")->SetValue(3.0);
    // Without a unit argument the ions go back to meq/l; al is an exception and has mg/l.
    project.InitializeLiquidIons(water);
    EXPECT_EQ(water->FindDetail("liquid/na.unit")->GetStringValue(), "meq/l");
    EXPECT_EQ(water->FindDetail("liquid/na.orig")->GetDoubleValue(), 0.0);
    EXPECT_EQ(water->FindDetail("liquid/al.unit")->GetStringValue(), "mg/l");
    EXPECT_EQ(water->FindDetail("liquid/ph")->GetDoubleValue(), 7.5);
    project.InitializeLiquid(nullptr, "mg/l");
}

// InitializeLiquid has to obtain the start temperature, the pH and the display unit before its
// first write. Writing earlier would leave a half-initialized liquid when one of them is missing.
TEST_F(ProjectFacadeTest, StartStateFailsBeforeItChangesAnything) {
    struct Case {
        const char* name;
        const char* missingSetting;
        const char* display;
    };
    const Case cases[] = {
        {"no start temperature", "temp.init", "iso"}, {"no pH", "ph.range", "iso"}, {"no display system", "", ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DesignProject project("RO", m_logger);
        m_catalogue->settings.erase(c.missingSetting);
        project.ChangeUnitSystemDisplay(c.display);
        LiquidData* water = project.GetLiquid(1);
        water->FindDetail("liquid/na.orig")->SetValue(3.0);
        water->FindDetail("liquid/na.unit")->SetValue(wxString("ppm"));
        // A missing setting shows up as a DetailTypeError, a missing display system as
        // std::out_of_range.
        if (*c.missingSetting != '\0')
            EXPECT_THROW(project.InitializeLiquid(water, "mg/l"), DetailTypeError);
        else
            EXPECT_THROW(project.InitializeLiquid(water, "mg/l"), std::out_of_range);
        EXPECT_EQ(water->FindDetail("liquid/na.orig")->GetDoubleValue(), 3.0);
        EXPECT_EQ(water->FindDetail("liquid/na.unit")->GetStringValue(), "ppm");
        // The catalogue is shared by the cases of this test, so the erased setting must return
        // before the next one.
        m_catalogue->settings = DesignCatalogue().settings;
    }
}

TEST_F(ProjectFacadeTest, FeedAndBlendCopies) {
    DesignProject project("RO", m_logger, 0, false, 3);
    project.Water(1, "liquid/na.orig").SetValue(4.0);
    project.CopyFeed1ToBlend();
    EXPECT_EQ(project.Water(0, "liquid/na.orig").GetDoubleValue(), 4.0);

    project.SetInputWaterFlow(12.5);
    EXPECT_EQ(project.Water(1, "liquid/flow.rate").GetDoubleValue(), 12.5);

    // The blend, liquid 0, is the source of these values. Six of the seven keys are carried over
    // to the liquid passed in; toc is the control that must stay at 0.
    for (const char* key : {"liquid/turbidity", "liquid/sdi", "liquid/tss", "liquid/fe.total", "liquid/cl.free",
                            "liquid/h2s", "liquid/toc"})
        project.Water(0, key).SetValue(1.5);
    project.SetAdditionalWaterInformations(project.GetLiquid(2));
    for (const char* key :
         {"liquid/turbidity", "liquid/sdi", "liquid/tss", "liquid/fe.total", "liquid/cl.free", "liquid/h2s"})
        EXPECT_EQ(project.Water(2, key).GetDoubleValue(), 1.5) << key;
    EXPECT_EQ(project.Water(2, "liquid/toc").GetDoubleValue(), 0.0);
    project.SetAdditionalWaterInformations(nullptr);
}

TEST_F(ProjectFacadeTest, TypedReadsOfDetails) {
    DesignProject project("RO", m_logger);
    // A null detail reads as the type's empty value: zero, an invalid date, an empty string or
    // false. Callers can thus pass on a failed lookup without a check.
    EXPECT_EQ(project.GetValueFromDetail<long>(nullptr), 0);
    EXPECT_EQ(project.GetValueFromDetail<double>(nullptr), 0.0);
    EXPECT_FALSE(project.GetValueFromDetail<wxDateTime>(nullptr).IsValid());
    EXPECT_EQ(project.GetValueFromDetail<wxString>(nullptr), "");
    EXPECT_FALSE(project.GetValueFromDetail<bool>(nullptr));
    EXPECT_EQ(project.GetValueFromDetail<wxString>(&project.Detail("project/prj.title")), "Untitled");
    // A string detail read as a double throws instead of giving 0, so a wrong type is not confused
    // with a missing detail.
    EXPECT_THROW(project.GetValueFromDetail<double>(&project.Detail("project/prj.title")), DetailTypeError);

    project.Log("hello");
    ASSERT_FALSE(m_log.calls.empty());
    EXPECT_EQ(m_log.calls.back().message, "hello");
    EXPECT_EQ(m_log.calls.back().location.className, "");
    EXPECT_EQ(m_log.calls.back().location.line, 0);
}

// ---- Copies, moves and swaps -----------------------------------------------------------

TEST_F(ProjectFacadeTest, CopyKeepsTheWholeTreeOfItsTypeAndIsANewProject) {
    DesignProject source("RO", m_logger);
    source.Root()->compounds = {"NaCl", "CaSO4"};
    // The id is kept twice, in the root and in the project, and the copy has to clear both.
    source.Root()->SetProjectId(12);
    source.SetProjectId(12);
    source.SetFolder(4);
    source.SetChanged(true);
    source.SetModuleVersion(3);
    source.ChangeUnitSystemDisplay("us");
    source.Water(1, "liquid/na.orig").SetValue(2.0);

    DesignProject copy(source);
    EXPECT_EQ(copy.GetProjectId(), 0);
    EXPECT_TRUE(copy.GetCopy());
    EXPECT_EQ(copy.GetProjectData()->GetProjectId(), 0);
    // Asserted because the next line reads through the pointer; a null here would crash the run
    // rather than fail the test.
    ASSERT_NE(copy.Root(), nullptr);
    EXPECT_EQ(copy.Root()->compounds, source.Root()->compounds);
    EXPECT_EQ(copy.GetFolder(), 4);
    EXPECT_TRUE(copy.GetChanged());
    EXPECT_EQ(copy.GetModuleVersion(), 3);
    EXPECT_EQ(copy.GetModuleType(), "RO");
    EXPECT_EQ(copy.GetUnitSystemDisplay(), "us");

    // A tree of its own.
    copy.Water(1, "liquid/na.orig").SetValue(5.0);
    copy.Root()->compounds.push_back("KCl");
    EXPECT_EQ(source.Water(1, "liquid/na.orig").GetDoubleValue(), 2.0);
    EXPECT_EQ(source.Root()->compounds.size(), 2u);
    EXPECT_EQ(source.GetProjectId(), 12);
    EXPECT_FALSE(source.GetCopy());
}

TEST_F(ProjectFacadeTest, MoveTakesTheTreeAndSwapExchangesWholeTrees) {
    DesignProject a("RO", m_logger);
    a.Root()->compounds = {"NaCl"};
    a.SetProjectId(3);
    // Remembered before the move: finding the same address afterwards proves that the tree changed
    // owner and was not copied.
    ProjectData* tree = a.GetProjectData();
    DesignProject moved(std::move(a));
    EXPECT_EQ(moved.GetProjectData(), tree);
    // The moved-from project has no root any more, so nothing that reaches into its tree may be
    // called on it.
    EXPECT_EQ(a.GetProjectData(), nullptr);
    EXPECT_EQ(a.GetModuleType(), "");
    EXPECT_EQ(moved.GetModuleType(), "RO");
    EXPECT_EQ(moved.GetProjectId(), 3);

    RecordingLogger otherLog;
    DesignProject b("UF", LoggerRef(otherLog));
    b.Root()->compounds = {"KCl", "MgSO4"};
    b.SetCopy(true);
    b.SetFolder(9);
    // Root, module type, copy flag, folder and project id trade places: id 3 started in a, went to
    // moved and now ends in b.
    swap(moved, b);
    EXPECT_EQ(moved.Root()->compounds, (std::vector<wxString>{"KCl", "MgSO4"}));
    EXPECT_EQ(b.Root()->compounds, (std::vector<wxString>{"NaCl"}));
    EXPECT_EQ(moved.GetModuleType(), "UF");
    EXPECT_TRUE(moved.GetCopy());
    EXPECT_EQ(moved.GetFolder(), 9);
    EXPECT_EQ(b.GetProjectId(), 3);
    // The projects' own loggers stay.
    EXPECT_EQ(&moved.GetLogger().Get(), &m_log);
    EXPECT_EQ(&b.GetLogger().Get(), &otherLog);
}

} // namespace
