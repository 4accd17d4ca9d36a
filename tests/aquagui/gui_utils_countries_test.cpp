// The country list from the catalogue: sorted by name, repeated rows once,
// equal names in code order.
#include <aquagui/widgets/gui_utils.h>
#include <aquadata/masterdatabase.h>

#include <testsupport/paths.h>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace {

using Pairs = std::vector<std::pair<wxString, wxString>>;

// A catalogue with the real schema and these country rows.
class CountriesTest : public ::testing::Test {
protected:
    // Builds the file with plain SQLite first and only then opens it through MasterDatabase, so
    // the code under test reads a finished, committed catalogue. `rows` is SQL run after the
    // schema; empty text leaves the tables as the schema makes them.
    void Open(const std::string& rows) {
        // The counter gives each call within a test a new file (catalogue1.db, catalogue2.db), so
        // the schema never meets the tables of an earlier case.
        const auto path = dir.File("catalogue" + std::to_string(++m_files) + ".db");
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
        // One transaction: quick to build.
        const std::string sql = "BEGIN;\n" +
                                testsupport::ReadFileBytes(testsupport::SourceDir() / "data" / "master_schema.sql") +
                                "\n" + rows + "\nCOMMIT;";
        char* error = nullptr;
        const int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error);
        // SQLite leaves the pointer null on success, and a std::string must not be built from
        // null. The text is copied because the assertion prints it after the buffer is freed.
        const std::string message = error != nullptr ? error : "";
        sqlite3_free(error);
        // Closed before the result is asserted, since a failing assertion returns at once and
        // would leave the handle open.
        sqlite3_close(db);
        ASSERT_EQ(rc, SQLITE_OK) << message;
        MasterDatabase::OpenDB(path.string(), DBType::SQLite);
    }
    // Also runs when a test stops at a failed assertion, so no connection reaches the next test.
    void TearDown() override { MasterDatabase::CloseDB(); }

    testsupport::TempDir dir;

private:
    int m_files = 0;
};

wxString U(const char* text) { return wxString::FromUTF8(text); }

TEST_F(CountriesTest, SortedByNameWithRepeatsOnce) {
    struct Case {
        const char* name;
        std::string rows;
        Pairs expected;
    };
    // Names are compared by character value, not by language rules: 'B' (66) comes before 'a'
    // (97), and 'Ö' (214) after 'S' (83). The code decides only between equal names, as with GE
    // and ZZ for Georgia.
    const Case cases[] = {
        {"by name, not by code",
         "INSERT INTO countries (cc2, name) VALUES ('AT','Austria'),('DE','Germany'),('FR','France');",
         {{U("AT"), U("Austria")}, {U("FR"), U("France")}, {U("DE"), U("Germany")}}},
        {"the same code and name twice give one entry",
         "INSERT INTO countries (cc2, name) VALUES ('DE','Germany'),('DE','Germany'),('AT','Austria');",
         {{U("AT"), U("Austria")}, {U("DE"), U("Germany")}}},
        {"the same name with two codes: both, in code order",
         "INSERT INTO countries (cc2, name) VALUES ('ZZ','Georgia'),('GE','Georgia'),('AA','Aland');",
         {{U("AA"), U("Aland")}, {U("GE"), U("Georgia")}, {U("ZZ"), U("Georgia")}}},
        {"the same code with two names: both",
         "INSERT INTO countries (cc2, name) VALUES ('DE','Germany'),('DE','Deutschland');",
         {{U("DE"), U("Deutschland")}, {U("DE"), U("Germany")}}},
        {"case-sensitive: capitals first",
         "INSERT INTO countries (cc2, name) VALUES ('AA','alpha'),('BB','Beta');",
         {{U("BB"), U("Beta")}, {U("AA"), U("alpha")}}},
        {"UTF-8 names",
         "INSERT INTO countries (cc2, name) VALUES ('AT','Österreich'),('CH','Schweiz');",
         {{U("CH"), U("Schweiz")}, {U("AT"), U("Österreich")}}},
        {"no countries", "", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Open(c.rows);
        EXPECT_EQ(gui_utils::GetCountries(), c.expected);
        MasterDatabase::CloseDB();
    }
}

// Without an open catalogue the list throws just what the catalogue query
// throws ("No database connection." in a process that never opened one).
TEST(Countries, WithoutACatalogueTheDatabaseErrorPassesThrough) {
    // The connection is shared by the process, so one left by an earlier test is closed first.
    MasterDatabase::CloseDB();
    // Turns the outcome of a call into one text, kind of exception included, so two calls can be
    // compared with a single check. logic_error must be caught first, as it is itself a
    // std::exception.
    auto failure = [](auto query) -> std::string {
        try {
            query();
        } catch (const std::logic_error& e) {
            return std::string("logic_error: ") + e.what();
        } catch (const std::exception& e) {
            return std::string("other: ") + e.what();
        }
        return "no exception";
    };
    const std::string direct = failure([] { MasterDatabase::GetCountries(); });
    // Without this check, two calls that both succeed would compare equal and the test would pass.
    EXPECT_NE(direct, "no exception");
    EXPECT_EQ(failure([] { gui_utils::GetCountries(); }), direct);
}

} // namespace
