/*
 * Checks how the user's unit settings become a configuration and then a units_user.xml file. The
 * tests that need settings build a fake catalogue, install it globally through a scope object, and
 * then call GetConfiguration for the values in memory or Generate for the file. Generate takes an
 * input and an output directory and reports its outcome through the returned path, which is empty
 * when nothing was written. The catalogue is shared state, so it has to be installed before either
 * call.
 */
#include "model_fake_units.h"
#include "project_fixture.h"

#include <aquaproject/user_units_xml.h>

#include <gtest/gtest.h>
#include <testsupport/address_space.h>
#include <testsupport/child_process.h>

#include <sys/resource.h>

#include <clocale>
#include <filesystem>
#include <fstream>

namespace {

using modeltest::FakeUnitCatalogue;
using modeltest::kDegC;
using modeltest::kDegF;
using testsupport::TempDir;

// Only the base system varies between callers. The three chosen units stay fixed, so a difference
// in output between two catalogues comes from the base system alone.
std::shared_ptr<FakeUnitCatalogue> UserCatalogue(const std::string& baseSystem) {
    auto catalogue = std::make_shared<FakeUnitCatalogue>();
    catalogue->userParams = {{"/Settings/UserBaseSystem", baseSystem},
                             {"/Settings/UserTemperatureUnit", kDegF},
                             {"/Settings/UserFlowUnit", "l/s"},
                             {"/Settings/UserPressureUnit", "bar"}};
    return catalogue;
}

// Ties the global catalogue to a block, so it is also removed when an ASSERT leaves the test
// early. The destructor sets null and does not bring back an earlier catalogue, so scopes must not
// be nested.
class CatalogueScope {
public:
    explicit CatalogueScope(std::shared_ptr<const ModelCatalogue> c) { SetModelCatalogue(std::move(c)); }
    ~CatalogueScope() { SetModelCatalogue(nullptr); }
};

TEST(ProjectUserUnitsTest, ConfigurationHoldsTheChosenUnitsWithExactFactors) {
    CatalogueScope scope(UserCatalogue("us"));
    const UserUnitsXML::UserUnitsConfiguration config = UserUnitsXML::GetConfiguration();
    EXPECT_EQ(config.baseSystem, "us");
    // The base system is a field of its own and adds no entry: four settings give three units,
    // keyed by the unit being replaced, not by the setting's path.
    ASSERT_EQ(config.units.size(), 3u);
    const auto& temperature = config.units.at(kDegC);
    EXPECT_EQ(temperature.unit, kDegF);
    EXPECT_EQ(temperature.label, "degF");
    // Factors are text and lead from the chosen unit to the key unit. One degF step is 5/9 degC,
    // written with 16 digits; 1 l/s is 3600 l/h, hence 3.6 m3/h.
    EXPECT_EQ(temperature.factor, "0.5555555555555556");
    EXPECT_EQ(config.units.at("m3/h").factor, "3.6");
    // Of two rows for the same pair the last counts.
    EXPECT_EQ(config.units.at("kPa").label, "bar");
    EXPECT_EQ(config.units.at("kPa").factor, "100");
}

TEST(ProjectUserUnitsTest, DefaultsAndUnknownChoicesGiveEmptyEntries) {
    auto catalogue = std::make_shared<FakeUnitCatalogue>();
    // Only pressure is set, so the base system falls back to "iso" and temperature to its own key
    // unit. The unknown "atm" is kept as the unit, and only its label and factor stay empty.
    catalogue->userParams = {{"/Settings/UserPressureUnit", "atm"}};
    CatalogueScope scope(catalogue);
    const auto config = UserUnitsXML::GetConfiguration();
    EXPECT_EQ(config.baseSystem, "iso");
    EXPECT_EQ(config.units.at(kDegC).unit, kDegC);
    EXPECT_EQ(config.units.at("kPa").unit, "atm");
    EXPECT_TRUE(config.units.at("kPa").label.empty());
    EXPECT_TRUE(config.units.at("kPa").factor.empty());
}

TEST(ProjectUserUnitsTest, GenerateWritesTheGoldenFile) {
    CatalogueScope scope(UserCatalogue("us"));
    TempDir out;
    const wxString input = wxString::FromUTF8(testsupport::Fixture("project").string());
    const wxString path = UserUnitsXML::Generate(input, wxString::FromUTF8(out.Path().string()));
    EXPECT_EQ(path.utf8_string(), (out.Path() / "units_user.xml").string());
    // Compares raw bytes, so a change in whitespace, order or line ends also fails and needs a new
    // golden file.
    EXPECT_EQ(testsupport::ReadFileBytes(out.File("units_user.xml")),
              testsupport::ReadFileBytes(testsupport::Fixture("project/units_user_us.xml")));
    // A directory given with its separator names the same file.
    const wxString again = UserUnitsXML::Generate(input, wxString::FromUTF8(out.Path().string() + "/"));
    EXPECT_EQ(again, path);
}

TEST(ProjectUserUnitsTest, BaseSystemDecidesTheOtherUnits) {
    // The base system is matched by exact case: "US" gives the same result as "iso", and only "us"
    // switches metres to feet.
    const struct {
        const char* base;
        const char* mLabel;
        const char* mFactor;
        const char* mgLabel;
    } cases[] = {
        {"iso", "<label>m</label>", "<factor>1</factor>", "<label>mg/l</label>"},
        {"US", "<label>m</label>", "<factor>1</factor>", "<label>mg/l</label>"},
        {"us", "<label>ft</label>", "<factor>3.280840</factor>", "<label></label>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.base);
        CatalogueScope scope(UserCatalogue(c.base));
        TempDir out;
        ASSERT_FALSE(UserUnitsXML::Generate(wxString::FromUTF8(testsupport::Fixture("project").string()),
                                            wxString::FromUTF8(out.Path().string()))
                         .empty());
        const std::string text = testsupport::ReadFileBytes(out.File("units_user.xml"));
        // Cutting the text at the unit's tag makes the searches below start there. Comparing
        // positions, instead of just finding the text, keeps a later unit's label or factor from
        // satisfying the check.
        const std::string m = text.substr(text.find("<unit id=\"m\">"));
        EXPECT_EQ(m.find(c.mLabel), m.find("<label"));
        EXPECT_EQ(m.find(c.mFactor), m.find("<factor"));
        const std::string mg = text.substr(text.find("<unit id=\"mg/l\">"));
        EXPECT_EQ(mg.find(c.mgLabel), mg.find("<label"));
        // The chosen units never follow the base system.
        EXPECT_NE(text.find("<label>degF</label>"), std::string::npos);
        EXPECT_EQ(text.find("ignored"), std::string::npos);
    }
}

// Covers both ends: an input directory without unit files, and an output directory that does not
// exist. Each gives an empty path, not an exception.
TEST(ProjectUserUnitsTest, NothingWrittenIsReported) {
    CatalogueScope scope(UserCatalogue("iso"));
    TempDir empty, out;
    EXPECT_TRUE(
        UserUnitsXML::Generate(wxString::FromUTF8(empty.Path().string()), wxString::FromUTF8(out.Path().string()))
            .empty());
    EXPECT_FALSE(std::filesystem::exists(out.File("units_user.xml")));
    EXPECT_TRUE(UserUnitsXML::Generate(wxString::FromUTF8(testsupport::Fixture("project").string()),
                                       wxString::FromUTF8((out.Path() / "missing").string()))
                    .empty());
}

TEST(ProjectUserUnitsTest, FactorsUseThePointWhateverTheLocale) {
    // A null argument only queries the locale. The result is copied because a later setlocale call
    // may overwrite the returned buffer.
    const std::string before = std::setlocale(LC_ALL, nullptr);
    if (std::setlocale(LC_ALL, "de_DE.UTF-8") == nullptr) GTEST_SKIP() << "de_DE.UTF-8 is not installed";
    CatalogueScope scope(UserCatalogue("us"));
    const auto config = UserUnitsXML::GetConfiguration();
    // Restored before the checks, so the German locale, which would write 3,6, covers only the
    // call under test.
    std::setlocale(LC_ALL, before.c_str());
    EXPECT_EQ(config.units.at(kDegC).factor, "0.5555555555555556");
    EXPECT_EQ(config.units.at("m3/h").factor, "3.6");
}

TEST(ProjectUserUnitsTest, AUnitFileOfAFloodOfNamesWritesNothing) {
    // Unit files use a few names. The parser keeps every new name it meets,
    // at a microsecond or more each: 8 MB of them took seconds. Such a file
    // is refused while it is read, in a child limited in processor time and
    // memory, by either reader.
    // Each is refused in less than a second, the file read first.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    constexpr rlim_t kSeconds = 30;
#else
    constexpr rlim_t kSeconds = 5;
#endif
    const auto flood = [](bool comment, bool asElements) {
        std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<units>\n";
        if (comment) text += "<!-- read by the full parser -->\n";
        // The counter makes every name new: n0, n1, n2 and so on. The size is tested before each
        // append, so the text ends at most one line past 8 MiB, plus the closing tag.
        for (int name = 0; text.size() < 8 * 1024 * 1024; ++name)
            text += asElements ? "<unit id=\"m\"><n" + std::to_string(name) + "/></unit>\n"
                               : "<unit id=\"m\" n" + std::to_string(name) + "=\"\"/>\n";
        return text + "</units>\n";
    };
    const struct {
        const char* name;
        bool comment;
        bool asElements;
    } cases[] = {
        {"new element names after a comment", true, true},
        {"new element names", false, true},
        {"new attribute names after a comment", true, false},
        {"new attribute names", false, false},
    };
    CatalogueScope scope(UserCatalogue("us"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir in, out;
        // The temporary stream is destroyed at the end of this statement, which flushes and closes
        // the file before the child reads it.
        std::ofstream(in.File("units.xml"), std::ios::binary) << flood(c.comment, c.asElements);
        // The child's status: 1 a file was written, 2 no limit could be set.
        const int status = testsupport::InChild([&] {
            // The limits are set inside the child so that they do not bind the test process. Where
            // address space cannot be limited, the processor time limit works alone.
            if (!testsupport::LimitResource(RLIMIT_CPU, kSeconds) ||
                (testsupport::kCanLimitAddressSpace && !testsupport::LimitAddressSpace(256 * 1024)))
                return 2;
            const wxString path =
                UserUnitsXML::Generate(wxString::FromUTF8(in.Path().string()), wxString::FromUTF8(out.Path().string()));
            // Success needs both an empty path and no file, so a partly written file counts as a
            // failure too.
            return path.empty() && !std::filesystem::exists(out.File("units_user.xml")) ? 0 : 1;
        });
        EXPECT_EQ(status, 0) << testsupport::ChildStatusText(status);
    }
}

TEST(ProjectUserUnitsTest, WithoutCatalogueTheErrorPasses) {
    // Clears the catalogue explicitly, so the result does not depend on which tests ran before.
    SetModelCatalogue(nullptr);
    EXPECT_THROW(UserUnitsXML::GetConfiguration(), std::logic_error);
}

} // namespace
