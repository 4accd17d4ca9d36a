// Water chemistry catalogue: elements, feed mediums, ions, unit sets, liquid
// settings, organics, water types and the Brix-to-viscosity table.
#include <aquadata/masterdatabase.h>

#include "catalogue/catalogue_rows.h"

#include <algorithm>

using namespace aquadata;
using namespace aquadata::catalogue;

namespace {

// Shared head of both element queries. The column order is a contract with ElementFromRow, which
// reads by index, so a column added or moved here must be moved there too. The text ends without a
// space, so whatever a caller appends has to start with one.
const char* const kElementColumns =
    "SELECT element, name, atomicmass, atomicnumber,               class, electronconfig, group1, group2,"
    "               period, state, oxidationnumbers, oxnumbercommon               FROM periodicsystem";

// Reads the twelve columns of kElementColumns by position, 0 to 11. Columns 3, 6, 8 and 11 are
// read as integers and column 2 as a real; the rest are text.
Element ElementFromRow(const DbRow& row) {
    return Element(Text(row, 0), Text(row, 1), Real(row, 2), Int(row, 3), Text(row, 4), Text(row, 5), Int(row, 6),
                   Text(row, 7), Int(row, 8), Text(row, 9), Text(row, 10), Int(row, 11));
}

// Expects rowid, mtype, id, name, tempmin, tempmax, density in exactly this order. Each feed
// medium query below spells out that list itself, so a change of order has to be made in all of
// them.
DBObjects::FeedMedium FeedMediumFromRow(const DbRow& row) {
    return DBObjects::FeedMedium{Int(row, 0),  Text(row, 1), Text(row, 2), Text(row, 3),
                                 Real(row, 4), Real(row, 5), Real(row, 6)};
}

// Keeps the order of the rows; no rows give an empty vector.
std::vector<DBObjects::FeedMedium> FeedMediums(const std::vector<DbRow>& rows) {
    std::vector<DBObjects::FeedMedium> result;
    result.reserve(rows.size());
    for (const auto& row : rows) result.push_back(FeedMediumFromRow(row));
    return result;
}

// Inserts the value at its sorted place unless an equal value is there already.
void InsertSortedUnique(std::vector<double>& axis, double value) {
    // The binary search relies on the axis being sorted already, which holds because axes start
    // empty and grow only through this function. With {10, 20} and 15 it stops at 20, and the
    // insert gives {10, 15, 20}; with 20 it stops at the equal value and nothing is added.
    const auto it = std::lower_bound(axis.begin(), axis.end(), value);
    // The end test must come first, since the end iterator may not be dereferenced. Equality is
    // exact, so two values that differ only by rounding become two axis entries.
    if (it == axis.end() || *it != value) axis.insert(it, value);
}

} // namespace

// Splits the flat rows into two axes without duplicates and one viscosity per row. Six rows
// covering 2 brix values at 3 temperatures give axes of length 2 and 3 and 6 viscosities.
DBObjects::LookupTableData MasterDatabase::GetBrixToViscosityTable() {
    auto& db = Master();
    const auto rows = db.Select("select brix, temperature, viscosity from brixtoviscosity");
    DBObjects::LookupTableData table;
    table.viscosity.reserve(rows.size());
    for (const auto& row : rows) {
        const double brix = Real(row, 0);
        const double temperature = Real(row, 1);
        const double viscosity = Real(row, 2);
        InsertSortedUnique(table.brix, brix);
        InsertSortedUnique(table.temperature, temperature);
        table.viscosity.push_back(viscosity);
    }
    return table;
}

// An unknown symbol gives a default Element rather than an error, so callers have to check for
// that themselves.
Element MasterDatabase::GetElementFromPeriodicSystem(const std::string& elementSymbol) {
    auto& db = Master();
    const auto rows =
        db.SelectBound(std::string(kElementColumns) + "               WHERE element=:elementSymbol;", {elementSymbol});
    if (rows.empty()) return {};
    return ElementFromRow(rows.front());
}

// Uses the same columns and row mapping as the single lookup, sorted by element symbol and not by
// atomic number.
std::vector<Element> MasterDatabase::GetElementsFromPeriodicSystem() {
    auto& db = Master();
    const auto rows = db.Select(std::string(kElementColumns) + "               ORDER BY element;");
    std::vector<Element> result;
    result.reserve(rows.size());
    for (const auto& row : rows) result.push_back(ElementFromRow(row));
    return result;
}

// Insists on exactly one match: an unknown id and an id that occurs twice both give a default
// record.
DBObjects::FeedMedium MasterDatabase::GetFeedMedium(const std::string& id) {
    auto& db = Master();
    const auto rows =
        db.SelectBound("SELECT rowid, mtype, id, name, tempmin, tempmax, density FROM feedmediums WHERE id=:id", {id});
    if (rows.size() != 1) return {};
    return FeedMediumFromRow(rows.front());
}

// Same result rules as the lookup by text id, but keyed by the row id that FeedMediumFromRow puts
// in the first field.
DBObjects::FeedMedium MasterDatabase::GetFeedMedium(int rowId) {
    auto& db = Master();
    const auto rows = db.SelectBound(
        "SELECT rowid, mtype, id, name, tempmin, tempmax, density FROM feedmediums WHERE rowid=:id", {rowId});
    if (rows.size() != 1) return {};
    return FeedMediumFromRow(rows.front());
}

// The module type and input mode are tested against the mapping table only. The mtype in each
// returned record is the one stored in feedmediums.
std::vector<DBObjects::FeedMedium> MasterDatabase::GetFeedMediums(const std::string& moduleType,
                                                                  const std::string& inputMode) {
    auto& db = Master();
    return FeedMediums(db.SelectBound(
        "SELECT feedmediums.rowid, feedmediums.mtype, feedmediums.id, feedmediums.name, feedmediums.tempmin,"
        "               feedmediums.tempmax, feedmediums.density               FROM feedmediums"
        "               JOIN inputmodetofeedmedium ON feedmediums.id = inputmodetofeedmedium.medium"
        "               WHERE inputmodetofeedmedium.mtype = :mtype"
        "               AND inputmodetofeedmedium.inputmode = :inputmode;",
        {moduleType, inputMode}));
}

// No filter and no ORDER BY, so callers must not rely on the order of the list.
std::vector<DBObjects::FeedMedium> MasterDatabase::GetFeedMediums() {
    auto& db = Master();
    return FeedMediums(db.Select("SELECT rowid, mtype, id, name, tempmin, tempmax, density FROM feedmediums;"));
}

// An unknown set name gives an empty list. The query asks for no particular order.
std::vector<std::string> MasterDatabase::GetIonUnitSet(const std::string& setName) {
    auto& db = Master();
    const auto rows =
        db.SelectBound("SELECT unit                 FROM unitsets                 WHERE unitset=:setName;", {setName});
    std::vector<std::string> result;
    result.reserve(rows.size());
    for (const auto& row : rows) result.push_back(Text(row, 0));
    return result;
}

// All three arguments are LIKE patterns and must match together. Passing % leaves a criterion
// open, while text without wildcards has to match the whole column. A null column fails even
// against %.
std::vector<DBObjects::Ion> MasterDatabase::GetIons(const std::string& ionIdPattern, const std::string& ionKindPattern,
                                                    const std::string& ionNamePattern) {
    auto& db = Master();
    const auto rows = db.SelectBound(
        "select ionid, ionkind, valency, meqlconv, molweight, condcoef, ionname, ionxml         from ions"
        "        where ionid LIKE :ionid and ionkind LIKE :ionkind and ionname LIKE :ionname;",
        {ionIdPattern, ionKindPattern, ionNamePattern});
    std::vector<DBObjects::Ion> result;
    result.reserve(rows.size());
    for (const auto& row : rows)
        result.push_back(DBObjects::Ion{Text(row, 0), Text(row, 1), Real(row, 2), Real(row, 3), Real(row, 4),
                                        Real(row, 5), Text(row, 6), Text(row, 7)});
    return result;
}

// Module type, liquid type and name together must select exactly one row, otherwise a default
// record is returned.
DBObjects::LiquidSetting MasterDatabase::GetLiquidSetting(const std::string& moduleType, int liquidType,
                                                          const std::string& name) {
    auto& db = Master();
    const auto rows = db.SelectBound(
        "SELECT mtype, liquidtype, name, type, unit, defaultval, range,                      minval, maxval"
        "               FROM liquidsettings               WHERE mtype=:mtype               AND liquidtype=:liquidtype"
        "               AND name=:name;",
        {moduleType, liquidType, name});
    if (rows.size() != 1) return {};
    const auto& row = rows.front();
    // The closing true is set only here, when a row was found.
    return DBObjects::LiquidSetting{Text(row, 0), Int(row, 1),  Text(row, 2), Text(row, 3), Text(row, 4),
                                    Text(row, 5), Text(row, 6), Real(row, 7), Real(row, 8), true};
}

// Sorted by seqno, which is not part of the returned records, so the list order is the only trace
// of it.
std::vector<DBObjects::Organic> MasterDatabase::GetOrganics(const std::string& moduleType) {
    auto& db = Master();
    const auto rows =
        db.SelectBound("SELECT mtype, id, name               FROM organics               WHERE mtype=:mType"
                       "               ORDER BY seqno;",
                       {moduleType});
    std::vector<DBObjects::Organic> result;
    result.reserve(rows.size());
    for (const auto& row : rows) result.push_back(DBObjects::Organic{Text(row, 0), Text(row, 1), Text(row, 2)});
    return result;
}

// Returns an empty string when the water type has no row, because the result of the fetch is not
// checked and description then keeps its initial value.
std::string MasterDatabase::GetWaterTypeDescription(const std::string& waterType) {
    auto& db = Master();
    std::string description;
    std::string bound = waterType;
    // SOCI statements work on references to their bound variables, so description and bound are
    // named locals that outlive the statement.
    auto st = db.PrepareInto("select description from watertypes where watertype=:waterType;", description, bound);
    // With false, SOCI runs the query without fetching. With true the first row would already be
    // consumed here, and the fetch below would ask for a second one.
    st.execute(false);
    st.fetch();
    return description;
}

// The inner join drops a mapping whose water type has no row in watertypes. The mapping decides
// which types a module offers, while status and description come from watertypes.
std::vector<DBObjects::Watertype> MasterDatabase::GetWaterTypes(const std::string& moduleType) {
    auto& db = Master();
    const auto rows = db.Select("SELECT watertypemapping.watertype, watertypes.status, watertypes.description"
                                "               FROM watertypemapping               JOIN watertypes ON "
                                "watertypemapping.watertype = watertypes.watertype"
                                "               WHERE mtype = :mtype               ORDER BY seqno;",
                                moduleType);
    std::vector<DBObjects::Watertype> result;
    result.reserve(rows.size());
    for (const auto& row : rows) result.push_back(DBObjects::Watertype{Text(row, 0), Text(row, 1), Text(row, 2)});
    return result;
}

std::vector<std::pair<long, std::string>> MasterDatabase::GetLiquidTypes() {
    auto& db = Master();
    const auto rows = db.Select("SELECT id, liquidtype FROM liquidtypes");
    std::vector<std::pair<long, std::string>> result;
    result.reserve(rows.size());
    // The id is read as an int and then widened, so ids must fit an int although the pair holds a
    // long.
    for (const auto& row : rows) result.emplace_back(static_cast<long>(Int(row, 0)), Text(row, 1));
    return result;
}
