// Ion-exchange catalogue: regenerants, conditioners, the regeneration-sequence
// vocabulary, chemical mediums, mixed concentrations, formulas and grid functions.
#include <aquadata/masterdatabase.h>

#include "catalogue/catalogue_rows.h"

using namespace aquadata;
using namespace aquadata::catalogue;

namespace {

// Regenerants carry their own status; conditioners always read as "A".
std::vector<DBObjects::RinseChemical> RinseChemicals(const std::vector<DbRow>& rows, bool withStatus) {
    std::vector<DBObjects::RinseChemical> result;
    result.reserve(rows.size());
    for (const auto& row : rows) {
        DBObjects::RinseChemical c;
        c.mtype = Text(row, 0);
        c.id = Text(row, 1);
        c.kind = Text(row, 2);
        c.regmol = Real(row, 3);
        c.name = Text(row, 4);
        c.xml = Text(row, 5);
        // The conditioner queries select six columns, so index 6 exists only when withStatus is
        // true. The conditional evaluates just the chosen side and therefore never reads past such
        // a row.
        c.status = withStatus ? Text(row, 6) : std::string("A");
        // The record is rebuilt on each pass, so its strings can be moved out instead of copied.
        result.push_back(std::move(c));
    }
    return result;
}

// Collects column 0 of each row in row order and keeps duplicates. It serves the id lists and the
// formula reference names.
std::vector<std::string> FirstTexts(const std::vector<DbRow>& rows) {
    std::vector<std::string> result;
    result.reserve(rows.size());
    for (const auto& row : rows) result.push_back(Text(row, 0));
    return result;
}

// Shared by the list and the single lookup of step types, which must both select these six columns
// in this order. The two input flags are true only for a stored 1; a 0 or a 2 reads as false.
DBObjects::RegSeqType RegSeqTypeFromRow(const DbRow& row) {
    DBObjects::RegSeqType t;
    t.mtype = Text(row, 0);
    t.id = Text(row, 1);
    t.label = Text(row, 2);
    t.velocityinputallowed = IsOne(row, 3);
    t.timeinputallowed = IsOne(row, 4);
    t.status = Text(row, 5);
    return t;
}

// Builds any record that can be brace-initialised from four texts. The directions and mediums
// below both select mtype, id, label, status, and the fields are filled purely by position, so a
// swapped column would compile and go unnoticed.
template <class Record>
std::vector<Record> FourTexts(const std::vector<DbRow>& rows) {
    std::vector<Record> result;
    result.reserve(rows.size());
    for (const auto& row : rows) result.push_back(Record{Text(row, 0), Text(row, 1), Text(row, 2), Text(row, 3)});
    return result;
}

// Like FourTexts, but with an integer sequence number as fifth column. The queries feeding it have
// to select seqno last.
std::vector<DBObjects::BackwashMedium> BackwashMediums(const std::vector<DbRow>& rows) {
    std::vector<DBObjects::BackwashMedium> result;
    result.reserve(rows.size());
    for (const auto& row : rows)
        result.push_back(
            DBObjects::BackwashMedium{Text(row, 0), Text(row, 1), Text(row, 2), Text(row, 3), Int(row, 4)});
    return result;
}

// Runs a label query that takes exactly two values, module type first and id second. The values
// carry no names, so the SQL passed in must use its placeholders in that order. A missing row
// gives an empty string, which a caller cannot tell from a blank label.
std::string FirstLabel(const std::string& sql, const std::string& moduleType, const std::string& id) {
    const auto rows = Master().SelectBound(sql, {moduleType, id});
    if (rows.empty()) return {};
    return Text(rows.front(), 0);
}

// Maps mtype, regid, id, label, conc1, conc2 by position for both overloads of
// GetMixedChemicalConcentrations.
DBObjects::MixedChemicalConcentration ConcentrationFromRow(const DbRow& row) {
    return DBObjects::MixedChemicalConcentration{Text(row, 0), Text(row, 1), Text(row, 2),
                                                 Text(row, 3), Real(row, 4), Real(row, 5)};
}

} // namespace

// ---- Regenerants and conditioners ---------------------------------------------

std::vector<DBObjects::RinseChemical> MasterDatabase::GetRegenerants(const std::string& moduleType,
                                                                     const std::string& regenerantKind) {
    auto& db = Master();
    // The closing true tells RinseChemicals to read status from the seventh column, so status has
    // to stay last in the select list.
    return RinseChemicals(
        db.SelectBound(
            "select mtype, regid, regkind, regmol, regname, regxml, status                 from regenerants"
            "                 where mtype=:mType and                 regkind=:regKind                 order by regid;",
            {moduleType, regenerantKind}),
        true);
}

// The overload without a kind returns regenerants of all kinds for the module, still sorted by id
// and with their stored status, so callers may have to look at kind and status themselves.
std::vector<DBObjects::RinseChemical> MasterDatabase::GetRegenerants(const std::string& moduleType) {
    auto& db = Master();
    return RinseChemicals(
        db.SelectBound("select mtype, regid, regkind, regmol, regname, regxml, status                 from regenerants"
                       "                 where mtype=:mType                 order by regid;",
                       {moduleType}),
        true);
}

// Filters and sorts like GetRegenerants with a kind, so both give the same ids in the same order;
// this one just skips the other columns.
std::vector<std::string> MasterDatabase::GetRegIds(const std::string& moduleType, const std::string& regenerantKind) {
    auto& db = Master();
    return FirstTexts(
        db.SelectBound("select regid                 from regenerants                 where mtype=:mType and"
                       "                 regkind=:regKind                 order by regid;",
                       {moduleType, regenerantKind}));
}

// The result 0 covers both a missing regenerant and a stored 0, so a caller that divides by it has
// to test it first.
double MasterDatabase::GetRegMol(const std::string& moduleType, const std::string& regenerantId) {
    auto& db = Master();
    double regmol = 0.0; // a regenerant without a row reads as 0
    db.SelectValue("select regmol                 from regenerants                 where mtype=:moduleType and"
                   "                 regid=:regenerant;",
                   regmol, moduleType, regenerantId);
    return regmol;
}

// Status D marks the default. The limit keeps one row, but without an ORDER BY it is not defined
// which one if several are marked. With none marked the id stays empty.
std::string MasterDatabase::GetDefaultRegen(const std::string& moduleType, const std::string& regenerantKind) {
    auto& db = Master();
    std::string regid;
    db.SelectValue("select regid                 from regenerants                 where mtype=:mtype and"
                   "                 regkind=:regkind and                 status = 'D'                 limit 1;",
                   regid, moduleType, regenerantKind);
    return regid;
}

std::vector<DBObjects::RinseChemical> MasterDatabase::GetConditioners(const std::string& moduleType,
                                                                      const std::string& kind) {
    auto& db = Master();
    // The select list ends at regxml, one column short of the regenerant queries. That is why
    // false is passed here: RinseChemicals then fills in the status itself. The id and kind fields
    // hold condid and condkind.
    return RinseChemicals(
        db.SelectBound(
            "select mtype, condid, condkind, regmol, regname, regxml                 from conditioners"
            "                 where mtype=:mType and                 regkind=:regKind                 order by condid;",
            {moduleType, kind}),
        false);
}

// Returns the module's conditioners of all kinds, sorted by condid. As in the other overload only
// six columns are selected, so the flag has to stay false.
std::vector<DBObjects::RinseChemical> MasterDatabase::GetConditioners(const std::string& moduleType) {
    auto& db = Master();
    return RinseChemicals(
        db.SelectBound("select mtype, condid, condkind, regmol, regname, regxml                 from conditioners"
                       "                 where mtype=:mType                 order by condid;",
                       {moduleType}),
        false);
}

// Returns just the ids, sorted; an unknown module or kind gives an empty list.
std::vector<std::string> MasterDatabase::GetCondIds(const std::string& moduleType, const std::string& conditionerKind) {
    auto& db = Master();
    return FirstTexts(
        db.SelectBound("select condid                 from conditioners                 where mtype=:mType and"
                       "                 condkind=:conKind                 order by condid;",
                       {moduleType, conditionerKind}));
}

// Gives the same result as GetCondIds, since the two queries differ only in the name of a
// placeholder. A change to the filter or order of one should be made in the other too.
std::vector<std::string> MasterDatabase::GetConditionerIds(const std::string& moduleType,
                                                           const std::string& conditionerKind) {
    auto& db = Master();
    return FirstTexts(
        db.SelectBound("select condid                 from conditioners                 where mtype=:mType and"
                       "                 condkind=:condKind                 order by condid;",
                       {moduleType, conditionerKind}));
}

// Several rows may be marked D; sorting by condid makes the choice repeatable. If C2 and C1 are
// both marked, C1 is returned. With none marked the result is empty.
std::string MasterDatabase::GetDefaultConditionerId(const std::string& moduleType, const std::string& conditionerKind) {
    auto& db = Master();
    const auto rows = db.SelectBound(
        "select condid                 from conditioners                 where mtype=:mType and"
        "                 condkind=:condKind and                status='D'                order by condid;",
        {moduleType, conditionerKind});
    if (rows.empty()) return {};
    return Text(rows.front(), 0);
}

// ---- Regeneration-sequence vocabulary ------------------------------------------

std::vector<DBObjects::RegSeqType> MasterDatabase::GetRegSeqStepTypes(const std::string& moduleType) {
    // Rows of every status are returned, with the status in the record, so hiding a step type is
    // left to the caller. The order is by label, for instance Backwash before Rinse, whatever
    // their ids are.
    auto& db = Master();
    const auto rows = db.SelectBound(
        "SELECT mtype, id, label, velocityinputallowed, timeinputallowed, status                 FROM regseqtypes"
        "                 WHERE mtype=:mType                 ORDER BY label;",
        {moduleType});
    std::vector<DBObjects::RegSeqType> result;
    result.reserve(rows.size());
    for (const auto& row : rows) result.push_back(RegSeqTypeFromRow(row));
    return result;
}

// Module type and id have to match exactly one row. None or several give a default record, so an
// empty id in the result means that the lookup failed.
DBObjects::RegSeqType MasterDatabase::GetRegSeqStepType(const std::string& moduleType, const std::string& stepTypeId) {
    auto& db = Master();
    const auto rows = db.SelectBound(
        "SELECT mtype, id, label, velocityinputallowed, timeinputallowed, status                 FROM regseqtypes"
        "                 WHERE mtype=:mtype                 AND id=:id                 ORDER BY label;",
        {moduleType, stepTypeId});
    if (rows.size() != 1) return {};
    return RegSeqTypeFromRow(rows.front());
}

// The call to Master raises the missing-connection error up front; its result is not needed,
// because FirstLabel gets the session itself. An unknown step type gives an empty label.
std::string MasterDatabase::GetRegSeqLabel(const std::string& moduleType, const std::string& stepTypeId) {
    Master();
    return FirstLabel("SELECT label                 FROM regseqtypes                 WHERE mtype=:mType"
                      "                 AND   id=:id;",
                      moduleType, stepTypeId);
}

// The four selected columns match the field order FourTexts fills in. Directions of every status
// are included, sorted by label.
std::vector<DBObjects::RegSeqDirection> MasterDatabase::GetRegSeqStepDirections(const std::string& moduleType) {
    auto& db = Master();
    return FourTexts<DBObjects::RegSeqDirection>(
        db.SelectBound("SELECT mtype, id, label, status                 FROM regseqdirections"
                       "                 WHERE mtype=:mType                 ORDER BY label;",
                       {moduleType}));
}

// Lists the mediums of every status for the module, sorted by label. GetMediumsByRegSeqType reads
// the same table but leaves out status N and sorts by seqno, so the two lists can differ in both
// content and order.
std::vector<DBObjects::RegSeqMedium> MasterDatabase::GetRegSeqMediumTypes(const std::string& moduleType) {
    auto& db = Master();
    return FourTexts<DBObjects::RegSeqMedium>(
        db.SelectBound("SELECT mtype, id, label, status                 FROM regseqmediums"
                       "                 WHERE mtype=:mType                 ORDER BY label;",
                       {moduleType}));
}

// Looks in regseqmediums regardless of status, so the label of a medium with status N can still be
// shown. An unknown id gives an empty string.
std::string MasterDatabase::GetRegSeqMediumLabel(const std::string& moduleType, const std::string& mediumId) {
    Master();
    return FirstLabel("SELECT label                 FROM regseqmediums                 WHERE mtype=:mType"
                      "                 AND   id=:id;",
                      moduleType, mediumId);
}

// Lists the mediums linked to one step type. All conditions sit in the ON clause, which for an
// inner join acts just like a WHERE. The module type is tested on regseqmediums, while the link
// table is matched by medium and step type. Status N is left out, and so is a null status, because
// comparing null with <> is never true in SQL.
std::vector<DBObjects::BackwashMedium> MasterDatabase::GetMediumsByRegSeqType(const std::string& moduleType,
                                                                              const std::string& regSeqType) {
    auto& db = Master();
    return BackwashMediums(
        db.Select("select regseqmediums.mtype, regseqmediums.id, regseqmediums.label, regseqmediums.status,"
                  " regseqmediums.seqno     from regseqmediums     join regseqtypetomediums"
                  "     on regseqmediums.id = regseqtypetomediums.medium     and regseqmediums.mtype = :mtype"
                  "     and regseqmediums.status <> 'N'     and regseqtypetomediums.regseqtype = :regseqtype"
                  "     order by seqno; ",
                  {moduleType, regSeqType}));
}

// The backwash list is the general query with a fixed step type id, so it inherits the status
// filter and the seqno order. The literal has to equal the regseqtype value stored in the link
// table.
std::vector<DBObjects::BackwashMedium> MasterDatabase::GetBwMediums(const std::string& moduleType) {
    return GetMediumsByRegSeqType(moduleType, "REGSEQ_BW");
}

// Finds a medium by id alone, without consulting the link table that GetBwMediums goes through.
// Status N counts as not found.
DBObjects::BackwashMedium MasterDatabase::GetBwMediumById(const std::string& moduleType, const std::string& mediumId) {
    auto& db = Master();
    const auto rows = db.Select("select mtype, id, medium, status, seqno                 from regseqmediums"
                                "                 where mtype=:mtype and                 status <> 'N' and"
                                "                 id =:id                 order by seqno;",
                                {moduleType, mediumId});
    // Exactly one row is required, which also guarantees that the vector built below has a front
    // element.
    if (rows.size() != 1) return {};
    return BackwashMediums(rows).front();
}

// Reads the separate table backwashmediums, not regseqmediums as GetBwMediums does, and applies no
// status filter. The two functions are therefore not interchangeable, and they return different
// record types.
std::vector<DBObjects::RegSeqMedium> MasterDatabase::GetBackwashMediums(const std::string& moduleType) {
    auto& db = Master();
    return FourTexts<DBObjects::RegSeqMedium>(
        db.SelectBound("SELECT mtype, id, label, status                 FROM backwashmediums"
                       "                 WHERE mtype=:mType                 ORDER BY label;",
                       {moduleType}));
}

// ---- Chemical mediums and mixed concentrations -----------------------------------

std::vector<DBObjects::Medium> MasterDatabase::GetMediums(const std::string& moduleType) {
    auto& db = Master();
    // Each row pairs two ions with their mediums. The record is filled by position, with the
    // sequence number at index 5 and kbvalue at index 6, so new columns belong at the end of the
    // select list.
    const auto rows =
        db.Select("select mtype, ionid1, medium1, ionid2, medium2, mseqno, kbvalue                 from mediums where"
                  "                 mtype=:mtype                 order by mseqno;",
                  moduleType);
    std::vector<DBObjects::Medium> result;
    result.reserve(rows.size());
    for (const auto& row : rows)
        result.push_back(DBObjects::Medium{Text(row, 0), Text(row, 1), Text(row, 2), Text(row, 3), Text(row, 4),
                                           Int(row, 5), Real(row, 6)});
    return result;
}

// The regenerant is not part of this lookup. If the same id exists under two regenerants, the
// label comes from whichever row the database returns first.
std::string MasterDatabase::GetMixedChemicalConcentrationLabel(const std::string& moduleType,
                                                               const std::string& concentrationId) {
    Master();
    return FirstLabel("SELECT label                 FROM mixedregensconcentrations"
                      "                 WHERE mtype=:mType                 AND   id=:id;",
                      moduleType, concentrationId);
}

// Narrows by module, regenerant and concentration id, and takes the first match. No match gives a
// default record.
DBObjects::MixedChemicalConcentration
MasterDatabase::GetMixedChemicalConcentrations(const std::string& moduleType, const std::string& regenerantId,
                                               const std::string& concentrationId) {
    auto& db = Master();
    const auto rows = db.SelectBound(
        "SELECT mtype, regid, id, label, conc1, conc2                 FROM mixedregensconcentrations"
        "                 WHERE mtype=:mType                 AND regid=:regid                 AND id=:id;",
        {moduleType, regenerantId, concentrationId});
    if (rows.empty()) return {};
    return ConcentrationFromRow(rows.front());
}

// Returns all concentrations of one regenerant. There is no ORDER BY, so a caller that shows them
// as a list has to sort them.
std::vector<DBObjects::MixedChemicalConcentration>
MasterDatabase::GetMixedChemicalConcentrations(const std::string& moduleType, const std::string& regenerantId) {
    auto& db = Master();
    const auto rows =
        db.SelectBound("SELECT mtype, regid, id, label, conc1, conc2                 FROM mixedregensconcentrations"
                       "                 WHERE mtype=:mType                 AND   regid=:regid;",
                       {moduleType, regenerantId});
    std::vector<DBObjects::MixedChemicalConcentration> result;
    result.reserve(rows.size());
    for (const auto& row : rows) result.push_back(ConcentrationFromRow(row));
    return result;
}

// ---- Formulas ------------------------------------------------------------------

std::vector<std::string> MasterDatabase::GetFormulaRefname(const std::string& moduleType, const std::string& processId,
                                                           const std::string& resin, const std::string& regenerantId,
                                                           const std::string& functionName) {
    auto& db = Master();
    // The values follow the order of the placeholders: module, process, resin, regenerant,
    // function. All are strings, so swapping two would compile and simply match the wrong rows.
    // The names come back in fseqno order, and GetMathExpressions relies on the same filter and
    // order.
    return FirstTexts(db.SelectBound(
        "SELECT frefname               FROM formulas2               WHERE mtype=:mtype"
        "               AND processid=:processid               AND resin=:resin               AND regId=:regId"
        "               AND fname=:fname               ORDER BY fseqno;",
        {moduleType, processId, resin, regenerantId, functionName}));
}

// A name used by several formulas appears once for each of them, as the query neither removes
// duplicates nor sorts.
std::vector<std::string> MasterDatabase::GetFunctionRefnames(const std::string& moduleType) {
    auto& db = Master();
    return FirstTexts(db.SelectBound("select frefname from formulas2 where mtype=:mtype", {moduleType}));
}

// Loads one function either as a lookup table or as a formula with ten coefficients, depending on
// ftype. The row is first read into a separate formula, so that a lookup result takes only the
// variable name from it. The second parameter is ignored; GetMathExpressions passes an empty
// string for it.
DBObjects::MathExpressionDefinition MasterDatabase::GetMathExpressionDefinition(const std::string& moduleType,
                                                                                const std::string& /*unused*/,
                                                                                const std::string& functionName) {
    auto& db = Master();
    DBObjects::MathExpressionDefinition result;
    const auto rows =
        db.SelectBound("select ftype, xparam, xminval, xmaxval, formula, a0, a1, a2, a3, a4, a5, a6, a7, a8, a9"
                       " from functions where mtype=:mtype and fname=:fname",
                       {moduleType, functionName});
    std::string ftype;
    DBObjects::MathExpressionFormula formula;
    // Without a row, ftype stays empty and the code below takes the formula path. An unknown
    // function therefore comes back with isFormula set and a default formula, so callers should
    // check the formula text.
    if (!rows.empty()) {
        const auto& row = rows.front();
        ftype = Text(row, 0);
        formula.xparam = Text(row, 1);
        formula.xminval = Real(row, 2);
        formula.xmaxval = Real(row, 3);
        formula.formula = Text(row, 4);
        // The pointers let one loop fill ten separate members. Their order must match a0 to a9 in
        // the select list.
        double* coefficients[10] = {&formula.a0, &formula.a1, &formula.a2, &formula.a3, &formula.a4,
                                    &formula.a5, &formula.a6, &formula.a7, &formula.a8, &formula.a9};
        // Coefficients start at column 5, after ftype, xparam, the two limits and the formula. For
        // i = 3 this reads column 8 into a3, and the last pass reads column 14 into a9.
        for (std::size_t i = 0; i < 10; ++i) *coefficients[i] = Real(row, 5 + i);
    }
    // Set before the branch because both kinds of result need the name of the input variable.
    result.variable = formula.xparam;
    if (ftype == "LOOKUP") {
        // The function name doubles as the table name, and "-" is the refid under which such
        // points are stored. isFormula is not set on this path, and the limits from the row are
        // not passed on.
        result.lookup = GetTabular(moduleType, functionName, "-");
        return result;
    }
    // The cast to the base class assigns only the formula part and leaves the members that the
    // definition adds untouched.
    static_cast<DBObjects::MathExpressionFormula&>(result) = formula; // limits stay active
    result.isFormula = true;
    return result;
}

// Resolves the formulas of one process, resin and regenerant into definitions, each paired with
// its reference name and kept in fseqno order. Each name costs a further query, and a lookup
// function one more for its points: three names of which one is a lookup take 1 + 3 + 1 = 5
// queries.
std::vector<std::pair<DBObjects::MathExpressionDefinition, std::string>>
MasterDatabase::GetMathExpressions(const std::string& moduleType, const std::string& functionName,
                                   const std::string& regenerantId, const std::string& resin,
                                   const std::string& processId) {
    auto& db = Master();
    const auto rows =
        db.SelectBound("select frefname from formulas2 where mtype=:mtype and processid=:processid and resin=:resin"
                       " and regId=:regId and fname=:fname order by fseqno",
                       {moduleType, processId, resin, regenerantId, functionName});
    std::vector<std::pair<DBObjects::MathExpressionDefinition, std::string>> result;
    result.reserve(rows.size());
    for (const auto& row : rows) {
        // The reference points into rows, which is fully loaded and unchanged during the loop, so
        // the nested queries do not disturb it. The pair stores its own copy of the name.
        const std::string& refname = Text(row, 0);
        result.emplace_back(GetMathExpressionDefinition(moduleType, std::string(), refname), refname);
    }
    return result;
}

// Returns the x and y points in tseqno order, not sorted by x, so interpolation depends on the
// stored sequence. No match gives an empty list.
std::vector<std::pair<double, double>> MasterDatabase::GetTabular(const std::string& moduleType,
                                                                  const std::string& tableName,
                                                                  const std::string& referenceId) {
    auto& db = Master();
    // The refid comes before the table name in the SQL, so the value list is in that order too,
    // unlike the parameters of this function.
    const auto rows =
        db.SelectBound("SELECT xval, yval               FROM tabulars               WHERE mtype=:mtype and"
                       "               refid=:refId               and tname=:name               ORDER BY tseqno;",
                       {moduleType, referenceId, tableName});
    std::vector<std::pair<double, double>> result;
    result.reserve(rows.size());
    for (const auto& row : rows) result.emplace_back(Real(row, 0), Real(row, 1));
    return result;
}

// Returns the formula with a0 and a1, or an error text naming the resin. Of several rows for one
// resin the first is used, and the other coefficients keep their defaults.
std::expected<DBObjects::MathExpressionFormula, std::string>
MasterDatabase::GetBedExpansionFormula(const std::string& resinName) {
    auto& db = Master();
    const auto rows = db.SelectBound("select formula, a0, a1 from bedexpansion where resin=:resinName ", {resinName});
    DBObjects::MathExpressionFormula formula;
    if (!rows.empty()) {
        formula.formula = Text(rows.front(), 0);
        formula.a0 = Real(rows.front(), 1);
        formula.a1 = Real(rows.front(), 2);
    }
    // The input of a bed-expansion law is never clamped.
    formula.xminActive = false;
    formula.xmaxActive = false;
    // One test covers two cases: a resin without a row, and a row whose formula text is empty. In
    // the second case the coefficients already read are dropped with the formula.
    if (formula.formula.empty()) return std::unexpected("No bed expansion coefficient found for resin: " + resinName);
    return formula;
}

// ---- Multivariate grid functions -------------------------------------------------

DBObjects::MVFunction MasterDatabase::GetMVFunction(const std::string& moduleType, const std::string& functionName) {
    auto& db = Master();
    const auto rows = db.SelectBound("SELECT mvfname, mtype, xparam, p1name, p2name               FROM mvfunctions"
                                     "               WHERE mtype=:mtype               AND mvfname=:mvfname;",
                                     {moduleType, functionName});
    // The name must be unique within the module; none or several rows give a default record. The
    // last two fields are p1name and p2name, the names of the two grid parameters.
    if (rows.size() != 1) return {};
    const auto& row = rows.front();
    return DBObjects::MVFunction{Text(row, 0), Text(row, 1), Text(row, 2), Text(row, 3), Text(row, 4)};
}

// Returns the grid as a flat list in which the second parameter runs fastest. In a full grid of 2
// by 3 the function at position (1, 2), counted from 0, is at index 1 * 3 + 2 = 5. A missing cell
// is not marked and shifts all later ones, so the index only holds for a complete grid.
std::vector<DBObjects::MVGridFunction> MasterDatabase::GetMVGridFunctions(const std::string& moduleType,
                                                                          const std::string& functionName) {
    auto& db = Master();
    const auto rows =
        db.SelectBound("SELECT mvfname, mtype, fname               FROM mvgridfuncs               WHERE mtype=:mtype"
                       "               AND mvfname=:mvfname               ORDER BY p1seqno, p2seqno;",
                       {moduleType, functionName});
    std::vector<DBObjects::MVGridFunction> result;
    result.reserve(rows.size());
    for (const auto& row : rows) result.push_back(DBObjects::MVGridFunction{Text(row, 0), Text(row, 1), Text(row, 2)});
    return result;
}

// Returns the points of a single parameter, so a grid with two parameters needs two calls. The
// order is that of pseqno, not of the values, and an unknown parameter name gives an empty list.
std::vector<double> MasterDatabase::GetMVGridPoints(const std::string& moduleType, const std::string& functionName,
                                                    const std::string& parameterName) {
    auto& db = Master();
    const auto rows =
        db.SelectBound("SELECT pvalue              FROM mvgridpoints              WHERE mtype=:mtype"
                       "              AND mvfname=:mvfname              AND pname=:pname              ORDER BY pseqno;",
                       {moduleType, functionName, parameterName});
    std::vector<double> result;
    result.reserve(rows.size());
    for (const auto& row : rows) result.push_back(Real(row, 0));
    return result;
}
