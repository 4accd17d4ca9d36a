#include "model_fake_units.h"
#include "project_fixture.h"

#include <aquaproject/user_units_xml.h>

#include <gtest/gtest.h>

#include <clocale>
#include <filesystem>

namespace {

using modeltest::FakeUnitCatalogue;
using modeltest::kDegC;
using modeltest::kDegF;
using testsupport::TempDir;

std::shared_ptr<FakeUnitCatalogue> UserCatalogue(const std::string& baseSystem) {
    auto catalogue = std::make_shared<FakeUnitCatalogue>();
    catalogue->userParams = {{"/Settings/UserBaseSystem", baseSystem},
                             {"/Settings/UserTemperatureUnit", kDegF},
                             {"/Settings/UserFlowUnit", "l/s"},
                             {"/Settings/UserPressureUnit", "bar"}};
    return catalogue;
}

class CatalogueScope {
public:
    explicit CatalogueScope(std::shared_ptr<const ModelCatalogue> c) { SetModelCatalogue(std::move(c)); }
    ~CatalogueScope() { SetModelCatalogue(nullptr); }
};

TEST(ProjectUserUnitsTest, ConfigurationHoldsTheChosenUnitsWithExactFactors) {
    CatalogueScope scope(UserCatalogue("us"));
    const UserUnitsXML::UserUnitsConfiguration config = UserUnitsXML::GetConfiguration();
    EXPECT_EQ(config.baseSystem, "us");
    ASSERT_EQ(config.units.size(), 3u);
    const auto& temperature = config.units.at(kDegC);
    EXPECT_EQ(temperature.unit, kDegF);
    EXPECT_EQ(temperature.label, "degF");
    EXPECT_EQ(temperature.factor, "0.5555555555555556");
    EXPECT_EQ(config.units.at("m3/h").factor, "3.6");
    // Of two rows for the same pair the last counts.
    EXPECT_EQ(config.units.at("kPa").label, "bar");
    EXPECT_EQ(config.units.at("kPa").factor, "100");
}

TEST(ProjectUserUnitsTest, DefaultsAndUnknownChoicesGiveEmptyEntries) {
    auto catalogue = std::make_shared<FakeUnitCatalogue>();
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
    EXPECT_EQ(testsupport::ReadFileBytes(out.File("units_user.xml")),
              testsupport::ReadFileBytes(testsupport::Fixture("project/units_user_us.xml")));
    // A directory given with its separator names the same file.
    const wxString again = UserUnitsXML::Generate(input, wxString::FromUTF8(out.Path().string() + "/"));
    EXPECT_EQ(again, path);
}

TEST(ProjectUserUnitsTest, BaseSystemDecidesTheOtherUnits) {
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
    const std::string before = std::setlocale(LC_ALL, nullptr);
    if (std::setlocale(LC_ALL, "de_DE.UTF-8") == nullptr) GTEST_SKIP() << "de_DE.UTF-8 is not installed";
    CatalogueScope scope(UserCatalogue("us"));
    const auto config = UserUnitsXML::GetConfiguration();
    std::setlocale(LC_ALL, before.c_str());
    EXPECT_EQ(config.units.at(kDegC).factor, "0.5555555555555556");
    EXPECT_EQ(config.units.at("m3/h").factor, "3.6");
}

TEST(ProjectUserUnitsTest, WithoutCatalogueTheErrorPasses) {
    SetModelCatalogue(nullptr);
    EXPECT_THROW(UserUnitsXML::GetConfiguration(), std::logic_error);
}

} // namespace
