// The water library: the catalogue's read-only library (MasterDatabase) and the
// user's library in the project database (ProjectDatabase).
#include <aquadata/masterdatabase.h>
#include <aquadata/projectdatabase.h>

#include "catalogue/catalogue_rows.h"

#include <stdexcept>

using namespace aquadata;
using namespace aquadata::catalogue;

namespace {

// Reads the water library from two databases and edits the user's part of it. The catalogue tables
// are read through Master(), the user_ tables through the project connection, and the same
// functions turn the rows of both into records, so the statements on both sides must keep the same
// column order. Analysis values belong to a water and a water to a country. The public writes run
// through InOneTransaction: their helpers throw on failure, and the caller sees false or -1 with
// nothing stored.
SociDatabase& Project() { return DbHolders::CheckedProject(); }

// Expects id, category name and the user entry mark in this order.
std::vector<DBObjects::WaterLibCategory> Categories(const std::vector<DbRow>& rows) {
    std::vector<DBObjects::WaterLibCategory> result;
    result.reserve(rows.size());
    for (const auto& row : rows)
        result.push_back(DBObjects::WaterLibCategory{Int(row, 0), Text(row, 1), IsOne(row, 2)});
    return result;
}

// Shared by the country lists and the search for a single user country, so a change of columns
// affects all their statements.
DBObjects::WaterLibCountry CountryFromRow(const DbRow& row) {
    return DBObjects::WaterLibCountry{Int(row, 0), Int(row, 1), Text(row, 2), Int(row, 3)};
}

std::vector<DBObjects::WaterLibCountry> Countries(const std::vector<DbRow>& rows) {
    std::vector<DBObjects::WaterLibCountry> result;
    result.reserve(rows.size());
    for (const auto& row : rows) result.push_back(CountryFromRow(row));
    return result;
}

// The third column is the country's name, which the statements take from the joined country table,
// not the country id stored with the water.
std::vector<DBObjects::WaterLibWater> Waters(const std::vector<DbRow>& rows) {
    std::vector<DBObjects::WaterLibWater> result;
    result.reserve(rows.size());
    for (const auto& row : rows)
        result.push_back(
            DBObjects::WaterLibWater{Int(row, 0), Int(row, 1), Text(row, 2), Text(row, 3), Text(row, 4), Int(row, 5)});
    return result;
}

// Apart from the water id the cells are read as texts, the value included.
std::vector<DBObjects::WaterLibAttr> Analysis(const std::vector<DbRow>& rows) {
    std::vector<DBObjects::WaterLibAttr> result;
    result.reserve(rows.size());
    for (const auto& row : rows)
        result.push_back(DBObjects::WaterLibAttr{Int(row, 0), Text(row, 1), Text(row, 2), Text(row, 3), Text(row, 4)});
    return result;
}

// The tree passes [category] for a category node and [country, category] for a
// country node; anything else means the whole library.
std::pair<std::string, std::string> CriteriaTexts(const std::vector<int>& criteria) {
    // "%" is the LIKE pattern for no restriction. {3} gives category "3" and any country; {7, 3}
    // gives category "3" and country "7"; an empty list or one with three entries gives "%" for
    // both.
    std::string category = "%";
    std::string country = "%";
    if (criteria.size() == 1) {
        category = std::to_string(criteria[0]);
    } else if (criteria.size() == 2) {
        // The country comes first in the input but second in the returned pair, so the two
        // positions are swapped here.
        category = std::to_string(criteria[1]);
        country = std::to_string(criteria[0]);
    }
    return {category, country};
}

// Turns an id into a LIKE pattern. -1 becomes "%"; 42 becomes "42", which has no wildcard and so
// matches just 42.
std::string IdPattern(long id) { return id == -1 ? std::string("%") : std::to_string(id); }

// Shared start of the user water queries. It ends after the JOIN without a blank, so the text
// added to it must begin with one. The columns are those that Waters reads.
const char* const kUserWaterColumns =
    "SELECT user_waterlibwaters.id, user_waterlibcountries.category,"
    "             user_waterlibcountries.country, place, name, user_waterlibwaters.userEntry"
    "       FROM user_waterlibwaters"
    "       JOIN user_waterlibcountries ON user_waterlibwaters.country = user_waterlibcountries.id";

// Why a write failed, in words a user can be shown: the database's own
// message, without the statement and values SOCI adds as context and without
// the name of its backend function ("sqlite3_statement_backend::loadOne: ").
std::string Reason(const std::exception& e) {
    // The pointer form of dynamic_cast gives null for other exceptions, such as the one RequireRow
    // throws, and their text is used unchanged.
    const auto* error = dynamic_cast<const soci::soci_error*>(&e);
    if (error == nullptr) return e.what();
    std::string message = error->get_error_message();
    const std::size_t colon = message.find(": ");
    // The prefix goes only if the first ": " comes after a "::" and no blank stands before it. In
    // "sqlite3_statement_backend::loadOne: UNIQUE failed" the "::" is at 25, the colon at 34 and
    // the first blank at 35, so 36 characters are cut and "UNIQUE failed" stays. A message like
    // "disk error: full" has no "::" and is kept whole.
    if (colon != std::string::npos && message.find("::") < colon && message.find(' ') > colon)
        message.erase(0, colon + 2);
    return message;
}

// Runs `work` inside one transaction of the project database; any failure
// rolls everything back and answers false, with its reason in `whyNot` when
// that is not null.
template <class Work>
bool InOneTransaction(std::string* whyNot, Work&& work) {
    try {
        // Fetched inside the try, so an exception raised while getting the connection is also
        // answered with false.
        auto& db = Project();
        // Declared inside the try block: when `work` throws, the savepoint is destroyed before the
        // handler runs, which ends the unit without a commit.
        SociDatabase::Savepoint unit(db);
        // The result of `work` is not looked at, so it has to throw to report a failure.
        work(db);
        unit.Commit();
        return true;
    } catch (const std::exception& e) {
        // Written on failure only; after a success the caller's text is unchanged. An exception
        // not derived from std::exception passes through to the caller.
        if (whyNot != nullptr) *whyNot = Reason(e);
        return false;
    }
}

} // namespace

// ---- Catalogue library ---------------------------------------------------------

std::vector<DBObjects::WaterLibCategory> MasterDatabase::WaterLib_GetCategories() {
    auto& db = Master();
    return Categories(db.Select(
        "SELECT id, category, userEntry               FROM waterlibcategories               ORDER BY category;"));
}

// The category id is compared for equality, so there is no value that asks for the countries of
// all categories.
std::vector<DBObjects::WaterLibCountry> MasterDatabase::WaterLib_GetCountries(int categoryId) {
    auto& db = Master();
    return Countries(db.Select("SELECT id, category, country, userEntry               FROM waterlibcountries"
                               "               WHERE category = :catId               ORDER BY country;",
                               categoryId));
}

std::vector<DBObjects::WaterLibWater> MasterDatabase::WaterLib_GetWatersByCriteria(std::vector<int> criteria) {
    auto& db = Master();
    // The filter works on the category and country ids stored with the water, while the returned
    // texts come from the country table. Because of the inner join, a water whose country row is
    // missing does not appear.
    const auto [category, country] = CriteriaTexts(criteria);
    return Waters(
        db.SelectBound("SELECT waterlibwaters.id, waterlibcountries.category, waterlibcountries.country, place, name,"
                       " waterlibwaters.userEntry   FROM waterlibwaters"
                       "   JOIN waterlibcountries ON waterlibwaters.country = waterlibcountries.id"
                       "   WHERE waterlibwaters.category LIKE :catId   AND waterlibwaters.country LIKE :countryId"
                       "   ORDER BY waterlibcountries.country, place, name;",
                       {category, country}));
}

// An unknown water and a water without values both give an empty list.
std::vector<DBObjects::WaterLibAttr> MasterDatabase::WaterLib_GetAnalysisById(int waterId) {
    auto& db = Master();
    return Analysis(db.Select(
        "SELECT water, name, label, value, unit               FROM waterlibattr               WHERE water=:waterId"
        "               ORDER BY label;",
        waterId));
}

// ---- User library ----------------------------------------------------------------

std::vector<DBObjects::WaterLibCategory> ProjectDatabase::WaterLib_GetUserCategories() {
    auto& db = Project();
    // SELECT * makes the table's own column order part of the contract with Categories: id,
    // category, userEntry.
    return Categories(db.Select("SELECT * FROM user_waterlibcategories;"));
}

std::vector<DBObjects::WaterLibCountry> ProjectDatabase::WaterLib_GetUserCountries(int categoryId) {
    auto& db = Project();
    return Countries(db.SelectBound("SELECT id, category, country, userEntry               FROM user_waterlibcountries"
                                    "               WHERE category=:catId               ORDER BY country;",
                                    {categoryId}));
}

DBObjects::WaterLibCountry ProjectDatabase::WaterLib_GetUserCountry(const std::string& country) {
    auto& db = Project();
    const auto rows = db.SelectBound("SELECT id, category, country, userEntry               FROM user_waterlibcountries"
                                     "               WHERE country=:country;",
                                     {country});
    // The id -1 marks "not found" and has to be tested before the record is used.
    if (rows.empty()) return DBObjects::WaterLibCountry{-1, 0, std::string(), 0};
    return CountryFromRow(rows.front());
}

std::vector<DBObjects::WaterLibWater>
ProjectDatabase::WaterLib_GetUserWatersByCriteria(const std::vector<int>& criteria) {
    auto& db = Project();
    const auto [category, country] = CriteriaTexts(criteria);
    return Waters(db.SelectBound(std::string(kUserWaterColumns) +
                                     "       WHERE user_waterlibwaters.category LIKE :catId"
                                     "       AND user_waterlibwaters.country LIKE :countryId"
                                     "       ORDER BY user_waterlibcountries.country, place, name;",
                                 {category, country}));
}

// An id of -1 leaves that filter open. Place and water source are used as LIKE patterns as they
// are, so % and _ in them are wildcards; WaterLib_FindUserWater is the one to use for an exact
// match.
std::vector<DBObjects::WaterLibWater> ProjectDatabase::WaterLib_GetUserWatersByValues(long countryId,
                                                                                      const std::string& place,
                                                                                      const std::string& waterSource,
                                                                                      int waterId) {
    auto& db = Project();
    // The water id is bound first although it is the last parameter, because its condition stands
    // first in the SQL.
    return Waters(db.SelectBound(std::string(kUserWaterColumns) +
                                     "       WHERE user_waterlibwaters.id LIKE :waterId"
                                     "       AND user_waterlibwaters.country LIKE :countryId"
                                     "       AND user_waterlibwaters.place LIKE :place"
                                     "       AND user_waterlibwaters.name LIKE :waterSource"
                                     "       ORDER BY user_waterlibcountries.country, place, name;",
                                 {IdPattern(waterId), IdPattern(countryId), place, waterSource}));
}

// Finds the water that a save would overwrite. Sorting by id makes the choice definite: if the
// same country, place and source are stored twice, the lower id is returned.
DBObjects::WaterLibWater ProjectDatabase::WaterLib_FindUserWater(long countryId, const std::string& place,
                                                                 const std::string& waterSource) {
    auto& db = Project();
    // Plain equality (binary collation): no pattern characters, no case folding.
    const auto rows =
        db.SelectBound(std::string(kUserWaterColumns) + "       WHERE user_waterlibwaters.country = :countryId"
                                                        "       AND user_waterlibwaters.place = :place"
                                                        "       AND user_waterlibwaters.name = :waterSource"
                                                        "       ORDER BY user_waterlibwaters.id;",
                       {static_cast<int>(countryId), place, waterSource});
    // WaterLib_SaveUserWaterWithAnalysis relies on this -1 to tell a new water from an existing
    // one.
    if (rows.empty()) return DBObjects::WaterLibWater{-1, 0, {}, {}, {}, 0};
    return Waters(rows).front();
}

std::vector<DBObjects::WaterLibAttr> ProjectDatabase::WaterLib_GetUserAnalysisById(int waterId) {
    auto& db = Project();
    // The CAST delivers the value as text whatever type is stored, since Analysis reads that cell
    // with Text.
    return Analysis(
        db.SelectBound("SELECT water, name, label, CAST(value AS VARCHAR), unit               FROM user_waterlibattr"
                       "               WHERE water=:waterId               ORDER BY label;",
                       {waterId}));
}

int ProjectDatabase::GetNextWaterLibCountryId() {
    // MAX gives NULL on an empty table; COALESCE turns it into 0, so the first id can be worked
    // out the same way as later ones.
    return aquadata::NextProjectTableId("SELECT COALESCE(MAX(id), 0) FROM user_waterlibcountries;");
}

int ProjectDatabase::GetNextWaterLibWatersId() {
    return aquadata::NextProjectTableId("SELECT COALESCE(MAX(id), 0) FROM user_waterlibwaters;");
}

namespace {

// A water or an analysis value is only stored below an existing parent, so a
// later parent of that id can't inherit it.
void RequireRow(SociDatabase& db, const std::string& table, int id) {
    int count = 0;
    // A table name can't be bound as a value, so it is joined into the SQL. The callers pass fixed
    // names; text from outside must not be used for `table`.
    db.SelectValue("SELECT COUNT(*) FROM " + table + " WHERE id=:id;", count, id);
    // The exception leaves `work`, so InOneTransaction rolls back and passes on a reason such as
    // "no row 12 in user_waterlibcountries".
    if (count == 0) throw std::runtime_error("no row " + std::to_string(id) + " in " + table);
}

void SaveDetail(SociDatabase& db, int waterId, const std::string& key, const std::string& label,
                const std::string& value, const std::string& unit) {
    // The bound values are local copies that live until the statement has run.
    std::string detail = key;
    std::string labelText = label;
    std::string valueText = value;
    std::string unitText = unit;
    // OR REPLACE removes a row that collides on a unique key of the table and inserts the new one,
    // where a plain INSERT would fail.
    auto st = db.Prepare("INSERT OR REPLACE INTO user_waterlibattr (water, name, label, value, unit)"
                         "                            VALUES (:waterId,                                   :detail,"
                         "                                   :label,                                   :value,"
                         "                                   :unit);",
                         waterId, detail, labelText, valueText, unitText);
    // true runs the statement together with its bound values in one step; an INSERT has no rows to
    // fetch afterwards.
    st.execute(true);
}

// An id that matches no row is not an error, so deleting something that is already gone succeeds.
void DeleteById(SociDatabase& db, const std::string& sql, int id) {
    auto st = db.Prepare(sql, id);
    st.execute(true);
}

} // namespace

// A plain INSERT with the id the caller chose. Saving does not update a country: a collision on a
// unique key fails and is reported in whyNot.
bool ProjectDatabase::WaterLib_SaveUserCountry(long countryId, const std::string& country, std::string* whyNot) {
    return InOneTransaction(whyNot, [&](SociDatabase& db) {
        int id = static_cast<int>(countryId);
        // Countries and waters written by this class get category 1, so a search by criteria finds
        // them with category 1 or with no category.
        int category = 1;
        std::string name = country;
        int userEntry = 1;
        auto st = db.Prepare("INSERT INTO user_waterlibcountries (id, category, country, userEntry)"
                             "                 VALUES (:id,                        :category,"
                             "                        :country,                        :userEntry);",
                             id, category, name, userEntry);
        st.execute(true);
    });
}

bool ProjectDatabase::WaterLib_SaveUserWater(long waterId, long countryId, const std::string& place,
                                             const std::string& waterSource) {
    return InOneTransaction(nullptr, [&](SociDatabase& db) {
        int id = static_cast<int>(waterId);
        int category = 1;
        int country = static_cast<int>(countryId);
        // Checked in the same transaction as the insert. If the country is missing, nothing is
        // stored and the caller gets false without a reason, as nullptr is passed for it.
        RequireRow(db, "user_waterlibcountries", country);
        std::string placeText = place;
        std::string source = waterSource;
        int userEntry = 1;
        auto st = db.Prepare("INSERT INTO user_waterlibwaters (id, category, country, place, name, userEntry)"
                             "                 VALUES (:waterId,                        :category,"
                             "                        :countryId,                        :place,"
                             "                        :name,                        :userEntry);",
                             id, category, country, placeText, source, userEntry);
        st.execute(true);
    });
}

bool ProjectDatabase::WaterLib_SaveUserLiquidDetail(long waterId, const std::string& detailName,
                                                    const std::string& detailClass, const std::string& label,
                                                    const std::string& value, const std::string& unit) {
    return InOneTransaction(nullptr, [&](SociDatabase& db) {
        RequireRow(db, "user_waterlibwaters", static_cast<int>(waterId));
        // The stored name is class and name joined by a slash: class "ion" and name "Ca" give
        // "ion/Ca".
        SaveDetail(db, static_cast<int>(waterId), detailClass + "/" + detailName, label, value, unit);
    });
}

// Stores a water with its analysis as one unit and returns its id, or -1 on failure. If country,
// place and source match an existing water exactly, that water keeps its id and just its analysis
// is replaced.
int ProjectDatabase::WaterLib_SaveUserWaterWithAnalysis(long countryId, const std::string& place,
                                                        const std::string& waterSource,
                                                        const std::vector<DBObjects::WaterLibAttr>& analysis,
                                                        std::string* whyNot) {
    // Lives outside the lambda so that the id can be returned after the transaction has ended.
    int waterId = -1;
    const bool saved = InOneTransaction(whyNot, [&](SociDatabase& db) {
        const auto existing = WaterLib_FindUserWater(countryId, place, waterSource);
        waterId = existing.id;
        if (waterId == -1) {
            // Needed for a new water only; an existing one was found through a join with its
            // country, so that row is there.
            RequireRow(db, "user_waterlibcountries", static_cast<int>(countryId));
            // The id is worked out inside the transaction, directly before the insert that uses
            // it.
            waterId = GetNextWaterLibWatersId();
            int id = waterId;
            int category = 1;
            int country = static_cast<int>(countryId);
            std::string placeText = place;
            std::string source = waterSource;
            int userEntry = 1;
            auto st = db.Prepare("INSERT INTO user_waterlibwaters (id, category, country, place, name, userEntry)"
                                 " VALUES (:waterId, :category, :countryId, :place, :name, :userEntry);",
                                 id, category, country, placeText, source, userEntry);
            st.execute(true);
        } else {
            // Overwriting a water replaces its whole analysis.
            DeleteById(db, "DELETE FROM user_waterlibattr WHERE water=:waterId;", waterId);
        }
        // attr.name is stored as it is, so it must already have the "class/name" form that
        // WaterLib_SaveUserLiquidDetail builds. An empty analysis leaves the water without values.
        // One failing value undoes the whole save, including the removal of the old analysis.
        for (const auto& attr : analysis) SaveDetail(db, waterId, attr.name, attr.label, attr.value, attr.unit);
    });
    // After a rollback waterId can still hold the id of a water that was not stored, so `saved`
    // decides.
    return saved ? waterId : -1;
}

bool ProjectDatabase::WaterLib_DeleteUserCountry(int countryId) {
    return InOneTransaction(nullptr, [&](SociDatabase& db) {
        // The order matters: the analysis rows are found through the waters of the country, so
        // they must go while those waters still exist. The waters follow, and the country goes
        // last.
        DeleteById(db,
                   "DELETE FROM user_waterlibattr WHERE water IN"
                   " (SELECT id FROM user_waterlibwaters WHERE country=:countryId);",
                   countryId);
        DeleteById(db, "DELETE FROM user_waterlibwaters WHERE country=:countryId;", countryId);
        DeleteById(db, "DELETE FROM user_waterlibcountries                 WHERE id=:countryId;", countryId);
    });
}

bool ProjectDatabase::WaterLib_DeleteUserWater(int waterId) {
    return InOneTransaction(nullptr, [&](SociDatabase& db) {
        // The values go before the water they belong to, so no step leaves values without a
        // parent.
        DeleteById(db, "DELETE FROM user_waterlibattr WHERE water=:waterId;", waterId);
        DeleteById(db, "DELETE FROM user_waterlibwaters               WHERE id=:waterId;", waterId);
    });
}
