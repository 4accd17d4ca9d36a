/*
 * Tests conversion and labelling of units across the "iso", "us" and "user" systems, fed by fake
 * catalogues. UnitSystemsScope sets up the catalogue for a test; tests of initialization itself
 * pass false and call Init on their own. Conversions depend on a registered system and throw for
 * an unknown one, while label lookups answer with an empty string. The user system starts from a
 * base system and user parameters, and can later be rebased or changed unit by unit without
 * touching the other two.
 */
#include "model_fake_units.h"

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>

using namespace modeltest;

namespace {

TEST(UnitSystemManagerTest, BeforeInitNothingIsRegistered) {
    UnitSystemsScope scope(std::make_shared<FakeUnitCatalogue>(), false);
    // Even an empty unit, which needs no conversion, throws here: the system has to exist first.
    EXPECT_THROW(UnitSystemManager::FromISO(std::string(), "iso", 1.0), std::out_of_range);
    EXPECT_EQ(UnitSystemManager::GetUnit(std::string("kPa"), "iso", false), "");
    SetModelCatalogue(std::make_shared<DisconnectedCatalogue>());
    EXPECT_THROW(UnitSystemManager::Init(), std::logic_error);
}

TEST(UnitSystemManagerTest, ConvertsBetweenIsoAndSystems) {
    UnitSystemsScope scope;
    struct Case {
        const char* name;
        std::string unit;
        const char* system;
        double iso;
        double shown;
    };
    // Temperatures need an offset as well as a factor: 100 * 1.8 + 32 = 212, and 0 gives 32. Empty
    // and unknown units pass through unchanged, so 7.5 stays 7.5 instead of raising an error.
    const Case cases[] = {
        {"100 C in us", kDegC, "us", 100.0, 212.0},
        {"0 C in us", kDegC, "us", 0.0, 32.0},
        {"iso identity", kDegC, "iso", 25.0, 25.0},
        {"user default keeps C", kDegC, "user", 25.0, 25.0},
        {"pressure in us", "kPa", "us", 6.894757, 1.0},
        {"empty unit unchanged", "", "us", 7.5, 7.5},
        {"unknown unit unchanged", "furlong", "us", 7.5, 7.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(UnitSystemManager::FromISO(c.unit, c.system, c.iso), c.shown, 1e-9);
        // The same row is run backwards, so each case also proves that ToISO inverts FromISO.
        EXPECT_NEAR(UnitSystemManager::ToISO(c.unit, c.system, c.shown), c.iso, 1e-9);
    }
    EXPECT_NEAR(UnitSystemManager::ToISO(std::u8string(u8"°C"), "us", 212.0), 100.0, 1e-12);
    EXPECT_THROW(UnitSystemManager::FromISO(kDegC, "metric", 1.0), std::out_of_range);
    // System names are matched by exact case, and the check applies even when the unit is empty.
    EXPECT_THROW(UnitSystemManager::ToISO(std::string(), "ISO", 1.0), std::out_of_range);
}

TEST(UnitSystemManagerTest, Labels) {
    UnitSystemsScope scope;
    struct Case {
        const char* name;
        std::string unit;
        const char* system;
        bool brackets;
        std::string label;
    };
    // Brackets are put only around a label that exists; an empty one must not turn into "[]". An
    // unknown system or unit gives an empty label without throwing, unlike the conversions.
    const Case cases[] = {
        {"utf-8 label", "m3/h", "iso", false, kCubicLabel},
        {"with brackets", "m3/h", "us", true, "[gpm]"},
        {"utf-8 key", kDegC, "us", false, kDegF},
        {"empty label stays empty with brackets", "mg/l", "iso", true, ""},
        {"empty unit", "", "nowhere", true, ""},
        {"unknown system", "kPa", "nowhere", false, ""},
        {"unknown unit", "furlong", "iso", false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(UnitSystemManager::GetUnit(c.unit, c.system, c.brackets), c.label);
    }
    EXPECT_EQ(UnitSystemManager::GetUnit(std::u8string(u8"°C"), "us", true), "[" + kDegF + "]");
}

TEST(UnitSystemManagerTest, UserSystemFromUserParameters) {
    auto catalogue = std::make_shared<FakeUnitCatalogue>();
    // The parameters name a base system and replace single units in it: Fahrenheit for
    // temperature, l/s for flow.
    catalogue->userParams = {{"/Settings/UserBaseSystem", "iso"},
                             {"/Settings/UserTemperatureUnit", kDegF},
                             {"/Settings/UserFlowUnit", "l/s"},
                             {"/Settings/UserPressureUnit", "unknown"}};
    UnitSystemsScope scope(catalogue);
    EXPECT_NEAR(UnitSystemManager::FromISO(kDegC, "user", 100.0), 212.0, 1e-9);
    EXPECT_EQ(UnitSystemManager::GetUnit(kDegC, "user", false), kDegF);
    // 36 m3/h divided by 3.6 is 10 l/s.
    EXPECT_NEAR(UnitSystemManager::FromISO("m3/h", "user", 36.0), 10.0, 1e-12);
    EXPECT_EQ(UnitSystemManager::GetUnit("m3/h", "user", false), "l/s");
    // No row for the chosen pressure unit: the base system's unit stays.
    EXPECT_EQ(UnitSystemManager::GetUnit("kPa", "user", false), "kPa");

    // A second Init rebuilds nothing and reads no parameter.
    const int reads = catalogue->parameterReads;
    const int queries = catalogue->unitQueries;
    UnitSystemManager::Init();
    EXPECT_EQ(catalogue->parameterReads, reads);
    EXPECT_EQ(catalogue->unitQueries, queries);
}

// Fails the next query of "user" rows, then answers normally.
class FlakyUserRows : public FakeUnitCatalogue {
public:
    // Mutable because the const query has to switch it off after the first failure.
    mutable bool failNext = true;
    std::vector<UnitRow> GetUnits(const std::string& utsid, const std::string& unitid,
                                  const std::string& unit) const override {
        // Queries for the other systems succeed, so the failure strikes when part of the data is
        // already loaded.
        if (utsid == "user" && failNext) {
            failNext = false;
            throw std::runtime_error("query failed");
        }
        return FakeUnitCatalogue::GetUnits(utsid, unitid, unit);
    }
};

TEST(UnitSystemManagerTest, FailedInitCanBeRepeated) {
    auto catalogue = std::make_shared<FlakyUserRows>();
    catalogue->userParams = {{"/Settings/UserTemperatureUnit", kDegF}};
    UnitSystemsScope scope(catalogue, false);
    EXPECT_THROW(UnitSystemManager::Init(), std::runtime_error);
    // What was loaded before the exception stays usable, whereas "user" is not registered at all.
    EXPECT_EQ(UnitSystemManager::GetUnit(kDegC, "us", false), kDegF); // kept
    EXPECT_THROW(UnitSystemManager::FromISO(kDegC, "user", 1.0), std::out_of_range);
    // The failed attempt must not count as done, or this call would skip the work and the user
    // system would remain missing.
    UnitSystemManager::Init();
    EXPECT_NEAR(UnitSystemManager::FromISO(kDegC, "user", 100.0), 212.0, 1e-9);
}

TEST(UnitSystemManagerTest, RebasingTheUserSystem) {
    auto catalogue = std::make_shared<FakeUnitCatalogue>();
    catalogue->userParams = {{"/Settings/UserFlowUnit", "l/s"}};
    UnitSystemsScope scope(catalogue);
    ASSERT_EQ(UnitSystemManager::GetUnit("m3/h", "user", false), "l/s");

    // Rebasing replaces all units of the user system, including the earlier choice of l/s, which
    // becomes gpm.
    UnitSystemManager::InitializeUserBaseSystem("us");
    EXPECT_EQ(UnitSystemManager::GetUnit("m3/h", "user", false), "gpm");
    EXPECT_EQ(UnitSystemManager::GetUnit("kPa", "user", false), "psi");
    EXPECT_NEAR(UnitSystemManager::FromISO(kDegC, "user", 100.0), 212.0, 1e-9);

    // Changes the flow unit alone, on top of the new base.
    UnitSystemManager::UpdateUserUnitInfo("m3/h", "l/s");
    EXPECT_EQ(UnitSystemManager::GetUnit("m3/h", "user", false), "l/s");
    // The catalogue's own systems never change.
    EXPECT_EQ(UnitSystemManager::GetUnit("m3/h", "us", false), "gpm");
    EXPECT_EQ(UnitSystemManager::GetUnit("m3/h", "iso", false), kCubicLabel);
}

TEST(UnitSystemManagerTest, UserUnitInfoTakesTheLastRow) {
    UnitSystemsScope scope;
    std::string factor = "untouched";
    std::string label = "untouched";
    UnitSystemManager::GetUserUnitInfo("kPa", "bar", factor, label);
    // The factor arrives as text with six decimals, not as a number.
    EXPECT_EQ(factor, "100.000000");
    EXPECT_EQ(label, "bar");
    factor = label = "untouched";
    // Without a matching row neither output is written, so a caller has to give both a sensible
    // value beforehand.
    UnitSystemManager::GetUserUnitInfo("kPa", "atm", factor, label);
    EXPECT_EQ(factor, "untouched");
    EXPECT_EQ(label, "untouched");
}

TEST(UnitSystemManagerTest, RoundTripsUpToRounding) {
    UnitSystemsScope scope;
    // Besides zero and very small or large values, -40 is included, where Celsius and Fahrenheit
    // coincide: -40 * 1.8 + 32 = -40.
    for (const char* system : {"iso", "us", "user"})
        for (const std::string& unit : {kDegC, std::string("kPa"), std::string("m3/h"), std::string("m")})
            for (const double x : {-40.0, 0.0, 1e-9, 3.75, 1e6}) {
                SCOPED_TRACE(std::string(system) + " " + unit);
                const double back = UnitSystemManager::ToISO(unit, system, UnitSystemManager::FromISO(unit, system, x));
                // The tolerance grows with the value: 1e6 may be off by 1e-3, while values up to 1
                // in size get a fixed 1e-9, since a purely relative bound would be zero at 0.0.
                EXPECT_NEAR(back, x, 1e-9 * std::max(1.0, std::fabs(x)));
            }
}

} // namespace
