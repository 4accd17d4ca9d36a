// Membrane catalogue: reverse-osmosis elements, ultrafiltration elements,
// cleaning chemicals, maintenance-cleaning frequencies and membrane properties.
#include <aquadata/dbconvert.h>
#include <aquadata/masterdatabase.h>

#include "catalogue/catalogue_rows.h"

#include <algorithm>
#include <cmath>

using namespace aquadata;
using namespace aquadata::catalogue;

namespace {

// Answers membrane and cleaning lookups from the shared connection that Master() supplies. Element
// properties are stored as name and value rows in settings, so methods join or query that table
// repeatedly to build one record. Chemicals are reached by internal name or by display name, the
// latter being translated first. Cleaning frequencies come from quality bands: the two-value forms
// reduce to the one-value forms, which share CleaningBand, and the band limits come through
// QualityAggregate. No results are kept between calls.
const char* DiameterCondition(DiameterConstraint constraint) {
    switch (constraint) {
    // The returned text completes a comparison in GetROElements, so it must hold both operator and
    // number. Both limits are strict: an element of exactly 152.4 is neither small nor large and
    // appears only under All.
    case DiameterConstraint::Small: return "< 152.4";
    case DiameterConstraint::Large: return "> 152.4";
    case DiameterConstraint::All: break;
    }
    // All still needs a condition, because the statement ends in an open comparison. Any value
    // outside the named cases ends up here too.
    return ">= 0.0";
}

// Fetches one text for one bound value. Just the first row is read, and without a row the result
// stays the empty string it started as.
std::string SingleText(const std::string& sql, const std::string& value) {
    auto& db = Master();
    std::string result;
    // The statement works on local variables declared before it, so they outlive it; this copy
    // also provides a non-const string to bind.
    std::string bound = value;
    auto st = db.PrepareInto(sql, result, bound);
    // Executing with false runs the query without moving data; the fetch that follows fills
    // result. Leaving out the fetch would give an empty text even when a row matches.
    st.execute(false);
    st.fetch();
    return result;
}

// The two-value forms look at the worse (greater) quality; a value that is no
// number leaves the first one in charge.
double GreaterQuality(double first, double second) {
    // The rule is not symmetric: (5, NaN) gives 5, but (NaN, 5) gives NaN, because the first value
    // stays in charge even when it is the one that is no number.
    if (std::isnan(first) || std::isnan(second)) return first;
    return std::max(first, second);
}

// Runs the band statement, then the fallback (the highest band that starts at
// or below q); neither yields a row for q below every band. `select` is the
// statement's head up to its FROM, `fallbackEnd` the fallback's last text.
std::vector<DbRow> CleaningBand(const std::string& select, const std::string& fallbackEnd, const std::string& waterType,
                                double quality) {
    // Bands include their lower limit and exclude the upper one. With bands 0 to 5 and 5 to 10, a
    // quality of 5 falls in the second. A quality of 12 finds no band, and the fallback then picks
    // 5 to 10. A quality of -1 finds nothing in either query, and the callers turn that into 0.
    auto& db = Master();
    const std::string from = "\t\t\t\t\t\t\t\t\t\t\tFROM ufmaintenancecleaningfrequency"
                             " \t\t\t\t\t\t\t\t\t\t\tWHERE watertype = :waterType";
    auto rows = db.SelectBound(select + from +
                                   " \t\t\t\t\t\t\t\t\t\t\tAND :qualityValue < quality_max"
                                   " \t\t\t\t\t\t\t\t\t\t\tAND :qualityValue >= quality_min;",
                               {waterType, quality});
    if (!rows.empty()) return rows;
    // Several bands can start at or below the quality, so this may return more than one row. The
    // descending order puts the wanted band first, which is why callers must read the front row.
    return db.SelectBound(select + from +
                              " \t\t\t\t\t\t\t\t\t\t\tAND :qualityValue >= quality_min"
                              " \t\t\t\t\t\t\t\t\t\t\tORDER BY quality_max DESC" +
                              fallbackEnd,
                          {waterType, quality});
}

// MIN/MAX of the quality bands. A water type without bands has no aggregate:
// HAVING keeps that case from arriving as a NULL cell, and it answers 0.
double QualityAggregate(const std::string& aggregate, const std::string& column, const std::string& waterType) {
    // The function name and the column are joined into the statement because SQL cannot bind them
    // as values. Both callers pass fixed words, and this should stay so; the water type, which
    // comes from outside, is bound.
    auto& db = Master();
    const auto rows = db.Select("SELECT " + aggregate + "(" + column +
                                    ")                FROM ufmaintenancecleaningfrequency"
                                    "                WHERE watertype = :watertype HAVING COUNT(" +
                                    column + ") > 0",
                                waterType);
    // COUNT(column) ignores NULLs, so bands whose limit is not filled in also end here.
    if (rows.empty()) return 0.0;
    // The cell can arrive as a real, an integer or a text, and the first two are taken directly.
    // Anything else goes on to the text conversion.
    const DbValue& cell = rows.front().at(0);
    if (const auto* real = std::get_if<double>(&cell)) return *real;
    if (const auto* integer = std::get_if<int>(&cell)) return *integer;
    return ToDoubleInvariant(Text(rows.front(), 0));
}

} // namespace

// Joins settings six times, once for each property, to turn six name and value rows into the
// columns of one element. These are inner joins, so an element lacking even one of the six, such
// as its comment or feed spacer, does not appear in the list. Elements with status 'N' are left
// out as well.
std::vector<DBObjects::ROElement> MasterDatabase::GetROElements(const std::string& moduleType,
                                                                DiameterConstraint constraint) {
    auto& db = Master();
    std::string sql =
        "SELECT m.elementname,                        m.elementtype,                        m.status,"
        "                        s1.vdefault as permeateflow,                        s2.vdefault as"
        " saltrejection,                        CAST(s3.vdefault AS VARCHAR) as comment,"
        "                        s4.vdefault as diameter,                        s5.vdefault as feedspacer,"
        "                        s6.vdefault as area                 FROM membranes m,"
        "                      settings s1,                      settings s2,                      settings"
        " s3,                      settings s4,                      settings s5,"
        "                      settings s6                 WHERE m.mtype=:mtype and"
        "                       m.status <> 'N' and                       s1.mtype=:mtype and"
        "                       s1.processid='-' and                       s1.resin=m.elementname and"
        "                       s1.regid='-' and                       s1.vname='nom.flow.perm' and"
        "                       s2.mtype=:mtype and                       s2.processid='-' and"
        "                       s2.resin=m.elementname and                       s2.regid='-' and"
        "                       s2.vname='nom.salt.rejection' and                       s3.mtype=:mtype and"
        "                       s3.processid='-' and                       s3.resin=m.elementname and"
        "                       s3.regid='-' and                       s3.vname='element.comment' and"
        "                       s4.mtype=:mtype and                       s4.processid='-' and"
        "                       s4.resin=m.elementname and                       s4.regid='-' and"
        "                       s4.vname='element.size' and                       s5.mtype=:mtype and"
        "                       s5.processid='-' and                       s5.resin=m.elementname and"
        "                       s5.regid='-' and                       s5.vname='feed.spacer' and"
        "                       s6.mtype=:mtype and                       s6.processid='-' and"
        "                       s6.resin=m.elementname and                       s6.regid='-' and"
        "                       s6.vname='nom.membrane.area' and                       CAST(s4.vdefault AS"
        " FLOAT) ";
    // The condition lands directly behind the cast of s4.vdefault, the element size, so for Small
    // the statement ends in "< 152.4;". Text added to the query after that cast would break this.
    sql += DiameterCondition(constraint);
    sql += ";";
    // The statement names :mtype seven times, yet the module type is supplied once.
    const auto rows = db.Select(sql, moduleType);
    std::vector<DBObjects::ROElement> result;
    result.reserve(rows.size());
    for (const auto& row : rows) {
        DBObjects::ROElement e;
        e.elementname = Text(row, 0);
        e.elementtype = Text(row, 1);
        e.status = Text(row, 2);
        // Apart from the comment, the joined properties are texts holding numbers and are parsed
        // here. The indexes follow the aliases s1 to s6, so cell 6 is the diameter from s4.
        e.permeateflow = ToDoubleInvariant(Text(row, 3));
        e.saltrejection = ToDoubleInvariant(Text(row, 4));
        e.comment = Text(row, 5);
        e.diameter = ToDoubleInvariant(Text(row, 6));
        e.feedspacer = ToDoubleInvariant(Text(row, 7));
        e.area = ToDoubleInvariant(Text(row, 8));
        result.push_back(std::move(e));
    }
    return result;
}

// Reads the size without restricting process or regenerant, unlike GetROElements, which insists on
// '-' for both. If several rows match, the first one fetched counts.
double MasterDatabase::GetMembraneDiameter(const std::string& moduleType, const std::string& elementName) {
    auto& db = Master();
    double diameter = 0.0; // an element without 'element.size' reads as 0
    // Local copies are bound in place of the const parameters, and like diameter they are declared
    // ahead of the statement so that they outlive it.
    std::string mtype = moduleType;
    std::string element = elementName;
    auto st = db.PrepareInto("select vdefault                 from settings                 where mtype=:mtype and"
                             "                 vname='element.size' and                 resin=:elementName;",
                             diameter, mtype, element);
    st.execute(false);
    st.fetch();
    return diameter;
}

std::string MasterDatabase::GetROElementMapping(const std::string& moduleType, const std::string& elementType) {
    auto& db = Master();
    const auto rows =
        db.SelectBound("SELECT mapping               FROM membrane_element_mapping               WHERE mtype=:mtype"
                       "               AND element=:elementType LIMIT 1;",
                       {moduleType, elementType});
    // An element without a mapping stands for itself, so the caller gets back the name it passed
    // in and needs no special case.
    if (rows.empty()) return elementType;
    return Text(rows.front(), 0);
}

// The module type is fixed to 'UF' in the statement. Elements marked 'N' are left out, and no
// order is promised.
std::vector<DBObjects::UFElement> MasterDatabase::GetUFElements() {
    auto& db = Master();
    const auto rows = db.Select(
        "SELECT elementname,                        elementtype,                        status"
        "                 FROM membranes                 WHERE mtype = 'UF' and                 status <> 'N';");
    std::vector<DBObjects::UFElement> result;
    result.reserve(rows.size());
    // The braces fill the record by position, so the order of the selected columns has to match
    // the order of the fields in UFElement.
    for (const auto& row : rows) result.push_back(DBObjects::UFElement{Text(row, 0), Text(row, 1), Text(row, 2)});
    return result;
}

// Joins the chemical to its characteristics by id and returns four numbers. A chemical without a
// characteristics row counts as unknown, just like a name that does not exist for 'UF', and gives
// a default record.
DBObjects::Chemical MasterDatabase::UF_GetChemical(const std::string& chemicalName) {
    auto& db = Master();
    const auto rows =
        db.Select("SELECT concentrationAsDeliveredProzent, concentrationAsDelivered, concentrationAsApplied, density"
                  "       FROM chemicals AS C1        JOIN chemicalcaracteristics AS C2       ON C1.id = C2.id"
                  "       WHERE C1.mtype = 'UF'        AND C1.name = :chemicalName;",
                  chemicalName);
    DBObjects::Chemical chemical;
    if (rows.empty()) return chemical;
    const auto& row = rows.front();
    chemical.concentrationAsDeliveredProzent = Real(row, 0);
    chemical.concentrationAsDelivered = Real(row, 1);
    chemical.concentrationAsApplied = Real(row, 2);
    chemical.density = Real(row, 3);
    return chemical;
}

// Translates an internal name into the display name through the shared id. The search is not
// limited to module type 'UF', whereas UF_GetChemical is.
std::string MasterDatabase::UF_GetChemicalDisplayname(const std::string& chemicalName) {
    return SingleText("SELECT chemicaldisplaynames.displayname               FROM chemicaldisplaynames"
                      "               JOIN chemicals ON               chemicaldisplaynames.id = chemicals.id"
                      "               WHERE chemicals.name = :chemicalName;",
                      chemicalName);
}

std::string MasterDatabase::UF_GetChemicalDisplaynameShortByName(const std::string& chemicalName) {
    return SingleText(
        "SELECT chemicaldisplaynames.displayname_short                       FROM chemicaldisplaynames"
        "                       JOIN chemicals ON                       chemicaldisplaynames.id = chemicals.id"
        "                       WHERE chemicals.name = :chemicalName;",
        chemicalName);
}

// Starts from the long display name; both forms stand in the same table, so no join with chemicals
// is needed.
std::string MasterDatabase::UF_GetChemicalDisplaynameShortByDisplayName(const std::string& displayName) {
    return SingleText("SELECT displayname_short                       FROM chemicaldisplaynames"
                      "                       WHERE displayname = :displayName;",
                      displayName);
}

// The names returned are internal ones, which is the form that UF_GetChemical and the display name
// lookups expect.
std::vector<std::string> MasterDatabase::UF_GetChemicalyByType(const std::string& type) {
    auto& db = Master();
    const auto rows = db.Select(
        "SELECT name               FROM chemicals               WHERE mtype = 'UF'              AND ctype = :type;",
        type);
    std::vector<std::string> result;
    result.reserve(rows.size());
    for (const auto& row : rows) result.push_back(Text(row, 0));
    return result;
}

// Works in two steps, from display name to internal name and from there to the values. An unknown
// display name sends an empty name into the second query. The first step covers any module type
// but the second is limited to 'UF', so a name found in the first can still fail in the second.
DBObjects::Chemical MasterDatabase::UF_GetChemicalByDisplayName(const std::string& displayName) {
    const std::string name =
        SingleText("SELECT chemicals.name               FROM chemicaldisplaynames               JOIN chemicals ON"
                   "               chemicaldisplaynames.id = chemicals.id"
                   "               WHERE chemicaldisplaynames.displayname = :chemicalName;",
                   displayName);
    return UF_GetChemical(name);
}

std::pair<double, double> MasterDatabase::UF_GetMaintenanceCleaningFrequencyAcidBasic(const std::string& waterType,
                                                                                      double qualityValue) {
    // Acid is selected before basic, which fixes the order of the pair. Both come from the same
    // band row.
    const auto rows = CleaningBand("SELECT acidfrequency, basicfrequency ", ";", waterType, qualityValue);
    // A pair of zeros stands for a quality below the lowest band or a water type without bands,
    // and looks the same as stored zeros.
    if (rows.empty()) return {0.0, 0.0};
    return {Real(rows.front(), 0), Real(rows.front(), 1)};
}

// One call with the greater quality serves both frequencies: for 3 and 7, the band that holds 7 is
// used.
std::pair<double, double> MasterDatabase::UF_GetMaintenanceCleaningFrequencyAcidBasic(const std::string& waterType,
                                                                                      double qualityValue1,
                                                                                      double qualityValue2) {
    return UF_GetMaintenanceCleaningFrequencyAcidBasic(waterType, GreaterQuality(qualityValue1, qualityValue2));
}

// Uses the same band search as the acid and basic frequencies, so the three agree on which row
// applies to a given quality.
double MasterDatabase::UF_GetMaintenanceCleaningFrequencyChlorine(const std::string& waterType, double qualityValue) {
    const auto rows = CleaningBand("SELECT chlorinefrequency", "", waterType, qualityValue);
    if (rows.empty()) return 0.0;
    return Real(rows.front(), 0);
}

double MasterDatabase::UF_GetMaintenanceCleaningFrequencyChlorine(const std::string& waterType, double qualityValue1,
                                                                  double qualityValue2) {
    return UF_GetMaintenanceCleaningFrequencyChlorine(waterType, GreaterQuality(qualityValue1, qualityValue2));
}

// The value returned is an exclusive limit. If it is 10, a quality of 10 lies in no band and is
// served by the fallback in CleaningBand.
double MasterDatabase::UF_GetMaxQualityValue(const std::string& waterType) {
    return QualityAggregate("MAX", "quality_max", waterType);
}

// The lowest limit is inclusive: a quality equal to it is still in a band, while a smaller one
// gives a frequency of 0.
double MasterDatabase::UF_GetMinQualityValue(const std::string& waterType) {
    return QualityAggregate("MIN", "quality_min", waterType);
}

// Runs one statement four times with a different value name each time, so a further property needs
// just another call. The name is copied from the argument and does not prove that the membrane
// exists.
DBObjects::UFMembrane MasterDatabase::UF_GetMembraneProperties(const std::string& membraneName) {
    auto& db = Master();
    DBObjects::UFMembrane membrane;
    membrane.name = membraneName;
    const std::string sql = "SELECT vdefault        FROM settings        WHERE mtype = 'UF'"
                            "        AND resin = :membrane        AND vname = :vname;";
    // Area and dead volume are read through integer locals and then assigned, while backwash flow
    // and air scour are written straight into the record.
    int area = 0;
    db.SelectValue(sql, area, membraneName, std::string("area"));
    membrane.area = area;
    db.SelectValue(sql, membrane.backwashFlow, membraneName, std::string("backwash.flow"));
    db.SelectValue(sql, membrane.airScour, membraneName, std::string("air.scour"));
    int deadVolume = 0;
    db.SelectValue(sql, deadVolume, membraneName, std::string("dead.volume"));
    membrane.deadVolume = deadVolume;
    return membrane;
}
