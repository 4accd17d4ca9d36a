/*
 * Reads and writes the project database's parameters, dialog flags, conversion rates and
 * compounds, using the session in DbHolders, without which the database calls throw. Parameters
 * are stored as text: the typed getters share one read and differ in the conversion, while the
 * setters format the value and share one write. Compound queries select the same columns in the
 * same order and turn rows into records through one function. Element searches take two steps, a
 * broad SQL match and then an exact symbol test on the formula. Changes that look before they
 * write do both inside a savepoint.
 */
#include <aquadata/projectdatabase.h>

#include "socidatabase.h"

#include <locale>
#include <sstream>

using aquadata::Cell;
using aquadata::DbHolders;
using aquadata::DbParam;
using aquadata::DbRow;
using aquadata::SociDatabase;

namespace {

// Other spellings read as false, including "yes", "tRUE" and "2". The "1" also covers a flag
// stored through the int setter.
bool IsTrueText(const std::string& text) { return text == "true" || text == "TRUE" || text == "True" || text == "1"; }

// Formatted stream read, locale-neutral: "12abc" gives 12, "abc" gives 0.
template <class T>
T ReadNumber(const std::string& text) {
    std::istringstream in(text);
    // Under a global locale with a decimal comma, "2.5" would otherwise stop at the point and read
    // as 2.
    in.imbue(std::locale::classic());
    T value{};
    in >> value;
    return value;
}

// The stored text of a parameter. Returns false when the statement failed;
// `found` tells whether exactly one row came back.
bool ReadParameterText(const std::string& name, std::string& text, bool& found) {
    // Outside the try on purpose of the result: a missing connection throws, while a failing query
    // only returns false.
    auto& db = DbHolders::CheckedProject();
    found = false;
    try {
        // The cast makes a value stored as a number arrive as text, which the string cell below
        // requires. A NULL value raises a cell error and so counts as a failed read.
        const auto rows = db.Select("SELECT CAST(pvalue as TEXT) FROM user_params WHERE pname =:pname;", name);
        if (rows.size() == 1) {
            text = Cell<std::string>(rows.front(), 0);
            found = true;
        }
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

// Sets value in each case: the converted text when one row was found, otherwise def. The result
// reports only whether the read worked, so an absent name gives def and true, and a failed query
// gives def and false.
template <class T, class Convert>
bool GetParameter(const std::string& name, T& value, const T& def, Convert convert) {
    std::string text;
    bool found = false;
    const bool ok = ReadParameterText(name, text, found);
    value = found ? convert(text) : def;
    return ok;
}

// The type is stored beside the text, but the getters here never select it; the overload the
// caller picks decides the conversion. A failed statement returns false, whereas a missing
// connection throws.
bool WriteParameter(const std::string& name, const std::string& type, const std::string& text) {
    auto& db = DbHolders::CheckedProject();
    try {
        std::string n = name, t = type, v = text;
        // The statement binds n, t and v by reference and by position, so they must live until
        // execute and keep the order of the placeholders.
        db.Prepare("INSERT OR REPLACE                 INTO user_params (pname, ptype, pvalue )"
                   "                 VALUES (:pname, :ptype, :pvalue)",
                   n, t, v)
            .execute(true);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

// A NULL text (an imported compound without a category, say) reads as an
// empty text instead of making the whole list fail.
#define AQUA_COMPOUND_COLUMNS                                                                                          \
    "SELECT rowid, COALESCE(baseElement, ''), COALESCE(name, ''), COALESCE(formula, ''), pka, valency,"                \
    " oxidationNrCommon, conjugate, ionicCharge, COALESCE(category, '')"
// The trailing blank lets callers append WHERE or ORDER BY directly. The column list is a macro so
// that another query can join it to its own FROM text as one literal.
constexpr const char* kCompoundColumns = AQUA_COMPOUND_COLUMNS " FROM user_compounds ";

// The indexes follow the SELECT list above, so a column added or moved there must be changed here
// too. Only the text columns have a NULL fallback; a NULL in pka or another number still makes the
// query throw.
DBObjects::Compound CompoundFromRow(const DbRow& row) {
    return DBObjects::Compound(Cell<int>(row, 0), Cell<std::string>(row, 1), Cell<std::string>(row, 2),
                               Cell<std::string>(row, 3), Cell<double>(row, 4), Cell<int>(row, 5), Cell<int>(row, 6),
                               Cell<int>(row, 7), Cell<int>(row, 8), Cell<std::string>(row, 9));
}

// With a null element each row is kept. Otherwise the formula decides, so a row that SQL matched
// through baseElement alone is dropped when its formula lacks the symbol.
std::vector<DBObjects::Compound> CompoundsFromRows(const std::vector<DbRow>& rows, const std::string* element) {
    std::vector<DBObjects::Compound> result;
    result.reserve(rows.size());
    for (const auto& row : rows) {
        auto compound = CompoundFromRow(row);
        if (element && !FormulaContainsElement(compound.formula, *element)) continue;
        result.push_back(std::move(compound));
    }
    return result;
}

} // namespace

// Cuts the formula into symbols, each one capital plus the lower-case letters after it, and
// compares whole symbols with case. For "CaCO3" the symbols are "Ca", "C" and "O", so "C" is
// found; in "CaO" it is not. An element with two capitals, such as "CO", can never match.
bool FormulaContainsElement(const std::string& formula, const std::string& element) {
    if (element.empty()) return false;
    const auto isUpper = [](char c) { return c >= 'A' && c <= 'Z'; };
    const auto isLower = [](char c) { return c >= 'a' && c <= 'z'; };
    for (std::size_t i = 0; i < formula.size();) {
        if (!isUpper(formula[i])) {
            ++i;
            continue;
        }
        std::size_t end = i + 1;
        while (end < formula.size() && isLower(formula[end])) ++end;
        if (formula.compare(i, end - i, element) == 0) return true;
        // Continues after the whole symbol; the digits and brackets that may follow are skipped by
        // the branch above.
        i = end;
    }
    return false;
}

bool ProjectDatabase::GetUserParameter(const std::string& name, int& value, const int& def) {
    return GetParameter(name, value, def, ReadNumber<int>);
}

bool ProjectDatabase::GetUserParameter(const std::string& name, long& value, const long& def) {
    return GetParameter(name, value, def, ReadNumber<long>);
}

bool ProjectDatabase::GetUserParameter(const std::string& name, double& value, const double& def) {
    return GetParameter(name, value, def, ReadNumber<double>);
}

bool ProjectDatabase::GetUserParameter(const std::string& name, std::string& value, const std::string& def) {
    return GetParameter(name, value, def, [](const std::string& t) { return t; });
}

bool ProjectDatabase::GetUserParameter(const std::string& name, bool& value, const bool& def) {
    return GetParameter(name, value, def, IsTrueText);
}

bool ProjectDatabase::SetUserParameter(const std::string& name, const std::string& value) {
    return WriteParameter(name, "string", value);
}

bool ProjectDatabase::SetUserParameter(const std::string& name, int value) {
    return WriteParameter(name, "int", std::to_string(value));
}

bool ProjectDatabase::SetUserParameter(const std::string& name, long value) {
    return WriteParameter(name, "long", std::to_string(value));
}

// The rounding is permanent: 1234567 is stored as "1.23457e+06" and reads back as 1234570. The
// long getter would stop at the point and return 1.
bool ProjectDatabase::SetUserParameter(const std::string& name, double value) {
    std::ostringstream out;
    out.imbue(std::locale::classic());
    out << value; // six significant digits, as %g
    return WriteParameter(name, "double", out.str());
}

// The result of the read can be ignored because value becomes "0" both when the entry is absent
// and when the query fails.
std::string ProjectDatabase::GetLastAccess() {
    std::string value;
    GetUserParameter("last_access", value, std::string("0"));
    return value;
}

void ProjectDatabase::SetLastAccess(const std::string& value) { WriteParameter("last_access", "date", value); }

// Adds the flag as false only when the name is absent, so a stored choice survives repeated calls.
// The insert names no columns and therefore relies on the table having exactly name, type and
// value in that order.
void ProjectDatabase::CreateKeyForBoolIfNotExistsInUserParams(const std::string& key) {
    auto& db = DbHolders::CheckedProject();
    SociDatabase::Savepoint tx(db);
    if (db.Select("select pname from user_params where pname=:pname", key).empty())
        db.Execute("insert into user_params values(:key, 'bool',   'false')", key);
    tx.Commit();
}

// An absent key reads as false. Unlike the parameter getters, a failing query throws here.
bool ProjectDatabase::GetNotShowDialogValue(const std::string& key) {
    auto& db = DbHolders::CheckedProject();
    const auto rows = db.Select("select CAST(pvalue as TEXT) from user_params where pname=:pname", key);
    return !rows.empty() && IsTrueText(Cell<std::string>(rows.front(), 0));
}

// A plain update, so a key without a row stays absent and no error is raised;
// CreateKeyForBoolIfNotExistsInUserParams has to add it first.
void ProjectDatabase::SetNotShowDialogValue(const std::string& key, bool flag) {
    auto& db = DbHolders::CheckedProject();
    std::string value = flag ? "true" : "false";
    std::string k = key;
    // Binding goes by position, so value comes before k, as in the SQL text.
    db.Prepare("update user_params set pvalue=:val where pname=:key", value, k).execute(true);
}

// An unknown currency gives 1.0, which leaves a multiplied amount unchanged. A failing query
// throws.
double ProjectDatabase::GetConversionRate(const std::string& currency) {
    auto& db = DbHolders::CheckedProject();
    const auto rows = db.Select("SELECT convrate FROM conversionrates WHERE currency=:currency;", currency);
    return rows.empty() ? 1.0 : Cell<double>(rows.front(), 0);
}

bool ProjectDatabase::SetConversionRate(const std::string& currency, double rate) {
    auto& db = DbHolders::CheckedProject();
    try {
        std::string c = currency;
        db.Prepare("INSERT OR REPLACE INTO conversionrates (currency,convrate)"
                   "                 VALUES (:currency, :conversionRate);",
                   c, rate)
            .execute(true);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

// An unknown rowid gives a default-constructed Compound rather than an error.
DBObjects::Compound ProjectDatabase::GetCompound(int rowid) {
    auto& db = DbHolders::CheckedProject();
    const auto rows = db.Select(std::string(kCompoundColumns) + "WHERE rowid=:id", rowid);
    return rows.empty() ? DBObjects::Compound() : CompoundFromRow(rows.front());
}

std::vector<DBObjects::Compound> ProjectDatabase::GetCompounds() {
    auto& db = DbHolders::CheckedProject();
    return CompoundsFromRows(db.Select(std::string(kCompoundColumns) + "ORDER BY name;"), nullptr);
}

// Joins whichever filters are set with AND. An empty element or "All" means no element filter, and
// an empty text or category is skipped too. For "Ca", no search text and category "Salt", the
// clause tests the element and then the category, with "Ca", "%Ca%" and "Salt" bound in that
// order.
std::vector<DBObjects::Compound>
ProjectDatabase::GetCompounds(const std::string& element, const std::string& searchText, const std::string& category) {
    auto& db = DbHolders::CheckedProject();
    const bool byElement = !element.empty() && element != "All";
    const bool bySearch = !searchText.empty();
    const bool byCategory = !category.empty();

    std::string sql = kCompoundColumns;
    std::vector<DbParam> values;
    // Stays "WHERE " until a condition has been added, so the first one opens the clause and later
    // ones extend it.
    const char* joiner = "WHERE ";
    if (byElement) {
        sql += "WHERE (baseElement = :paramElement OR formula LIKE :paramFormulaElement) ";
        values.emplace_back(element);
        values.emplace_back("%" + element + "%");
        joiner = "AND ";
    }
    if (bySearch) {
        sql +=
            std::string(joiner) +
            "(name LIKE :paramSearchName OR formula LIKE :paramSearchFormula OR category LIKE :paramSearchCategory) ";
        const std::string pattern = "%" + searchText + "%";
        // One pattern for each of the three placeholders, since values must match them in number
        // and order.
        values.insert(values.end(), {DbParam(pattern), DbParam(pattern), DbParam(pattern)});
        joiner = "AND ";
    }
    if (byCategory) {
        sql += std::string(joiner) + "category = :paramFilterCategory ";
        values.emplace_back(category);
    }
    sql += "ORDER BY name;";
    // LIKE ignores ASCII case and symbol borders, so "%C%" also finds "CaO"; the symbol test on
    // the next line removes such rows.
    const auto rows = values.empty() ? db.Select(sql) : db.SelectBound(sql, values);
    return CompoundsFromRows(rows, byElement ? &element : nullptr);
}

// The GLOB admits formulas containing the element's first letter, so "Ca" also fetches "CO2",
// which the symbol test then drops. An empty baseElement gives an empty list here, not all
// compounds as in the overload with three arguments.
std::vector<DBObjects::Compound> ProjectDatabase::GetCompounds(const std::string& baseElement) {
    auto& db = DbHolders::CheckedProject();
    const auto rows =
        db.Select(AQUA_COMPOUND_COLUMNS "\n        FROM user_compounds\n"
                                        "        WHERE baseElement = :baseElement\n"
                                        "        OR formula GLOB '*' || substr(:baseElement,1,1) || '*' \n"
                                        "        ORDER BY name;",
                  baseElement);
    return CompoundsFromRows(rows, &baseElement);
}

std::vector<std::string> ProjectDatabase::GetCompoundCategories() {
    auto& db = DbHolders::CheckedProject();
    // The comparison is not true for NULL either, so compounds without a category cannot raise a
    // cell error.
    const auto rows = db.Select("SELECT DISTINCT category FROM user_compounds WHERE category <> '' ORDER BY category;");
    std::vector<std::string> result;
    result.reserve(rows.size());
    for (const auto& row : rows) result.push_back(Cell<std::string>(row, 0));
    return result;
}

// Name and formula together identify the compound; the rowid passed in is ignored. A match keeps
// its rowid and has its other fields overwritten, otherwise a new row is added. If a statement
// throws, the savepoint rolls back.
void ProjectDatabase::InsertOrReplaceCompound(const DBObjects::Compound& compound) {
    auto& db = DbHolders::CheckedProject();
    DBObjects::Compound c = compound;
    SociDatabase::Savepoint tx(db);
    const auto rows =
        db.SelectBound("SELECT rowid FROM user_compounds WHERE name = :name AND formula = :formula LIMIT 1;",
                       {DbParam(c.name), DbParam(c.formula)});
    if (!rows.empty()) {
        int rowid = Cell<int>(rows.front(), 0);
        db.Prepare("UPDATE user_compounds SET baseElement = :baseElement, pka = :pka, valency = :valency,"
                   " oxidationNrCommon = :oxidationNrCommon, conjugate = :conjugate, ionicCharge = :ionicCharge,"
                   " category = :category WHERE rowid = :rowid;",
                   c.baseElement, c.pka, c.valency, c.oxidationNrCommon, c.conjugate, c.ionicCharge, c.category, rowid)
            .execute(true);
    } else {
        db.Prepare("INSERT INTO user_compounds (baseElement, name, formula, pka, valency, oxidationNrCommon,"
                   " conjugate, ionicCharge, category) VALUES (:baseElement, :name, :formula, :pka, :valency,"
                   " :oxidationNrCommon, :conjugate, :ionicCharge, :category);",
                   c.baseElement, c.name, c.formula, c.pka, c.valency, c.oxidationNrCommon, c.conjugate, c.ionicCharge,
                   c.category)
            .execute(true);
    }
    tx.Commit();
}

// Returns false when the rowid does not exist or another row already has this name and formula;
// SQL errors throw. Both early returns leave the savepoint uncommitted, so its destructor ends it.
bool ProjectDatabase::UpdateCompound(const DBObjects::Compound& compound) {
    auto& db = DbHolders::CheckedProject();
    const DBObjects::Compound& c = compound;
    SociDatabase::Savepoint tx(db);
    if (db.Select("SELECT rowid FROM user_compounds WHERE rowid = :rowid;", c.rowid).empty()) return false;
    // Excluding the compound's own rowid lets an edit that keeps name and formula pass.
    const auto clash = db.SelectBound("SELECT rowid FROM user_compounds WHERE name = :name AND formula = :formula"
                                      " AND rowid <> :rowid LIMIT 1;",
                                      {DbParam(c.name), DbParam(c.formula), DbParam(c.rowid)});
    if (!clash.empty()) return false;
    db.Prepare("UPDATE user_compounds SET baseElement = :baseElement, name = :name, formula = :formula, pka = :pka,"
               " valency = :valency, oxidationNrCommon = :oxidationNrCommon, conjugate = :conjugate,"
               " ionicCharge = :ionicCharge, category = :category WHERE rowid = :rowid;",
               c.baseElement, c.name, c.formula, c.pka, c.valency, c.oxidationNrCommon, c.conjugate, c.ionicCharge,
               c.category, c.rowid)
        .execute(true);
    tx.Commit();
    return true;
}

// Deleting a rowid that does not exist changes nothing and raises no error.
void ProjectDatabase::DeleteCompound(int rowid) {
    auto& db = DbHolders::CheckedProject();
    db.Prepare("DELETE FROM user_compounds WHERE rowid=:id;", rowid).execute(true);
}
