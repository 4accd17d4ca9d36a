// The project model against real database files: a catalogue built from the
// scripts of data/ plus the model's unit rows, and a new project database.
#include "model_fake_logger.h"

#include <aquaproject/detail_list.h>
#include <aquaproject/display_conversion.h>
#include <aquaproject/settings.h>
#include <aquaproject/undo_redo.h>
#include <aquaproject/unit_system_manager.h>

#include <aquadata/masterdatabase.h>
#include <aquadata/projectdatabase.h>

#include <testsupport/paths.h>

#include <gtest/gtest.h>
#include <wx/xml/xml.h>

#include <sqlite3.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

using namespace modeltest;

namespace {

// In C++20 a u8 literal has type char8_t and does not convert to std::string by itself. The cast
// only changes how the bytes are viewed; they stay UTF-8.
std::string U8(const char8_t* s) { return reinterpret_cast<const char*>(s); }
// Decodes explicitly as UTF-8, so that signs such as the degree sign do not depend on the locale
// of the machine running the test.
wxString W8(const char8_t* s) { return wxString::FromUTF8(reinterpret_cast<const char*>(s)); }

// Returns void because the ASSERT macros need that. The scripts run in the order given, so a
// schema has to come before the script that fills its tables.
void RunScripts(const std::filesystem::path& file, const std::vector<std::filesystem::path>& scripts) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    for (const auto& script : scripts) {
        const std::string sql = testsupport::ReadFileBytes(script);
        // SQLite accepts an empty script without error, so a script that yields no text has to be
        // caught here, or the tests would later fail on absent tables instead.
        ASSERT_FALSE(sql.empty()) << script;
        char* error = nullptr;
        const int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error);
        // The message belongs to SQLite and is null on success. It is copied before being freed,
        // so that it can still be printed by the assertion below.
        const std::string message = error ? error : "";
        sqlite3_free(error);
        ASSERT_EQ(rc, SQLITE_OK) << script << ": " << message;
    }
    sqlite3_close(db);
}

std::filesystem::path Data(const char* name) { return testsupport::SourceDir() / "data" / name; }

// Both databases open for one test; the model reads them through its default
// catalogue. The user parameters are written through the project database.
class ModelDatabaseTest : public ::testing::Test {
protected:
    // The files are filled through plain SQLite first and opened by the database classes
    // afterwards. The unit systems are static state that outlives a test, so they are reset here
    // as well as in TearDown.
    void SetUp() override {
        const auto catalogue = m_dir.File("catalogue.db");
        const auto project = m_dir.File("project.db");
        RunScripts(catalogue, {Data("master_schema.sql"), Data("master_sample.sql"), Data("catalogue_sample.sql"),
                               testsupport::Fixture("model/model_units.sql")});
        RunScripts(project, {Data("project_schema.sql")});
        MasterDatabase::OpenDB(catalogue.string(), DBType::SQLite);
        ProjectDatabase::OpenDB(project.string(), DBType::SQLite);
        SetModelCatalogue(nullptr);
        UnitSystemManager::Reset();
    }
    // Runs before the fixture's members are destroyed, so both databases are closed while the
    // temporary directory still exists.
    void TearDown() override {
        UnitSystemManager::Reset();
        ProjectDatabase::Close();
        MasterDatabase::CloseDB();
    }

    testsupport::TempDir m_dir;
    RecordingLogger m_logger;
    // Built from m_logger, so it has to be declared after it: members are initialised in order of
    // declaration.
    LoggerRef m_ref{m_logger};
};

TEST_F(ModelDatabaseTest, UnitSystemsFromTheCatalogueAndTheUserParameters) {
    // The parameters have to be stored before Init, which reads them when it builds the user
    // system.
    ASSERT_TRUE(ProjectDatabase::SetUserParameter("/Settings/UserBaseSystem", std::string("us")));
    ASSERT_TRUE(ProjectDatabase::SetUserParameter("/Settings/UserPressureUnit", std::string("bar")));
    ASSERT_TRUE(ProjectDatabase::SetUserParameter("/Settings/UserFlowUnit", std::string("l/s")));
    // No temperature parameter: its default "°C" has no "user" row, so the
    // user system shows temperatures as its base system does.
    UnitSystemManager::Init();

    const std::string degC = U8(u8"°C");
    // The iso and shown fields are the same quantity in the base unit and in the system's unit.
    struct Case {
        const char* name;
        std::string unit;
        const char* system;
        double iso;
        double shown;
        std::string label;
    };
    // Worked values: 100 °C is 100 * 1.8 + 32 = 212 °F, 250 kPa at 100 kPa per bar is 2.5 bar, and
    // 36 m³/h is 36000 l in 3600 s, or 10 l/s. The two rows named "from base" have no user
    // parameter and follow the us system.
    const Case cases[] = {
        {"iso flow", "m3/h", "iso", 5.0, 5.0, U8(u8"m³/h")},
        {"us temperature", degC, "us", 100.0, 212.0, U8(u8"°F")},
        {"us pressure", "kPa", "us", 6.894757, 1.0, "psi"},
        {"user pressure", "kPa", "user", 250.0, 2.5, "bar"},
        {"user flow", "m3/h", "user", 36.0, 10.0, "l/s"},
        {"user temperature from base", degC, "user", 100.0, 212.0, U8(u8"°F")},
        {"user length from base", "m", "user", 0.3048, 1.0, "ft"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Checked in both directions, because temperature needs an offset as well as a factor, and
        // the inverse must undo them in reverse order.
        EXPECT_NEAR(UnitSystemManager::FromISO(c.unit, c.system, c.iso), c.shown, 1e-9);
        EXPECT_NEAR(UnitSystemManager::ToISO(c.unit, c.system, c.shown), c.iso, 1e-9);
        EXPECT_EQ(UnitSystemManager::GetUnit(c.unit, c.system, false), c.label);
    }
    // The last argument asks for square brackets around the label. When the label is empty, as in
    // the next check, the brackets are left out too.
    EXPECT_EQ(UnitSystemManager::GetUnit(std::string("m3/h"), "iso", true), U8(u8"[m³/h]"));
    EXPECT_EQ(UnitSystemManager::GetUnit(std::string("mg/l"), "us", true), "");

    std::string factor = "unchanged";
    std::string label = "unchanged";
    // The factor comes back as text with six decimals and says how many base units make one user
    // unit: 100 kPa for a bar.
    UnitSystemManager::GetUserUnitInfo("kPa", "bar", factor, label);
    EXPECT_EQ(factor, "100.000000");
    EXPECT_EQ(label, "bar");
    // An unknown unit leaves the label from the previous call in place, so a caller cannot tell
    // failure from the label alone.
    UnitSystemManager::GetUserUnitInfo("kPa", "furlong", factor, label);
    EXPECT_EQ(label, "bar");

    // Re-basing drops the chosen units until they are applied again.
    UnitSystemManager::InitializeUserBaseSystem("iso");
    EXPECT_EQ(UnitSystemManager::GetUnit(std::string("kPa"), "user", false), "kPa");
    EXPECT_EQ(UnitSystemManager::GetUnit(std::string("m"), "user", false), "m");
    // Applies to one base unit at a time, so pressure and temperature each need their own call
    // after re-basing.
    UnitSystemManager::UpdateUserUnitInfo("kPa", "bar");
    EXPECT_EQ(UnitSystemManager::GetUnit(std::string("kPa"), "user", false), "bar");
    UnitSystemManager::UpdateUserUnitInfo(degC, U8(u8"°F"));
    EXPECT_NEAR(UnitSystemManager::FromISO(degC, "user", 100.0), 212.0, 1e-9);

    // The user system is built once: a changed parameter needs the host's update.
    ASSERT_TRUE(ProjectDatabase::SetUserParameter("/Settings/UserPressureUnit", std::string("kPa")));
    UnitSystemManager::Init();
    EXPECT_EQ(UnitSystemManager::GetUnit(std::string("kPa"), "user", false), "bar");
}

TEST_F(ModelDatabaseTest, UserSystemDefaultsWithoutStoredParameters) {
    UnitSystemManager::Init();
    // With nothing stored, the user system shows the base units: kPa, m³/h, and 20 °C stays 20.
    EXPECT_EQ(UnitSystemManager::GetUnit(std::string("kPa"), "user", false), "kPa");
    EXPECT_EQ(UnitSystemManager::GetUnit(std::string("m3/h"), "user", false), U8(u8"m³/h"));
    EXPECT_NEAR(UnitSystemManager::FromISO(U8(u8"°C"), "user", 20.0), 20.0, 1e-12);
}

TEST_F(ModelDatabaseTest, UserSystemWaitsForTheProjectDatabase) {
    const std::string project = (m_dir.Path() / "project.db").string();
    ProjectDatabase::Close();
    // A try block instead of EXPECT_THROW, because the message text is checked too. FAIL leaves
    // the test at once if Init does not throw.
    try {
        UnitSystemManager::Init();
        FAIL() << "Init without a project database";
    } catch (const std::logic_error& e) {
        EXPECT_STREQ(e.what(), "No database connection (Project Database).");
    }
    // The failed Init has already built the fixed systems, so us conversions work: 6.894757 kPa is
    // 1 psi. Only the user system is absent, and asking for it throws.
    EXPECT_NEAR(UnitSystemManager::FromISO(std::string("kPa"), "us", 6.894757), 1.0, 1e-12);
    EXPECT_THROW(UnitSystemManager::FromISO(std::string("kPa"), "user", 1.0), std::out_of_range);

    ProjectDatabase::OpenDB(project, DBType::SQLite);
    ASSERT_TRUE(ProjectDatabase::SetUserParameter("/Settings/UserBaseSystem", std::string("us")));
    // A failed Init can be repeated. Once the project database is open, this call adds the user
    // system from the stored parameter.
    UnitSystemManager::Init();
    EXPECT_EQ(UnitSystemManager::GetUnit(std::string("kPa"), "user", false), "psi");
}

TEST_F(ModelDatabaseTest, DetailListsLoadAttributeGroups) {
    UnitSystemManager::Init();
    DetailList list(m_ref);
    list.LoadGroup("BASE", "liquid");
    ASSERT_EQ(list.Size(), 5u);
    const DetailData* temperature = list.GetDetail("liquid/temperature");
    ASSERT_NE(temperature, nullptr);
    EXPECT_EQ(temperature->GetUnit(), W8(u8"°C"));
    EXPECT_EQ(temperature->GetDoubleValue(), 25.5);
    // The detail keeps 25.5 °C and converts only for display: 25.5 * 1.8 + 32 = 77.9.
    EXPECT_EQ(temperature->GetValueAsStringWithUnit("us", 4, 6), W8(u8"77.9 °F"));
    EXPECT_EQ(list.GetDetail("liquid/flow")->GetDisplayValueAsString("us"), "52.83441");
    EXPECT_EQ(list.GetDetail("liquid/analysis.type")->GetLongValue(), 2);
    EXPECT_EQ(list.GetDetail("liquid/name")->GetStringValue(), "Raw water");
    EXPECT_TRUE(list.GetDetail("liquid/balanced")->GetBoolValue());

    // A second load and a group the catalogue does not have add nothing.
    list.GetDetail("liquid/flow")->SetValue(3.0);
    list.LoadGroup("BASE", "liquid");
    list.LoadGroup("BASE", "nothing");
    EXPECT_EQ(list.Size(), 5u);
    EXPECT_EQ(list.GetDetail("liquid/flow")->GetDoubleValue(), 3.0);

    // The same groups read through the sample catalogue of data/.
    DetailList feed(m_ref);
    feed.LoadGroup("RO", "Feed");
    EXPECT_EQ(feed.Size(), 2u);
    EXPECT_EQ(feed.GetDetail("Feed/flow")->GetDoubleValue(), 100.0);
    EXPECT_TRUE(m_logger.calls.empty());

    // What the lists hold survives the detail element and is read back into
    // a list filled from the same group.
    wxXmlNode parent(wxXML_ELEMENT_NODE, "details");
    list.Save(&parent);
    DetailList loaded(m_ref);
    // Filled from the group first, so the list starts with the catalogue's flow. Reading 3.0
    // afterwards proves that Load overwrites details that already exist.
    loaded.LoadGroup("BASE", "liquid");
    ASSERT_TRUE(loaded.Load(&parent));
    EXPECT_EQ(loaded.GetDetail("liquid/flow")->GetDoubleValue(), 3.0);
    EXPECT_TRUE(m_logger.calls.empty());
}

// A detail that a calculation asks for and the catalogue's group lacks: the
// lookup reports it once, and every use of the missing detail is skipped.
TEST_F(ModelDatabaseTest, DetailMissingFromTheCatalogueIsReportedAndSkipped) {
    UnitSystemManager::Init();
    DetailList list(m_ref);
    list.LoadGroup("BASE", "liquid");

    // A failed lookup returns null and writes one log entry. The pointer is then handed to each of
    // the users below.
    DetailData* missing = list.GetDetail("liquid/ph");
    ASSERT_EQ(missing, nullptr);
    ASSERT_EQ(m_logger.calls.size(), 1u);
    EXPECT_EQ(m_logger.calls[0].message, "Detail: liquid/ph doesn't exist.");
    // The entry carries no class, function or line, as this caller passed no location to
    // GetDetail.
    EXPECT_TRUE(m_logger.calls[0].location.className.empty());
    EXPECT_TRUE(m_logger.calls[0].location.functionName.empty());
    EXPECT_EQ(m_logger.calls[0].location.line, 0);

    // The display helpers accept a null detail: labels and texts come back empty and numbers as
    // 0.0, so a view can show a missing detail without checking for it first.
    const DisplayFromDetail display;
    EXPECT_EQ(display.GetUnitLabel(missing, "us"), "");
    EXPECT_EQ(display.GetValue(missing, "us"), 0.0);
    EXPECT_EQ(display.GetValueAsString(missing, "us"), "");
    const SetDetailFromDisplay input;
    EXPECT_FALSE(input.SetValue(missing, "7.5", "us"));
    input.SetValue(missing, 7.5, "us");

    DetailList copy(m_ref);
    // Adding a null detail is refused with false and leaves no key behind, so the copy stays
    // empty.
    EXPECT_FALSE(copy.AddDetail("liquid/ph", missing));
    EXPECT_TRUE(copy.IsEmpty());

    UndoRedoDetailStack stack;
    // An element without a detail is not kept, so there is nothing to undo, and calling Undo on
    // the empty stack has no effect.
    stack.Add(StackElement(missing));
    EXPECT_FALSE(stack.UndoPossible());
    stack.Undo();

    EXPECT_EQ(list.Size(), 5u);
    // Still the single entry from the lookup: none of the skipped uses logged again or added a
    // detail to the list.
    EXPECT_EQ(m_logger.calls.size(), 1u);
}

TEST_F(ModelDatabaseTest, CatalogueSettingsAsDetails) {
    const DetailData flow = Settings::GetSetting("IX", "flow.max", "-", "ResA", "SOFT");
    EXPECT_TRUE(flow.IsOk());
    EXPECT_EQ(flow.GetClass(), "global");
    EXPECT_EQ(flow.GetDoubleValue(), 25.5);
    EXPECT_EQ(flow.GetUnit(), "BV/h");
    EXPECT_EQ(flow.GetRange(), "5-40");
    // The limits are parsed from the range text, so "5-40" gives a minimum of 5 and a maximum of
    // 40.
    EXPECT_EQ(flow.GetMinValue(), 5.0);
    EXPECT_EQ(flow.GetMaxValue(), 40.0);

    // A resin without a row of its own takes the general resin's.
    EXPECT_EQ(Settings::GetResinSettingD("IX", "flow.max", "-", "ResZ", "SOFT").GetDoubleValue(), 20.0);
    // The resin's own row wins where there is one: 25.5 for ResA against the general 20. The plain
    // GetSetting on the next line has no such fallback and returns a detail named "?" for ResZ.
    EXPECT_EQ(Settings::GetResinSettingD("IX", "flow.max", "-", "ResA", "SOFT").GetDoubleValue(), 25.5);
    EXPECT_EQ(Settings::GetSetting("IX", "flow.max", "-", "ResZ", "SOFT").GetName(), "?");

    const DetailData comment = Settings::GetSetting("RO", "element.comment", "-", "E8", "-");
    // The detail's type follows the setting: this one holds text and is read with GetStringValue
    // instead of as a number.
    EXPECT_EQ(comment.GetType(), "string");
    EXPECT_EQ(comment.GetStringValue(), "8 inch element");

    // Liquid settings are looked up by a number and a name, and unit and range are filled in the
    // same way as for the other settings.
    const DetailData temp = Settings::GetLiquidSetting("IX", 2, "temp");
    EXPECT_TRUE(temp.IsOk());
    EXPECT_EQ(temp.GetDoubleValue(), 60.0);
    EXPECT_EQ(temp.GetUnit(), W8(u8"°C"));
    EXPECT_EQ(temp.GetRange(), "10-80");
    EXPECT_EQ(temp.GetMinValue(), 10.0);

    // Two matching rows count as none.
    EXPECT_EQ(Settings::GetSetting("IX", "dup.val", "NaCl", "ResB", "SOFT").GetName(), "?");
    EXPECT_EQ(Settings::GetLiquidSetting("IX", 1, "dup").GetName(), "?");
    EXPECT_EQ(Settings::GetLiquidSetting("IX", 3, "temp").GetName(), "?");
}

} // namespace
