// Ion-exchange catalogue: resins, settings, processes, configurations,
// applications and resin coefficients.
#include <aquadata/dbconvert.h>
#include <aquadata/masterdatabase.h>

#include "catalogue/catalogue_rows.h"

using namespace aquadata;
using namespace aquadata::catalogue;

namespace {

// Answers ion-exchange lookups by running a query on the shared connection from Master() and
// turning the rows into records, lists or maps. Arguments go in as bound values, and cells are
// read by position, so a SELECT list and the indexes that read it must change together. The
// helpers at the top do the row conversion that several methods share, and they keep the order in
// which rows arrive. Nothing is held between calls. Several lookups answer a miss with an empty
// value or 0, while GetBedExpansionCoefficient returns an error text.
DBObjects::Resin ResinFromRow(const DbRow& row) {
    DBObjects::Resin r;
    r.mtype = Text(row, 0);
    r.processid = Text(row, 1);
    r.resin = Text(row, 2);
    r.resinkind = Text(row, 3);
    r.resintype = Text(row, 4);
    r.rseqno = Int(row, 5);
    r.status = Text(row, 6);
    return r;
}

// The order of the rows is kept, so the ORDER BY of the calling query decides the order of the
// list. No rows give an empty list.
std::vector<DBObjects::Resin> ResinsFromRows(const std::vector<DbRow>& rows) {
    std::vector<DBObjects::Resin> result;
    result.reserve(rows.size());
    for (const auto& row : rows) result.push_back(ResinFromRow(row));
    return result;
}

// Builds a found setting from the cells that hold mtype .. vmaxval, at the
// given indexes (settings_extended selects two more columns in between).
Setting SettingFromCells(const DbRow& row, const std::size_t (&idx)[11]) {
    // The idx positions stand for mtype, processid, resin, regid, vname, vtype, vunit, vdefault
    // and vrange as texts, then vminval and vmaxval as numbers. The closing true is the found flag
    // that GetResinSettingD tests. Taking idx as a reference to an array of 11 makes the compiler
    // refuse a table of another length.
    return Setting(Text(row, idx[0]), Text(row, idx[1]), Text(row, idx[2]), Text(row, idx[3]), Text(row, idx[4]),
                   Text(row, idx[5]), Text(row, idx[6]), Text(row, idx[7]), Text(row, idx[8]), Real(row, idx[9]),
                   Real(row, idx[10]), true);
}

// Reads column 0 alone and keeps order and repeats, so a query that needs unique names must say
// DISTINCT itself.
std::vector<std::string> FirstTexts(const std::vector<DbRow>& rows) {
    std::vector<std::string> result;
    result.reserve(rows.size());
    for (const auto& row : rows) result.push_back(Text(row, 0));
    return result;
}

// Collects the passages of one element as a map from ion to value. An empty map is the signal on
// which GetIpcs moves to its second query.
std::map<std::string, double> IpcQuery(SociDatabase& db, const std::string& moduleType,
                                       const std::string& elementName) {
    const auto rows =
        db.SelectBound("SELECT ionid,                        ipc                 FROM ionpassages"
                       "                 WHERE mtype = :mtype AND                 elementname =:elementName",
                       {moduleType, elementName});
    std::map<std::string, double> result;
    for (const auto& row : rows) {
        const std::string& ion = Text(row, 0);
        result[ion] = Real(row, 1); // a later row of the same ion wins
    }
    return result;
}

} // namespace

// ---- Resins -----------------------------------------------------------------

std::vector<DBObjects::Resin> MasterDatabase::GetResins(const std::string& moduleType, const std::string& processId,
                                                        const std::string& resinType, const std::string& resinKind,
                                                        double minTemperature) {
    // The upper temperature limit is a settings row of its own, so the join keeps a resin when its
    // general 'temp.max' (process and regenerant both '-') is at least minTemperature. With a
    // limit of 60, a request for 45 or 60 keeps the resin and one for 61 drops it. A resin without
    // such a row is left out. The cast matters because vdefault is text, and as text "100" would
    // sort before "45".
    auto& db = Master();
    // The value list follows the order in which the placeholder names first appear. :mtype stands
    // in the statement twice but is supplied once, so five values serve six places.
    return ResinsFromRows(
        db.SelectBound("SELECT r.mtype, r.processid, r.resin, r.resinkind, r.resintype, r.rseqno, r.status"
                       "                 FROM resins r,                   settings s"
                       "                 WHERE r.mtype =:mtype AND r.processid =:processid"
                       " AND r.resintype = :resinType AND r.resinkind = :resinKind AND r.status <> 'N'"
                       " AND s.mtype = :mtype AND r.resin=s.resin AND s.processid='-' AND s.regid='-'"
                       " AND s.vname='temp.max' AND CAST(s.vdefault AS FLOAT) >= :vdefault"
                       "                 ORDER BY r.resin;",
                       {moduleType, processId, resinType, resinKind, minTemperature}));
}

std::vector<DBObjects::Resin> MasterDatabase::GetResins(const std::string& moduleType, const std::string& processId,
                                                        const std::string& resinType, const std::string& resinKind) {
    // Without a condition on vname, the join yields one row for each general setting of the resin,
    // and DISTINCT folds them back: a resin with 12 such settings comes out once, not 12 times.
    // The join still has an effect, since a resin with no general setting at all is left out.
    auto& db = Master();
    return ResinsFromRows(
        db.SelectBound("SELECT DISTINCT r.mtype, r.processid, r.resin, r.resinkind, r.resintype, r.rseqno, r.status"
                       "                 FROM resins r,                   settings s"
                       "                 WHERE r.mtype =:mtype AND r.processid =:processid"
                       " AND r.resintype = :resinType AND r.resinkind = :resinKind AND r.status <> 'N'"
                       " AND s.mtype = :mtype AND r.resin=s.resin AND s.processid='-' AND s.regid='-'"
                       "                 ORDER BY r.resin;",
                       {moduleType, processId, resinType, resinKind}));
}

// Lists the whole resins table for one module type. Unlike the two filtered overloads it neither
// joins settings nor tests status, so rows marked 'N' are included, and a resin entered under
// several processes appears once for each of them.
std::vector<DBObjects::Resin> MasterDatabase::GetResins(const std::string& moduleType) {
    auto& db = Master();
    return ResinsFromRows(
        db.SelectBound("SELECT mtype,                   processid,                   resin,"
                       "                   resinkind,                   resintype,                   rseqno,"
                       "                   status                 FROM resins                 WHERE mtype =:mtype"
                       "                 ORDER BY resin;",
                       {moduleType}));
}

// Looks a resin up by module type and name, without regard to process or status. When the name is
// entered under several processes, LIMIT 1 without ORDER BY leaves the choice of row to the
// database, so processid and rseqno should not be relied on in that case.
DBObjects::Resin MasterDatabase::GetResin(const std::string& moduleType, const std::string& resinName) {
    auto& db = Master();
    // Select (not SelectBound): a bad cell is reported with its row and column.
    const auto rows =
        db.Select("SELECT \t\t\t\t\t\t\t\tmtype, \t\t\t\t\t\t\t\tprocessid, \t              resin,"
                  " \t              resinkind, \t              resintype, \t              rseqno,"
                  " \t              status \t              FROM resins \t              WHERE mtype=:mtype AND"
                  " \t              resin =:resin \t              LIMIT 1;",
                  {moduleType, resinName});
    // An unknown resin gives a default record and no error, so the caller has to recognise it by
    // its contents.
    if (rows.empty()) return {};
    return ResinFromRow(rows.front());
}

// Applies the same filter as GetResin but fetches just the type. An empty string means that no row
// matched, or that the stored type is itself empty.
std::string MasterDatabase::GetResinType(const std::string& moduleType, const std::string& resinName) {
    auto& db = Master();
    const auto rows =
        db.Select("SELECT \t              resintype \t              FROM resins \t              WHERE mtype=:mtype AND"
                  " \t              resin =:resin \t              LIMIT 1;",
                  {moduleType, resinName});
    // LIMIT 1 allows no more than one row, so this test amounts to asking whether there was none.
    if (rows.size() != 1) return {};
    return Text(rows.front(), 0);
}

// Collects names across module types, because neither the join nor the filter looks at mtype. A
// name stays in the list as long as one of its rows has a status other than 'N' and settings holds
// at least one row for it. DISTINCT removes the repeats that the join creates.
std::vector<std::string> MasterDatabase::GetResinNames() {
    auto& db = Master();
    return FirstTexts(db.Select("SELECT DISTINCT r.resin                 FROM resins r                 JOIN settings s"
                                "                ON r.resin=s.resin                WHERE r.status <> 'N'"
                                "                ORDER BY r.resin;"));
}

// The default resin is the row with status 'D' for the given process, kind and type. The kind
// comes before the type here, while GetResins takes the type first; both are strings, so swapped
// arguments compile and simply match nothing or the wrong row.
std::string MasterDatabase::GetDefaultResin(const std::string& moduleType, const std::string& processId,
                                            const std::string& resinKind, const std::string& resinType) {
    auto& db = Master();
    const auto rows =
        db.SelectBound("SELECT rs.resin,                   rs.resinkind,                   rs.resintype,"
                       "                   rs.status               FROM resins rs"
                       "                WHERE rs.mtype = :m_type               AND rs.processid = :process"
                       "               AND rs.resinkind = :resinkind               AND rs.resintype = :resintype"
                       "               AND rs.status = 'D';",
                       {moduleType, processId, resinKind, resinType});
    // An empty name tells the caller that no default is marked for this combination.
    if (rows.empty()) return {};
    // The statement has neither LIMIT nor ORDER BY, so if several rows carry 'D' the first one
    // delivered is used.
    const auto& row = rows.front();
    // All four columns are texts; the kind check covers them all.
    (void)Text(row, 1);
    (void)Text(row, 2);
    (void)Text(row, 3);
    return Text(row, 0);
}

// ---- Settings ---------------------------------------------------------------

Setting MasterDatabase::GetSetting(const std::string& moduleType, const std::string& processId,
                                   const std::string& resinName, const std::string& regenerantId,
                                   const std::string& valueName) {
    // The five key parts are matched literally. A '-' in processid, resin or regid is an ordinary
    // stored value and not a wildcard, so a caller who wants a general setting must pass "-"
    // itself. GetResinSettingD builds its fallback on this.
    auto& db = Master();
    const auto rows =
        db.SelectBound("SELECT mtype, processid, resin, regid, vname, vtype, vunit, vdefault, vrange,"
                       "                      vminval, vmaxval               FROM settings"
                       "               WHERE mtype=:mtype               AND processid=:processId"
                       "               AND resin=:resin               AND regId=:regid               AND vname=:vname;",
                       {moduleType, processId, resinName, regenerantId, valueName});
    // Two matching rows are as good as none: the catalogue is ambiguous there.
    if (rows.size() != 1) return {};
    // The columns are selected in the order SettingFromCells expects, so the table maps each
    // position to itself. A column added to the SELECT list ahead of another one shifts these
    // indexes.
    static constexpr std::size_t idx[11] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    return SettingFromCells(rows.front(), idx);
}

// Prefers the resin's own setting and falls back to the one stored under resin '-', with process,
// regenerant and value name unchanged. Because GetSetting also reports two matching rows as not
// found, an ambiguous entry for the resin leads to the general value as well.
Setting MasterDatabase::GetResinSettingD(const std::string& moduleType, const std::string& processId,
                                         const std::string& resinName, const std::string& regenerantId,
                                         const std::string& valueName) {
    Setting own = GetSetting(moduleType, processId, resinName, regenerantId, valueName);
    if (own.found) return own;
    // This result may also be not found, so the caller still has to test the flag before using the
    // value.
    return GetSetting(moduleType, processId, "-", regenerantId, valueName);
}

// Works like GetSetting with arrangement and layering as two more key parts. There is no second
// attempt with resin '-', so an exact entry is required.
Setting MasterDatabase::GetSettingExtended(const std::string& moduleType, const std::string& arrangement,
                                           const std::string& processId, bool layered, const std::string& resinName,
                                           const std::string& regenerantId, const std::string& valueName) {
    auto& db = Master();
    // The layered column is compared as text, so the flag is bound as the word "true" or "false".
    // The seven values stand in the order of their placeholders.
    const auto rows = db.SelectBound(
        "SELECT mtype, arrangement, processid, layered, resin, regid, vname, vtype, vunit, vdefault, vrange,"
        "                      vminval, vmaxval               FROM settings_extended"
        "               WHERE mtype=:mtype               AND arrangement=:arrangement"
        "               AND processid=:processid               AND layered=:layered"
        "               AND resin=:resin               AND regid=:regid               AND vname=:vname;",
        {moduleType, arrangement, processId, std::string(layered ? "true" : "false"), resinName, regenerantId,
         valueName});
    // As in GetSetting, no match and several matches both give a setting that is not found.
    if (rows.size() != 1) return {};
    // Skips cell 1 (arrangement) and cell 3 (layered), which a Setting does not carry. For
    // example, position 7, the default value, is read from cell 9, and position 10, the maximum,
    // from cell 12.
    static constexpr std::size_t idx[11] = {0, 2, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    return SettingFromCells(rows.front(), idx);
}

// ---- Processes --------------------------------------------------------------

std::vector<DBObjects::Process> MasterDatabase::GetProcesses(const std::string& moduleType, const std::string& configId,
                                                             const std::string& stepType,
                                                             const std::string& liquidType) {
    // A step configured with liquid type '-' applies whatever liquid is asked for, so the result
    // mixes those rows with the ones for liquidType, ordered together by pcseqno. The description
    // comes from an inner join, which means that a configured process without an entry in
    // processes is left out.
    auto& db = Master();
    const auto rows =
        db.SelectBound("select c.mtype, c.processid, c.configId, c.steptype, c.liquidtype, c.pcseqno, p.description"
                       "                 from processconfigs c, processes p                 where c.mtype=:mtype and"
                       "                 c.mtype=p.mtype and                 c.processid=p.processid and"
                       "                 c.configid=:configId and                 c.steptype=:stepType and"
                       "                 (c.liquidtype=:liquidtype or                 c.liquidtype= '-')"
                       "                 order by c.pcseqno;",
                       {moduleType, configId, stepType, liquidType});
    std::vector<DBObjects::Process> result;
    result.reserve(rows.size());
    for (const auto& row : rows) {
        // A fresh record is made on each pass, so moving it into the list below leaves no emptied
        // object to be reused.
        DBObjects::Process p;
        p.mtype = Text(row, 0);
        p.processid = Text(row, 1);
        p.configId = Text(row, 2);
        p.steptype = Text(row, 3);
        p.liquidtype = Text(row, 4);
        p.pcseqno = Int(row, 5);
        p.description = Text(row, 6);
        result.push_back(std::move(p));
    }
    return result;
}

// SelectValue writes the text into the variable it is given, and the arguments after that variable
// fill the placeholders in order: module type, then process.
std::string MasterDatabase::GetProcessDescription(const std::string& moduleType, const std::string& processId) {
    auto& db = Master();
    std::string description;
    db.SelectValue("select description                 from processes                 where mtype=:moduleType and"
                   "                 processid=:processId;",
                   description, moduleType, processId);
    return description;
}

// The configuration narrows the search but is not among the selected columns, so a caller who
// needs it later must keep it alongside the result.
DBObjects::ProcessOption MasterDatabase::GetProcessOption(const std::string& moduleType, const std::string& processId,
                                                          const std::string& configuration,
                                                          const std::string& optionId) {
    auto& db = Master();
    const auto rows = db.Select("SELECT mtype, processid, optionid, allowed, changeable, defaultvalue"
                                "                 FROM processoptions                 WHERE mtype=:mtype AND"
                                "                 processid =:processid AND                 config =:config AND"
                                "                 optionid =:optionid                LIMIT 1;",
                                {moduleType, processId, configuration, optionId});
    DBObjects::ProcessOption option;
    // An option that is not in the catalogue comes back as a default record, the same object that
    // is otherwise filled below.
    if (rows.empty()) return option;
    const auto& row = rows.front();
    option.mtype = Text(row, 0);
    option.processid = Text(row, 1);
    option.optionid = Text(row, 2);
    // The three flags are read through IsOne and not as texts or numbers, in the order allowed,
    // changeable, default value.
    option.allowed = IsOne(row, 3);
    option.changeable = IsOne(row, 4);
    option.defaultvalue = IsOne(row, 5);
    return option;
}

// ---- Configurations and applications ----------------------------------------

std::vector<std::string> MasterDatabase::GetResinConfigurationOptions(const std::string& moduleType,
                                                                      const std::string& stepType) {
    // No ORDER BY is given, so the identifiers come in whatever order the database delivers them.
    // A caller that shows them in a list must sort them if order matters.
    auto& db = Master();
    return FirstTexts(
        db.Select("SELECT id                 FROM resinconfigurations                 WHERE mtype=:mtype AND"
                  "                 steptype =:steptype;",
                  {moduleType, stepType}));
}

// Filters by module type alone and, like the configuration options above, promises no particular
// order.
std::vector<std::string> MasterDatabase::GetArrangementTypeOptions(const std::string& moduleType) {
    auto& db = Master();
    return FirstTexts(
        db.Select("SELECT id                 FROM arrangementtypes                 WHERE mtype=:mtype;", moduleType));
}

DBObjects::ProjectApplicationConfigurations
MasterDatabase::GetApplicationConfigurationOptions(const std::string& moduleType, const std::string& arrangementType,
                                                   int applicationId) {
    // Turns a list of configuration codes into a set of flags. Each row can switch on one flag and
    // none is switched off again, so the order of rows and repeated rows make no difference.
    auto& db = Master();
    const auto rows = db.SelectBound("SELECT config FROM applicationconfigurationoptions WHERE mtype=:mtype AND"
                                     " arrangement=:arrangementType AND applicationid=:applicationId",
                                     {moduleType, arrangementType, applicationId});
    DBObjects::ProjectApplicationConfigurations flags;
    for (const auto& row : rows) {
        const std::string& config = Text(row, 0);
        // The match is exact and case-sensitive, and a combined code does not imply its parts. The
        // rows "SAC" and "WAC-SAC" set sac and wacDashSac but leave wac and wacSlashSac alone. A
        // code outside this list is passed over silently, so a new one needs a branch and a flag.
        if (config == "SAC")
            flags.sac = true;
        else if (config == "WAC")
            flags.wac = true;
        else if (config == "WAC/SAC")
            flags.wacSlashSac = true;
        else if (config == "WAC-SAC")
            flags.wacDashSac = true;
        else if (config == "SBA")
            flags.sba = true;
        else if (config == "WBA")
            flags.wba = true;
        else if (config == "WBA/SBA")
            flags.wbaSlashSba = true;
        else if (config == "WBA-SBA")
            flags.wbaDashSba = true;
    }
    return flags;
}

// The default is handed out as stored text, and turning it into a number or flag is left to the
// caller. An empty result may mean no row or an empty stored value.
std::string MasterDatabase::GetApplicationSetting(const std::string& moduleType, int applicationId,
                                                  const std::string& stepType, const std::string& name) {
    auto& db = Master();
    const auto rows = db.SelectBound("SELECT defaultvalue FROM applicationsettings WHERE mtype=:mtype AND"
                                     " applicationid=:applicationid AND steptype=:steptype AND name=:name",
                                     {moduleType, applicationId, stepType, name});
    if (rows.empty()) return {};
    return Text(rows.front(), 0);
}

// Returns pairs in a vector and not a map, so the delivered order and any repeated id are kept.
std::vector<std::pair<long, std::string>> MasterDatabase::GetApplicationTypes(const std::string& moduleType) {
    auto& db = Master();
    const auto rows =
        db.SelectBound("SELECT id, applicationtype FROM applicationtypes WHERE mtype=:mtype", {moduleType});
    std::vector<std::pair<long, std::string>> result;
    result.reserve(rows.size());
    for (const auto& row : rows) result.emplace_back(static_cast<long>(Int(row, 0)), Text(row, 1));
    return result;
}

// ---- Coefficients and parameter names ----------------------------------------

std::map<std::string, double> MasterDatabase::GetIpcs(const std::string& moduleType, const std::string& elementName) {
    // The fallback replaces the whole map and does not fill gaps. If the element has a row for one
    // ion, the result holds that ion alone and the general values of the others are not added. The
    // second query uses module type "RO" whatever moduleType was, and it may come back empty too.
    auto& db = Master();
    auto result = IpcQuery(db, moduleType, elementName);
    if (!result.empty()) return result;
    // The general passages of the reverse-osmosis catalogue stand in, once.
    return IpcQuery(db, "RO", "-");
}

// The keys are the distinct parameter names used by the module's functions. The 0.0 behind each is
// a starting value and not something read from the catalogue.
std::map<std::string, double> MasterDatabase::GetOCRelevantParameter(const std::string& moduleType) {
    auto& db = Master();
    const auto rows = db.SelectBound("select distinct xparam from functions where mtype=:mtype", {moduleType});
    std::map<std::string, double> result;
    for (const auto& row : rows) result[Text(row, 0)] = 0.0;
    return result;
}

// Searches by resin and value name across module types, processes and regenerants. DISTINCT folds
// equal texts, but "0.5" and "0.50" remain two rows, and with differing entries the first one
// delivered is used.
double MasterDatabase::GetPressureDropCoefficient(const std::string& resinName) {
    auto& db = Master();
    const auto rows = db.Select("SELECT DISTINCT \t\t\t\t\t\t\t\tvdefault                 FROM settings"
                                "\t              WHERE resin=:resinName                AND vname='dp.coef'",
                                resinName);
    // Returning 0 here means that a resin without an entry cannot be told from one whose stored
    // coefficient is 0.
    if (rows.empty()) return 0.0;
    return ToDoubleInvariant(Text(rows.front(), 0));
}

// Differs from the pressure drop lookup in that a resin without an entry gives an error text
// naming the resin, so the caller can tell it from a real 0. The setting may be stored under
// either of two names; if both exist with different values, no order is fixed between them.
std::expected<double, std::string> MasterDatabase::GetBedExpansionCoefficient(const std::string& resinName) {
    auto& db = Master();
    const auto rows =
        db.Select("SELECT DISTINCT vdefault                 FROM settings"
                  "              WHERE resin=:resinName                AND (vname='rate.exp' OR vname='exp.rate')",
                  resinName);
    if (rows.empty()) return std::unexpected("No bed expansion coefficient found for resin: " + resinName);
    // The error branch covers the absence of a row and nothing else; the stored text is parsed
    // after that test.
    return ToDoubleInvariant(Text(rows.front(), 0));
}
