// System catalogue: global parameters, units, languages, locales, countries,
// currencies, modules, messages, scripts, checksums, attributes, project
// samples and plant drawings.
#include <aquadata/masterdatabase.h>

#include "catalogue/catalogue_rows.h"

#include <utility>

using namespace aquadata;
using namespace aquadata::catalogue;

namespace {

// A prepared single-row read into a text that starts empty.
template <class... Values>
std::string SingleText(const std::string& sql, Values... values) {
    auto& db = Master();
    std::string result;
    // The values are this function's own copies, so they stay alive until the fetch below, even
    // when the caller passed a temporary.
    auto st = db.PrepareInto(sql, result, values...);
    // execute(false) starts the query and fetch() reads at most one row. A missing row leaves the
    // text empty, so callers can't tell it from a stored empty text.
    st.execute(false);
    st.fetch();
    return result;
}

// The index sequence unrolls into one Text call per column: for two columns this becomes
// Record{Text(row, 0), Text(row, 1)}.
template <class Record, std::size_t... I>
Record TextRecord(const DbRow& row, std::index_sequence<I...>) {
    return Record{Text(row, I)...};
}

// Records made only of texts, filled in field order.
template <class Record, std::size_t N>
std::vector<Record> TextRecords(const std::vector<DbRow>& rows) {
    // N has to be given by the caller and must match both the selected columns and the fields of
    // the record. Column order decides which field a text lands in; swapping two columns in a
    // SELECT still compiles and silently swaps the fields.
    std::vector<Record> result;
    result.reserve(rows.size());
    for (const auto& row : rows) result.push_back(TextRecord<Record>(row, std::make_index_sequence<N>{}));
    return result;
}

} // namespace

DBObjects::GlobalParam MasterDatabase::GetGlobalParameter(const std::string& name) {
    auto& db = Master();
    const auto rows = db.Select("select pname, ptype, pvalue                   from global_params"
                                "                   where pname=:pname;",
                                name);
    // An unknown name gives a default-constructed record; the caller has to check for it.
    if (rows.empty()) return {};
    return TextRecord<DBObjects::GlobalParam>(rows.front(), std::make_index_sequence<3>{});
}

unsigned long long MasterDatabase::GetBuildNumber() {
    auto& db = Master();
    unsigned long long build = 0; // stays 0 when the catalogue has no such row
    // pvalue is read as text in GetGlobalParameter, but here it goes straight into a number.
    db.SelectValue("select pvalue from global_params where pname='delvaris.buildno';", build);
    return build;
}

// A unit must match all three LIKE patterns. "%" leaves a column open, though a row with NULL in
// that column is still left out.
std::vector<DBObjects::Unit> MasterDatabase::GetUnits(const std::string& unitSystemPattern,
                                                      const std::string& unitIdPattern,
                                                      const std::string& unitPattern) {
    auto& db = Master();
    const auto rows =
        db.SelectBound("select utsid, unitid, unit, factor, summand, unitxml                 from units"
                       "                 where utsid LIKE :utsid and                 unitid LIKE :unitid and"
                       "                 unit LIKE :unit                 order by unitid;",
                       {unitSystemPattern, unitIdPattern, unitPattern});
    std::vector<DBObjects::Unit> result;
    result.reserve(rows.size());
    // Built by hand and not with TextRecords, because factor and summand are numbers.
    for (const auto& row : rows)
        result.push_back(
            DBObjects::Unit{Text(row, 0), Text(row, 1), Text(row, 2), Real(row, 3), Real(row, 4), Text(row, 5)});
    return result;
}

// No ORDER BY, so callers must not rely on the order of the systems.
std::vector<DBObjects::Unitsystem> MasterDatabase::GetUnitSystems() {
    auto& db = Master();
    return TextRecords<DBObjects::Unitsystem, 2>(db.Select("SELECT id, label                 FROM unitsystems"));
}

std::vector<DBObjects::Language> MasterDatabase::GetAvailableLanguages() {
    auto& db = Master();
    return TextRecords<DBObjects::Language, 4>(
        db.Select("SELECT l_short, lcid, name_english, dir                 FROM available_languages"));
}

// The code is compared for equality, not as a pattern; an unknown code gives an empty text.
std::string MasterDatabase::GetLanguage(const std::string& languageCode) {
    return SingleText("select name from languages where lc2 =:lc2;", languageCode);
}

// The pattern "%" returns every locale that has an lcid, a full lcid just that one.
std::vector<DBObjects::Locale> MasterDatabase::GetLocales(const std::string& localePattern) {
    auto& db = Master();
    const auto rows = db.Select(
        "select lcid, lversion, selectable, printable, direction, fonttype, fontfamily, name_english, name_native"
        "                  from locales                 where lcid LIKE :lcid                 order by lcid;",
        localePattern);
    std::vector<DBObjects::Locale> result;
    result.reserve(rows.size());
    // The second column, lversion, is an integer, which rules out TextRecords here.
    for (const auto& row : rows)
        result.push_back(DBObjects::Locale{Text(row, 0), Int(row, 1), Text(row, 2), Text(row, 3), Text(row, 4),
                                           Text(row, 5), Text(row, 6), Text(row, 7), Text(row, 8)});
    return result;
}

std::vector<DBObjects::Country> MasterDatabase::GetCountries() {
    auto& db = Master();
    return TextRecords<DBObjects::Country, 2>(db.Select("select cc2, name from countries order by cc2;"));
}

std::string MasterDatabase::GetCountry(const std::string& countryCode) {
    return SingleText("select name from countries where cc2 =:cc2;", countryCode);
}

std::vector<DBObjects::Currency> MasterDatabase::GetCurrencies() {
    auto& db = Master();
    return TextRecords<DBObjects::Currency, 2>(db.Select("select currency, name from currencies order by currency"));
}

// One statement serves both cases: "Y" as a LIKE pattern keeps the selectable modules, and "%"
// lets the other values through as well. A module whose selectable is NULL appears in neither
// list. DISTINCT works on the four columns together, so a module type with two files gives two
// records.
std::vector<DBObjects::Module> MasterDatabase::GetModules(bool selectableOnly) {
    auto& db = Master();
    return TextRecords<DBObjects::Module, 4>(
        db.Select("select distinct mtype, mfile, selectable,                 description                from modules"
                  "                 where selectable LIKE :selectable                 order by mtype",
                  std::string(selectableOnly ? "Y" : "%")));
}

DBObjects::ModuleDescription MasterDatabase::GetModuleDescription(const std::string& moduleType) {
    auto& db = Master();
    const auto rows = db.SelectBound("select shorthandle, description                 from modulenames"
                                     "                 where mtype=:moduleType order by mtype",
                                     {moduleType});
    // Exactly one row is required. Several rows for a module type give the same empty record as
    // none, unlike GetGlobalParameter, which takes the first row.
    if (rows.size() != 1) return {};
    return TextRecord<DBObjects::ModuleDescription>(rows.front(), std::make_index_sequence<2>{});
}

std::string MasterDatabase::GetMessageText(const std::string& moduleType, int messageId) {
    // The values follow the placeholders: module type first, then the message id. An unknown
    // message gives an empty text.
    return SingleText("select msgtext from messages where mtype=:moduletype and msgid=:messageId;", moduleType,
                      messageId);
}

// Returns the whole script body as one text, or an empty text for an unknown name.
std::string MasterDatabase::GetScript(const std::string& scriptName) {
    return SingleText("select pkgbody                 from scripts                 where pkgname=:scriptName;",
                      scriptName);
}

// Both arguments are LIKE patterns, so "%" twice returns the checksums of every module and group.
// The rows come without a fixed order.
std::vector<DBObjects::Checksum> MasterDatabase::GetChecksums(const std::string& moduleTypePattern,
                                                              const std::string& fileGroupPattern) {
    auto& db = Master();
    return TextRecords<DBObjects::Checksum, 4>(
        db.SelectBound("select mtype, filegroup, filename, checksum                 from checksums"
                       "                 where mtype LIKE :mtype and                 filegroup LIKE :filegroup;",
                       {moduleTypePattern, fileGroupPattern}));
}

// Here both arguments are compared for equality, so "%" would not widen the search as it does in
// GetChecksums.
std::vector<DBObjects::Attribute> MasterDatabase::GetAttributes(const std::string& moduleType,
                                                                const std::string& attributeClass) {
    auto& db = Master();
    return TextRecords<DBObjects::Attribute, 6>(
        db.SelectBound("select mtype, vclass, vname, vtype, vunit, vdefault                 from attributes"
                       "                 where mtype=:mtype and                 vclass=:vclass;",
                       {moduleType, attributeClass}));
}

std::string MasterDatabase::GetDefaultProjectSamples() {
    auto& db = Master();
    // SelectBlob sets the length here. The text is built from that length and not up to the first
    // zero byte, so zero bytes inside the content are kept.
    unsigned int size = 0;
    const auto buffer = db.SelectBlob("SELECT content                 FROM projectsamples"
                                      "                 WHERE id='DEFAULT_SAMPLES'                 LIMIT 1;",
                                      size);
    // The stored bytes followed by the buffer's terminating zero byte.
    return std::string(buffer.get(), size);
}

// Works in two steps: the module type and graphic id find the file name, then the configuration
// ids find the mappings. Each step that finds nothing returns what has been gathered so far.
DBObjects::GraphicInfo MasterDatabase::GetGraphicInfo(const std::string& moduleType, const std::string& graphicId,
                                                      const std::vector<std::string>& configurationIds) {
    auto& db = Master();
    DBObjects::GraphicInfo info;
    const auto files =
        db.SelectBound("SELECT filename FROM graphics WHERE mtype=:mtype AND id=:graphicId", {moduleType, graphicId});
    // For an unknown graphic both the file name and the mappings stay empty, and the
    // configurations are not looked up.
    if (files.empty()) return info;
    info.filename = Text(files.front(), 0);
    // Without configurations the file name is the full answer, and no IN list has to be built from
    // nothing.
    if (configurationIds.empty()) return info;

    std::vector<DbParam> ids;
    // BindInList returns the placeholder text and puts the values into ids, so it must run before
    // the Select below.
    const std::string idList = BindInList(configurationIds, "cfg", ids);
    // The configuration id is the sole filter; module type and graphic id are not checked again.
    // The mappings of several configurations end up in one list that does not tell which
    // configuration an entry came from.
    const auto rows =
        db.Select("SELECT textid, type, value, precision, displayUnit, liquid, step, filter, compartment, component"
                  " \t\t\t\t\t\t\t\t           FROM graphicsconfigs \t                         WHERE configid IN " +
                      idList,
                  ids);
    info.mappings.reserve(rows.size());
    for (const auto& row : rows) {
        DBObjects::TextToDetailMapping m;
        m.textid = Text(row, 0);
        m.type = Text(row, 1);
        m.value = Text(row, 2);
        m.precision = Int(row, 3);
        // Stored as an integer; every value other than 0 means true.
        m.displayUnit = Int(row, 4) != 0;
        m.liquid = Int(row, 5);
        m.step = Int(row, 6);
        m.filter = Int(row, 7);
        m.compartment = Int(row, 8);
        m.component = Int(row, 9);
        info.mappings.push_back(std::move(m));
    }
    return info;
}

std::string MasterDatabase::GetDetailValueReplacement(const std::string& replacementId) {
    auto& db = Master();
    const auto rows = db.Select("SELECT text FROM graphics_txt_replacements WHERE id=:id", replacementId);
    // An id without a replacement is returned unchanged, so the caller can show the result
    // directly. A stored empty text is a real replacement and is returned as empty.
    if (rows.empty()) return replacementId;
    return Text(rows.front(), 0);
}
