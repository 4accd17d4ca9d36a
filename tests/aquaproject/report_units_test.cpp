// The report prints a value in a unit system as the library's unit systems
// show it: the report stylesheets (data/report) against UnitSystemManager
// over the catalogue the example host builds (data/ and examples/host/).
#include <aquaproject/model_catalogue.h>
#include <aquaproject/unit_system_manager.h>

#include <aquacommon/report/project_data_to_xml_converter.h>

#include <aquadata/masterdatabase.h>
#include <aquadata/projectdatabase.h>

#include <testsupport/paths.h>

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <wx/sstream.h>
#include <wx/xml/xml.h>

#include <sqlite3.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

namespace {

void RunScripts(const std::filesystem::path& file, const std::vector<std::filesystem::path>& scripts) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    for (const auto& script : scripts) {
        // In one transaction: a statement each would wait for the disk.
        const std::string sql = "BEGIN;\n" + testsupport::ReadFileBytes(script) + "\nCOMMIT;";
        ASSERT_GT(sql.size(), 16u) << script;
        char* error = nullptr;
        const int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error);
        const std::string message = error ? error : "";
        sqlite3_free(error);
        ASSERT_EQ(rc, SQLITE_OK) << script << ": " << message;
    }
    sqlite3_close(db);
}

/// The example host's catalogue: the sample catalogue of data/, the rows
/// of its modules and those of its panels, in the host's order.
std::vector<std::filesystem::path> HostCatalogueScripts() {
    const auto data = testsupport::SourceDir() / "data";
    const auto host = testsupport::SourceDir() / "examples" / "host";
    std::vector<std::filesystem::path> scripts{data / "master_schema.sql", data / "master_sample.sql",
                                               data / "catalogue_sample.sql", host / "host_modules.sql"};
    std::vector<std::filesystem::path> panels;
    for (const auto& entry : std::filesystem::directory_iterator(host / "panels"))
        if (entry.path().extension() == ".sql") panels.push_back(entry.path());
    std::sort(panels.begin(), panels.end());
    scripts.insert(scripts.end(), panels.begin(), panels.end());
    return scripts;
}

class ReportUnitsTest : public ::testing::Test {
protected:
    void SetUp() override {
        const auto catalogue = m_dir.File("catalogue.db");
        const auto project = m_dir.File("project.db");
        RunScripts(catalogue, HostCatalogueScripts());
        RunScripts(project, {testsupport::SourceDir() / "data" / "project_schema.sql"});
        MasterDatabase::OpenDB(catalogue.string(), DBType::SQLite);
        ProjectDatabase::OpenDB(project.string(), DBType::SQLite);
        SetModelCatalogue(nullptr);
        UnitSystemManager::Reset();
        UnitSystemManager::Init();
    }
    void TearDown() override {
        UnitSystemManager::Reset();
        ProjectDatabase::Close();
        MasterDatabase::CloseDB();
    }

    testsupport::TempDir m_dir;
};

/// The value column of the appendix of a module part whose details are
/// given, in the unit system.
std::vector<std::string> AppendixValues(const std::string& details, const std::string& unitSystem) {
    wxXmlDocument general, module;
    wxStringInputStream generalText(wxS("<delvaris><project id=\"1\"><details/></project></delvaris>"));
    wxStringInputStream moduleText(
        wxString::FromUTF8("<delvaris><project id=\"1\"><details>"
                           "<detail class=\"project\" name=\"title\" type=\"string\" unit=\"n/a\" value=\"T\"/>" +
                           details + "</details></project></delvaris>"));
    EXPECT_TRUE(general.Load(generalText));
    EXPECT_TRUE(module.Load(moduleText));
    ProjectDataToXmlConverter::Input input;
    input.root = general.DetachRoot();
    input.modules = {{module.DetachRoot(), wxS("M")}};
    input.unitSystem = wxString::FromUTF8(unitSystem);
    input.decimalSeparator = wxS(".");
    input.xsltDirectory = wxString::FromUTF8((testsupport::SourceDir() / "data" / "report").string());
    const auto report = ProjectDataToXmlConverter(input, {{"M", 8, "module_report.xsl"}}).GetAsXml();
    // The cells of the value column: each that ends a line, after the
    // module's own title.
    std::vector<std::string> values;
    for (const wxXmlNode* cell = report->GetChildren(); cell; cell = cell->GetNext())
        if (cell->GetName() == wxS("cell") && cell->GetAttribute(wxS("ln")) == wxS("1"))
            values.push_back(cell->GetNodeContent().utf8_string());
    const auto title = std::find(values.begin(), values.end(), "T");
    EXPECT_NE(title, values.end());
    return std::vector<std::string>(title == values.end() ? title : title + 1, values.end());
}

/// The number and the unit of a printed value ("12.34 m³/h"), and the
/// decimals the number shows.
struct Printed {
    double number = 0;
    int decimals = 0;
    std::string unit;
};

Printed Read(const std::string& text) {
    Printed printed;
    const size_t blank = text.find(' ');
    const std::string number = text.substr(0, blank);
    std::from_chars(number.data(), number.data() + number.size(), printed.number);
    const size_t point = number.find('.');
    printed.decimals = point == std::string::npos ? 0 : static_cast<int>(number.size() - point - 1);
    printed.unit = blank == std::string::npos ? std::string() : text.substr(blank + 1);
    return printed;
}

} // namespace

// Every unit of the catalogue's systems "iso" and "us" (the rows keyed by
// the ISO unit a detail carries), each at values of both signs and of up
// to 15 digits, is printed by the report as the unit systems convert and
// label it: the number of UnitSystemManager::FromISO, to the last digit
// printed, with the label of UnitSystemManager::GetUnit. So the report and
// the screens agree, and a unit the catalogue converts that the report does
// not fails here. A converted number has the two decimals of its ISO
// printout, fewer by floor(log10) of the US units to an ISO unit (none in
// gallons, one in psi a bar, three in psi a kPa): no digit the ISO number
// does not carry. Before, every converted number had two decimals
// ("330215.07 gal" for 1250 m³, where 0.005 m³ is 1.3 gal).
TEST_F(ReportUnitsTest, TheReportConvertsAsTheUnitSystemsDo) {
    const double values[] = {1.25, -3.7, 110, 1234.5678, 123456789.25};
    for (const char* system : {"iso", "us"}) {
        std::vector<std::string> units;
        for (const auto& row : MasterDatabase::GetUnits(system, "%", "%"))
            if (row.utsid == system) units.push_back(row.unitid);
        ASSERT_FALSE(units.empty()) << system;
        // One report of every unit at every value.
        std::string details;
        for (const std::string& unit : units)
            for (const double value : values)
                details +=
                    fmt::format(R"(<detail class="system" name="v" type="double" unit="{}" value="{}"/>)", unit, value);
        const std::vector<std::string> shown = AppendixValues(details, system);
        ASSERT_EQ(shown.size(), units.size() * std::size(values));
        for (size_t i = 0; i < shown.size(); ++i) {
            const std::string& unit = units[i / std::size(values)];
            const double value = values[i % std::size(values)];
            SCOPED_TRACE(fmt::format("{} {} {}: {}", system, value, unit, shown[i]));
            const Printed printed = Read(shown[i]);
            const double converted = UnitSystemManager::FromISO(unit, system, value);
            // The shown units to one ISO unit (a summand aside).
            const double perIso =
                UnitSystemManager::FromISO(unit, system, 1.0) - UnitSystemManager::FromISO(unit, system, 0.0);
            EXPECT_EQ(printed.decimals, std::max(0, 2 - static_cast<int>(std::floor(std::log10(perIso) + 1e-9))));
            EXPECT_NEAR(printed.number, converted, 0.5 * std::pow(10.0, -printed.decimals) * (1 + 1e-9));
            EXPECT_EQ(printed.unit, UnitSystemManager::GetUnit(unit, system, false));
        }
    }
}
