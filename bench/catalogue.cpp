// The heavy catalogue queries, each next to the same SQL run directly through
// the stock SQLite library on the same catalogue file, in one run:
//   - GetWhatIfTable on 40 what-if tables over 400 details,
//   - GetROElements over 300 elements (six settings each) among other settings,
//   - the product lists over a 127-node application tree and 500 products.
#include <aquadata/masterdatabase.h>

#include <testsupport/paths.h>

#include <aquadata/pagecipher.h>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdlib>
#include <iostream>
#include <string>
#include <variant>
#include <vector>

namespace {

// Times catalogue queries in pairs on rows generated by the script below, one benchmark through
// MasterDatabase and its twin through a raw SQLite statement. Every benchmark first calls
// Catalogue(), which on its first use builds both files, opens the shared MasterDatabase
// connection and keeps a read-only stock handle, so none of that is timed. The twins send their
// SQL through Prepare and RunStock, either by way of Stock or, for product lists, StockProducts.
// Both sides report a "rows" counter, which shows whether a pair did the same work. The data is
// deterministic, so the counts stay the same between runs.
const char* const kCatalogueRows = R"SQL(
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 400)
INSERT INTO whatifdetails (id, mtype, label, detail, liquidid, stepid, filterid, compartid, compid, type)
SELECT i, 'RO', 'Label ' || i, 'Class/detail' || i, 0, i % 4, -1, -1, -1, 'double' FROM n;
WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 399)
INSERT INTO whatiftables (mtype, tablename, detail1, detail2)
SELECT 'RO', 'TABLE' || (i % 40), 1 + (i * 37) % 400, 1 + (i * 91 + 13) % 400 FROM n;

WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 300)
INSERT INTO membranes (mtype, elementname, elementtype, status)
SELECT 'RO', 'ELEM' || i, 'BW', CASE WHEN i % 10 = 0 THEN 'N' ELSE 'A' END FROM n;
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 300),
     v(vname, val) AS (VALUES ('nom.flow.perm','40.1'), ('nom.salt.rejection','99.5'), ('element.comment','text'),
                              ('feed.spacer','34'), ('nom.membrane.area','37.2'), ('other.value','1'))
INSERT INTO settings (mtype, processid, resin, regid, vname, vtype, vunit, vdefault, vrange, vminval, vmaxval)
SELECT 'RO', '-', 'ELEM' || i, '-', vname, 'double', '', val, '', 0, 0 FROM n, v;
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 300)
INSERT INTO settings (mtype, processid, resin, regid, vname, vtype, vunit, vdefault, vrange, vminval, vmaxval)
SELECT 'RO', '-', 'ELEM' || i, '-', 'element.size', 'double', 'mm', CASE WHEN i % 2 = 0 THEN '203.2' ELSE '101.6' END,
       '', 0, 0 FROM n;
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3000)
INSERT INTO settings (mtype, processid, resin, regid, vname, vtype, vunit, vdefault, vrange, vminval, vmaxval)
SELECT 'IX', 'SOFT', 'RES' || (i % 100), '-', 'value' || i, 'double', '', '1', '', 0, 0 FROM n;

-- A complete binary tree of depth 7 (nodes 1..127) with its nested-set numbers.
WITH RECURSIVE t(node, level, lv, rv) AS (
  SELECT 1, 0, 1, 254
  UNION ALL
  SELECT node * 2 + c, level + 1,
         CASE c WHEN 0 THEN lv + 1 ELSE lv + 1 + ((rv - lv + 1) / 2) END,
         CASE c WHEN 0 THEN lv + ((rv - lv + 1) / 2) - 1 + 1 - 1 ELSE rv - 1 END
  FROM t, (SELECT 0 AS c UNION ALL SELECT 1) WHERE level < 6)
INSERT INTO productscout (nodeid, parentid, nodelevel, lvisit, rvisit, application)
SELECT node, node / 2, level, lv, rv, 'App ' || node FROM t;
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 500)
INSERT INTO productinfo (prodid, prodname, prodtype) SELECT 1000 + i, 'Product ' || i, 'SAC' FROM n;
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 500)
INSERT INTO productuse (prodid, produse)
SELECT 1000 + i, 64 + (i * k) % 64 FROM n, (SELECT 7 AS k UNION ALL SELECT 13 UNION ALL SELECT 29);
)SQL";

// The catalogue for the whole run: our calls read an enciphered catalogue, the
// stock library a plain copy built from the same scripts (with kEnciphered
// false both read the plain file).
constexpr bool kEnciphered = true;
// Used both to build the enciphered file and to decrypt it after opening, so the two uses must
// stay the same.
const char* const kBenchKey = "bench catalogue key";

// std::exit still destroys finished static objects, so a failure after the catalogue is built runs
// its destructor. Being noreturn, it lets callers go on without a branch for the failed case.
[[noreturn]] void Fail(const std::string& what) {
    std::cerr << what << "\n";
    std::exit(1);
}

// The script must not open a transaction of its own, because SQLite doesn't nest BEGIN.
void BuildPlain(const std::filesystem::path& path, const std::string& sql) {
    sqlite3* db = nullptr;
    sqlite3_open(path.c_str(), &db);
    char* error = nullptr;
    // One transaction around the whole script spares SQLite a commit for each INSERT. The message
    // pointer can stay null, hence the check before it is turned into a string.
    if (sqlite3_exec(db, ("BEGIN;" + sql + "COMMIT;").c_str(), nullptr, nullptr, &error) != SQLITE_OK)
        Fail(std::string("catalogue build failed: ") + (error ? error : ""));
    sqlite3_close(db);
}

// Member order matters: dir is initialised first because both paths are made from it, and it is
// destroyed last, after the destructor body has closed the stock connection to a file inside it.
struct BenchCatalogue {
    testsupport::TempDir dir;
    std::filesystem::path path = dir.File("catalogue.db");        // read by our calls
    std::filesystem::path plain = dir.File("catalogue-plain.db"); // read by the stock library
    sqlite3* stock = nullptr;

    BenchCatalogue() {
        const auto schema = testsupport::SourceDir() / "data" / "master_schema.sql";
        // BuildDatabase takes script files while BuildPlain takes text, so the rows are also
        // written to a file. Both builds therefore use the same rows.
        const auto rows = dir.File("rows.sql");
        testsupport::WriteFileBytes(rows, kCatalogueRows);
        BuildPlain(plain, testsupport::ReadFileBytes(schema) + "\n" + kCatalogueRows);
        if constexpr (kEnciphered) {
            aquadata::BuildDatabaseOptions options;
            options.target = path;
            // The schema comes first, since the rows are inserted into the tables it creates.
            options.scripts = {schema, rows};
            options.key = kBenchKey;
            aquadata::BuildDatabase(options);
        } else {
            // Without encipherment both sides share the plain file, and the separate catalogue.db
            // isn't built.
            path = plain;
        }
        MasterDatabase::OpenDB(path.string(), DBType::SQLite);
        MasterDatabase::Decrypt(kEnciphered ? kBenchKey : "");
        // Read-only, so a stock statement can't change the data between benchmarks.
        sqlite3_open_v2(plain.c_str(), &stock, SQLITE_OPEN_READONLY, nullptr);
    }
    // sqlite3_close refuses to close while statements are outstanding, so whoever calls Prepare
    // has to finalize the result first.
    ~BenchCatalogue() { sqlite3_close(stock); }
};

// Built on the first call and kept until the program exits. A benchmark must call it before its
// timing loop: the build would otherwise be timed, and the MasterDatabase calls depend on the
// connection opened here.
BenchCatalogue& Catalogue() {
    static BenchCatalogue catalogue;
    return catalogue;
}

using Value = std::variant<int, std::string>;

// Prepares, binds by position, steps through every row reading every column
// the way a record builder would; returns the number of rows.
int RunStock(sqlite3_stmt* st, const std::vector<Value>& values) {
    // A statement that has been stepped must be reset before it takes new bindings, as happens
    // when StockProducts uses one statement for product after product.
    sqlite3_reset(st);
    for (std::size_t i = 0; i < values.size(); ++i) {
        // SQLite numbers parameters from 1. A repeated named parameter has a single number, so in
        // kWhatIfSql :mtype is 1 in all its places and :tablename is 2, and two values are enough.
        const int at = static_cast<int>(i) + 1;
        if (const int* v = std::get_if<int>(&values[i]))
            sqlite3_bind_int(st, at, *v);
        else {
            const auto& text = std::get<std::string>(values[i]);
            // SQLITE_TRANSIENT makes SQLite take its own copy, so the binding doesn't depend on
            // how long the caller's string lives.
            sqlite3_bind_text(st, at, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
        }
    }
    int rows = 0;
    while (sqlite3_step(st) == SQLITE_ROW) {
        for (int c = 0; c < sqlite3_column_count(st); ++c) {
            // The type is asked for before the value is read, because reading may convert the
            // value. Anything that isn't text is read as a double, with NULL giving 0.0.
            if (sqlite3_column_type(st, c) == SQLITE_TEXT)
                benchmark::DoNotOptimize(std::string(reinterpret_cast<const char*>(sqlite3_column_text(st, c))));
            else
                benchmark::DoNotOptimize(sqlite3_column_double(st, c));
        }
        ++rows;
    }
    return rows;
}

// The caller owns the statement and must finalize it. Only the first statement in the text is
// compiled; a compile error ends the program.
sqlite3_stmt* Prepare(const std::string& sql) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(Catalogue().stock, sql.c_str(), -1, &st, nullptr) != SQLITE_OK)
        Fail(std::string("prepare failed: ") + sqlite3_errmsg(Catalogue().stock));
    return st;
}

// The stock run of a statement (prepared anew on every iteration, as the
// catalogue query does).
void Stock(benchmark::State& state, const std::string& sql, const std::vector<Value>& values) {
    // Holds the count of the last iteration, not a sum, so the counter doesn't depend on how many
    // iterations ran.
    int rows = 0;
    for (auto _ : state) {
        sqlite3_stmt* st = Prepare(sql);
        rows = RunStock(st, values);
        sqlite3_finalize(st);
    }
    state.counters["rows"] = rows;
}

// A product list through the stock library: the list, then the applications
// statement of each product.
void StockProducts(benchmark::State& state, const std::string& sql, const std::vector<Value>& values) {
    // DISTINCT matters because a product can list one leaf twice: the multipliers 13 and 29 meet
    // whenever i is a multiple of 4. For i = 4 the leaves are 64 + 28 = 92, 64 + 52 = 116 and 64 +
    // 116 % 64 = 116 again.
    const std::string applications = "SELECT application            FROM productscout            WHERE nodeid IN"
                                     "            (SELECT DISTINCT produse FROM productuse WHERE prodid=:prodid);";
    int rows = 0;
    for (auto _ : state) {
        sqlite3_stmt* list = Prepare(sql);
        // Prepared once per iteration and run again for each product, so its compile cost is
        // counted once per list.
        sqlite3_stmt* apps = Prepare(applications);
        rows = 0;
        sqlite3_reset(list);
        for (std::size_t i = 0; i < values.size(); ++i) {
            // Only int values are bound here, so the lists passed in must hold nothing else.
            if (const int* v = std::get_if<int>(&values[i])) sqlite3_bind_int(list, static_cast<int>(i) + 1, *v);
        }
        while (sqlite3_step(list) == SQLITE_ROW) {
            // Copied at once, since SQLite's pointer is valid only until the row moves on or the
            // column is converted. The generated products fill all three columns read here, so
            // none of the pointers is null.
            const std::string prodid = reinterpret_cast<const char*>(sqlite3_column_text(list, 0));
            benchmark::DoNotOptimize(std::string(reinterpret_cast<const char*>(sqlite3_column_text(list, 1))));
            benchmark::DoNotOptimize(std::string(reinterpret_cast<const char*>(sqlite3_column_text(list, 2))));
            RunStock(apps, {prodid});
            ++rows;
        }
        sqlite3_finalize(apps);
        sqlite3_finalize(list);
    }
    state.counters["rows"] = rows;
}

// ---- What-if --------------------------------------------------------------------

const std::string kWhatIfSql =
    "SELECT DISTINCT t.rowid, d1.label, d1.detail, d1.liquidid, d1.stepid, d1.filterid, d1.compartid, d1.compid,"
    " d1.type, d2.label, d2.detail, d2.liquidid, d2.stepid, d2.filterid, d2.compartid, d2.compid, d2.type"
    " FROM whatiftables AS t"
    " JOIN whatifdetails AS d1 ON d1.id = t.detail1"
    " JOIN whatifdetails AS d2 ON d2.id = t.detail2"
    " WHERE t.mtype = :mtype AND d1.mtype = :mtype AND d2.mtype = :mtype AND t.tablename = :tablename"
    " ORDER BY t.rowid;";

// TABLE7 holds the rows with i % 40 = 7, that is 7, 47 and so on up to 367, ten pairs in all. The
// first one, i = 7, joins detail 1 + 259 = 260 with detail 1 + 650 % 400 = 251.
void BM_GetWhatIfTable(benchmark::State& state) {
    Catalogue();
    std::size_t rows = 0;
    for (auto _ : state) rows = MasterDatabase::GetWhatIfTable("RO", "TABLE7").size();
    state.counters["rows"] = static_cast<double>(rows);
}
BENCHMARK(BM_GetWhatIfTable)->Unit(benchmark::kMillisecond);

void BM_GetWhatIfTable_Stock(benchmark::State& state) {
    Catalogue();
    Stock(state, kWhatIfSql, {std::string("RO"), std::string("TABLE7")});
}
BENCHMARK(BM_GetWhatIfTable_Stock)->Unit(benchmark::kMillisecond);

// For scale: the statement as first written, whose two unaliased joins of
// whatifdetails multiply every pair by details^2 before DISTINCT folds them.
// One iteration only: it takes seconds.
void BM_GetWhatIfTable_FirstStatement_Stock(benchmark::State& state) {
    Catalogue();
    // With 400 details, each of the ten pairs of TABLE7 is repeated 400 * 400 = 160,000 times, so
    // DISTINCT has 1.6 million rows to fold back into ten. The values are literals here, so
    // nothing is bound.
    Stock(state,
          "SELECT DISTINCT t.rowid, d1.label, d1.detail, d1.liquidid, d1.stepid, d1.filterid, d1.compartid,"
          " d1.compid, d1.type, d2.label, d2.detail, d2.liquidid, d2.stepid, d2.filterid, d2.compartid, d2.compid,"
          " d2.type FROM whatiftables AS t, whatifdetails AS d1, whatifdetails AS d2"
          " JOIN whatifdetails ON d1.id = t.detail1 JOIN whatifdetails ON d2.id = t.detail2"
          " WHERE t.mtype = 'RO' AND d1.mtype = 'RO' AND d2.mtype = 'RO' AND t.tablename = 'TABLE7'"
          " ORDER BY t.rowid;",
          {});
}
BENCHMARK(BM_GetWhatIfTable_FirstStatement_Stock)->Iterations(1)->Unit(benchmark::kMillisecond);

// ---- Reverse-osmosis elements -----------------------------------------------------

std::string ROElementsSql() {
    // Joins settings six times, once per value, so that each element comes out as a single row.
    // The text ends in "and" here and after each pass of the loop, leaving the last condition to
    // close it.
    std::string sql =
        "SELECT m.elementname, m.elementtype, m.status, s1.vdefault as permeateflow, s2.vdefault as saltrejection,"
        " CAST(s3.vdefault AS VARCHAR) as comment, s4.vdefault as diameter, s5.vdefault as feedspacer,"
        " s6.vdefault as area FROM membranes m, settings s1, settings s2, settings s3, settings s4, settings s5,"
        " settings s6 WHERE m.mtype=:mtype and m.status <> 'N' and";
    // The order must follow the aliases in the SELECT: the fourth name belongs to s4, which is
    // read as the diameter and tested again in the last condition.
    const char* names[6] = {"nom.flow.perm", "nom.salt.rejection", "element.comment",
                            "element.size",  "feed.spacer",        "nom.membrane.area"};
    for (int i = 1; i <= 6; ++i) {
        const std::string s = "s" + std::to_string(i);
        sql += " " + s + ".mtype=:mtype and " + s + ".processid='-' and " + s + ".resin=m.elementname and " + s +
               ".regid='-' and " + s + ".vname='" + names[i - 1] + "' and";
    }
    // Lets both generated sizes, 203.2 and 101.6, through, to match DiameterConstraint::All in the
    // twin benchmark.
    return sql + " CAST(s4.vdefault AS FLOAT) >= 0.0;";
}

void BM_GetROElements(benchmark::State& state) {
    Catalogue();
    std::size_t rows = 0;
    for (auto _ : state) rows = MasterDatabase::GetROElements("RO", DiameterConstraint::All).size();
    state.counters["rows"] = static_cast<double>(rows);
}
BENCHMARK(BM_GetROElements)->Unit(benchmark::kMillisecond);

// Returns 270 rows: every tenth of the 300 elements has status 'N' and is left out. The 'IX'
// settings and 'other.value' match no join and only make the table larger to search.
void BM_GetROElements_Stock(benchmark::State& state) {
    Catalogue();
    Stock(state, ROElementsSql(), {std::string("RO")});
}
BENCHMARK(BM_GetROElements_Stock)->Unit(benchmark::kMillisecond);

// ---- Product lists -----------------------------------------------------------------

void BM_ProdScout_GetAppNodes(benchmark::State& state) {
    Catalogue();
    std::size_t rows = 0;
    for (auto _ : state) rows = MasterDatabase::ProdScout_GetAppNodes().size();
    state.counters["rows"] = static_cast<double>(rows);
}
BENCHMARK(BM_ProdScout_GetAppNodes)->Unit(benchmark::kMillisecond);

// Gives one row for each of the 127 nodes. The subquery counts distinct products whose leaf has an
// lvisit within the node's range, so the root, with 1 to 254, counts all 500.
void BM_ProdScout_GetAppNodes_Stock(benchmark::State& state) {
    Catalogue();
    Stock(
        state,
        "select p.nodeid, p.parentid, p.nodelevel, p.lvisit, p.rvisit, p.application, (SELECT COUNT(DISTINCT u.prodid)"
        " FROM productuse u, productscout q WHERE u.produse = q.nodeid AND q.lvisit >= p.lvisit"
        " AND q.lvisit <= p.rvisit) AS pcount from productscout p order by p.lvisit;",
        {});
}
BENCHMARK(BM_ProdScout_GetAppNodes_Stock)->Unit(benchmark::kMillisecond);

void BM_ProdScout_GetProductInfos(benchmark::State& state) {
    Catalogue();
    std::size_t rows = 0;
    for (auto _ : state) rows = MasterDatabase::ProdScout_GetProductInfos().size();
    state.counters["rows"] = static_cast<double>(rows);
}
BENCHMARK(BM_ProdScout_GetProductInfos)->Unit(benchmark::kMillisecond);

// Runs 501 statements per iteration: the list itself and one applications lookup for each of its
// 500 products. Names sort as text, so 'Product 10' comes before 'Product 2'.
void BM_ProdScout_GetProductInfos_Stock(benchmark::State& state) {
    Catalogue();
    StockProducts(state, "SELECT prodid, prodname, prodtype FROM productinfo ORDER BY prodname;", {});
}
BENCHMARK(BM_ProdScout_GetProductInfos_Stock)->Unit(benchmark::kMillisecond);

// Products used at leaf 71.
void BM_ProdScout_GetProductInfosByLeaf(benchmark::State& state) {
    Catalogue();
    std::size_t rows = 0;
    for (auto _ : state) rows = MasterDatabase::ProdScout_GetProductInfosByLeaf({71}).size();
    state.counters["rows"] = static_cast<double>(rows);
}
BENCHMARK(BM_ProdScout_GetProductInfosByLeaf)->Unit(benchmark::kMillisecond);

// The values are the leaf and the number of leaves asked for, which the count of matching uses
// must equal. Leaf 71 needs i * k % 64 = 7, which each of the three multipliers meets for 8
// products, giving 24 rows.
void BM_ProdScout_GetProductInfosByLeaf_Stock(benchmark::State& state) {
    Catalogue();
    StockProducts(state,
                  "SELECT p.prodid, p.prodname, p.prodtype FROM productinfo p WHERE (SELECT COUNT(*) FROM productuse u"
                  " WHERE u.prodid=p.prodid AND u.produse in (:leaf0) ) = :applicationSize; ",
                  {71, 1});
}
BENCHMARK(BM_ProdScout_GetProductInfosByLeaf_Stock)->Unit(benchmark::kMillisecond);

// Reads the range from the file rather than repeating the tree's arithmetic. Node 2 is the left
// child of the root (1 to 254), so it gets 1 + 1 = 2 and 1 + 127 - 1 = 127. The columns are read
// before the statement is finalized, as they are gone afterwards.
std::pair<int, int> SubtreeOfNode2() {
    sqlite3_stmt* st = Prepare("SELECT lvisit, rvisit FROM productscout WHERE nodeid = 2");
    sqlite3_step(st);
    const std::pair<int, int> range{sqlite3_column_int(st, 0), sqlite3_column_int(st, 1)};
    sqlite3_finalize(st);
    return range;
}

void BM_ProdScout_GetProductInfosByNode(benchmark::State& state) {
    Catalogue();
    // Looked up outside the loop, so this extra query isn't part of the measured time.
    const auto subtree = SubtreeOfNode2();
    std::size_t rows = 0;
    for (auto _ : state) rows = MasterDatabase::ProdScout_GetProductInfosByNode({subtree}).size();
    state.counters["rows"] = static_cast<double>(rows);
}
BENCHMARK(BM_ProdScout_GetProductInfosByNode)->Unit(benchmark::kMillisecond);

void BM_ProdScout_GetProductInfosByNode_Stock(benchmark::State& state) {
    Catalogue();
    const auto subtree = SubtreeOfNode2();
    // The range is bound in the order :lo0, :hi0. EXISTS lists a product once, however many of its
    // leaves lie under the node.
    StockProducts(state,
                  "SELECT p.prodid, prodname, prodtype FROM productinfo p WHERE EXISTS (SELECT prodid FROM productuse"
                  " WHERE prodid=p.prodid AND EXISTS (SELECT nodeid FROM productscout WHERE nodeid=produse"
                  " AND lvisit >= :lo0 AND lvisit <= :hi0));",
                  {subtree.first, subtree.second});
}
BENCHMARK(BM_ProdScout_GetProductInfosByNode_Stock)->Unit(benchmark::kMillisecond);

} // namespace

// Runs the benchmarks that the BENCHMARK lines registered during static initialisation. With a
// filter, the first selected one builds the catalogue, so none relies on another having run before
// it.
BENCHMARK_MAIN();
