#pragma once
// Plain value records of the master catalogue and the project database.
//
// Every record is a value type with public fields in the order the queries
// fill them (cell i of a row fills field i where a query says "in field
// order"). Texts are the database's UTF-8 unchanged. A default record has
// empty texts, zero numbers and false flags unless a field says otherwise;
// it is what a query returns when it finds no row.
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

// ---------------------------------------------------------------------------
// Records declared at global scope (their names are part of the interface).

/// One named design value of `settings` / `settings_extended`.
/// `found` is false exactly for the record of a query that found no row.
struct Setting {
    Setting() = default;
    Setting(std::string mtype_, std::string processid_, std::string resin_, std::string regid_, std::string vname_,
            std::string vtype_, std::string vunit_, std::string vdefault_, std::string vrange_, double vminval_,
            double vmaxval_, bool found_)
        : mtype(std::move(mtype_)),
          processid(std::move(processid_)),
          resin(std::move(resin_)),
          regid(std::move(regid_)),
          vname(std::move(vname_)),
          vtype(std::move(vtype_)),
          vunit(std::move(vunit_)),
          vdefault(std::move(vdefault_)),
          vrange(std::move(vrange_)),
          vminval(vminval_),
          vmaxval(vmaxval_),
          found(found_) {}

    std::string mtype;
    std::string processid;
    std::string resin;
    std::string regid;
    std::string vname;
    std::string vtype;
    std::string vunit;
    std::string vdefault;
    std::string vrange;
    double vminval = 0.0;
    double vmaxval = 0.0;
    bool found = false;
};

/// One row of `periodicsystem`.
struct Element {
    Element() = default;
    Element(std::string element_, std::string name_, double atomicmass_, int atomicnumber_, std::string elementClass_,
            std::string electronconfig_, int group1_, std::string group2_, int period_, std::string state_,
            std::string oxidationnumbers_, int oxnumbercommon_)
        : element(std::move(element_)),
          name(std::move(name_)),
          atomicmass(atomicmass_),
          atomicnumber(atomicnumber_),
          elementClass(std::move(elementClass_)),
          electronconfig(std::move(electronconfig_)),
          group1(group1_),
          group2(std::move(group2_)),
          period(period_),
          state(std::move(state_)),
          oxidationnumbers(std::move(oxidationnumbers_)),
          oxnumbercommon(oxnumbercommon_) {}

    std::string element;
    std::string name;
    double atomicmass = 0.0;
    int atomicnumber = 0;
    std::string elementClass; ///< column `class`
    std::string electronconfig;
    int group1 = 0;
    std::string group2;
    int period = 0;
    std::string state;
    std::string oxidationnumbers;
    int oxnumbercommon = 0;
};

/// One page of a report (`pagelist`).
struct ReportPage {
    std::string mtype;
    int reportid = 0;
    int pageseq = 0;
    int pagestate = 0;
    int pagemask = 0;
    bool optional = false; ///< true only when the column holds exactly 1
    std::string pagetitle;
};

/// One report of a module (`reports`) with its pages.
struct Report {
    std::string mtype;
    int reportid = 0;
    std::string reportname;
    std::string xsltfile;
    std::vector<ReportPage> pages;
};

namespace DBObjects {

// ---------------------------------------------------------------------------
// Ion-exchange catalogue

/// One row of `resins`. A resin with status "N" is never offered.
struct Resin {
    std::string mtype;
    std::string processid;
    std::string resin;
    std::string resinkind;
    std::string resintype;
    int rseqno = 0;
    std::string status;
};

/// One process of a configuration (`processconfigs` joined with `processes`).
struct Process {
    std::string mtype;
    std::string processid;
    std::string configId;
    std::string steptype;
    std::string liquidtype;
    int pcseqno = 0;
    std::string description;
};

/// One row of `processoptions`. Default: `allowed` true, the other flags false.
struct ProcessOption {
    std::string mtype;
    std::string processid;
    std::string optionid;
    bool allowed = true;
    bool changeable = false;
    bool defaultvalue = false;
};

/// Which resin configurations an application allows; all false by default.
struct ProjectApplicationConfigurations {
    bool sac = false;         ///< "SAC"
    bool wac = false;         ///< "WAC"
    bool wacSlashSac = false; ///< "WAC/SAC"
    bool wacDashSac = false;  ///< "WAC-SAC"
    bool sba = false;         ///< "SBA"
    bool wba = false;         ///< "WBA"
    bool wbaSlashSba = false; ///< "WBA/SBA"
    bool wbaDashSba = false;  ///< "WBA-SBA"
};

/// One regenerant (`regenerants`) or conditioner (`conditioners`).
struct RinseChemical {
    std::string mtype;
    std::string id;   ///< `regid` or `condid`
    std::string kind; ///< `regkind` or `condkind`
    double regmol = 0.0;
    std::string name;   ///< `regname`
    std::string xml;    ///< `regxml`
    std::string status; ///< conditioners always carry "A"
};

/// One medium type of the regeneration sequence.
struct RegSeqMedium {
    std::string mtype;
    std::string id;
    std::string label;
    std::string status;
};

/// One step direction of the regeneration sequence.
struct RegSeqDirection {
    std::string mtype;
    std::string id;
    std::string label;
    std::string status;
};

/// One step type of the regeneration sequence.
struct RegSeqType {
    std::string mtype;
    std::string id;
    std::string label;
    bool velocityinputallowed = false;
    bool timeinputallowed = false;
    std::string status;
};

/// One medium offered for a regeneration step.
struct BackwashMedium {
    std::string mtype;
    std::string id;
    std::string medium;
    std::string status;
    int seqno = 0;
};

/// One row of `mediums`: a medium with its two ions.
struct Medium {
    std::string mtype;
    std::string ionid1;
    std::string medium1;
    std::string ionid2;
    std::string medium2;
    int mseqno = 0;
    double kbvalue = 0.0;
};

/// One row of `mixedregensconcentrations`.
struct MixedChemicalConcentration {
    std::string mtype;
    std::string regid;
    std::string id;
    std::string label;
    double conc1 = 0.0;
    double conc2 = 0.0;
};

/// One row of `mvfunctions`.
struct MVFunction {
    std::string mvfname;
    std::string mtype;
    std::string xparam;
    std::string p1name;
    std::string p2name;
};

/// One row of `mvgridfuncs`.
struct MVGridFunction {
    std::string mvfname;
    std::string mtype;
    std::string fname;
};

/// A formula of one variable x with ten coefficients (`functions`, `bedexpansion`).
/// Default: both limit flags true.
struct MathExpressionFormula {
    std::string xparam;
    std::string formula;
    double xminval = 0.0;
    double xmaxval = 0.0;
    bool xminActive = true;
    bool xmaxActive = true;
    double a0 = 0.0;
    double a1 = 0.0;
    double a2 = 0.0;
    double a3 = 0.0;
    double a4 = 0.0;
    double a5 = 0.0;
    double a6 = 0.0;
    double a7 = 0.0;
    double a8 = 0.0;
    double a9 = 0.0;
};

/// A catalogue function: a formula (its leading part) or a lookup table.
struct MathExpressionDefinition : MathExpressionFormula {
    std::vector<std::pair<double, double>> lookup; ///< (x, y) points; empty for a formula
    bool isFormula = false;
    std::string variable; ///< the function's `xparam`
};

// ---------------------------------------------------------------------------
// Chemistry

/// One row of `feedmediums`.
struct FeedMedium {
    int rowid = 0;
    std::string mtype;
    std::string id;
    std::string name;
    double tempmin = 0.0;
    double tempmax = 0.0;
    double density = 0.0;
};

/// One row of `ions`.
struct Ion {
    std::string ionid;
    std::string ionkind;
    double valency = 0.0;
    double meqlconv = 0.0;
    double molweight = 0.0;
    double condcoef = 0.0;
    std::string ionname;
    std::string ionxml;
};

/// One row of `organics`.
struct Organic {
    std::string mtype;
    std::string id;
    std::string name;
};

/// One row of `liquidsettings`; `found` is false when no row was read.
struct LiquidSetting {
    std::string mtype;
    int liquidtype = 0;
    std::string name;
    std::string type;
    std::string unit;
    std::string defaultval;
    std::string range;
    double minval = 0.0;
    double maxval = 0.0;
    bool found = false;
};

/// One water type.
struct Watertype {
    std::string watertype;
    std::string status;
    std::string description;
};

/// A two-dimensional table: `brix` and `temperature` hold the distinct values
/// of their columns in ascending order, `viscosity` one value per row.
struct LookupTableData {
    std::vector<double> brix;
    std::vector<double> temperature;
    std::vector<double> viscosity;
};

// ---------------------------------------------------------------------------
// Membranes

/// One reverse-osmosis element.
struct ROElement {
    std::string elementname;
    std::string elementtype;
    std::string status;
    double permeateflow = 0.0;
    double saltrejection = 0.0;
    std::string comment;
    double diameter = 0.0;
    double feedspacer = 0.0;
    double area = 0.0;
};

/// One ultrafiltration element.
struct UFElement {
    std::string elementname;
    std::string elementtype;
    std::string status;
};

/// The properties of one ultrafiltration membrane.
struct UFMembrane {
    long area = 0;
    long deadVolume = 0;
    double airScour = 0.0;
    double backwashFlow = 0.0;
    std::string name;
};

/// The strengths of one ultrafiltration cleaning chemical.
struct Chemical {
    double concentrationAsDeliveredProzent = 0.0;
    double concentrationAsDelivered = 0.0;
    double density = 0.0;
    double concentrationAsApplied = 0.0;
};

// ---------------------------------------------------------------------------
// Water library (catalogue and user library fill the same records)

struct WaterLibCategory {
    int id = 0;
    std::string category;
    bool userEntry = false; ///< true when the stored value is 1
};

/// The default record of a user-country lookup has `id` -1, which callers test.
struct WaterLibCountry {
    int id = 0;
    int category = 0;
    std::string country;
    int userEntry = 0;
};

struct WaterLibWater {
    int id = 0;
    int category = 0;
    std::string country; ///< the country's name
    std::string place;
    std::string name;
    int userEntry = 0;
};

struct WaterLibAttr {
    int water = 0; ///< the water's id
    std::string name;
    std::string label;
    std::string value; ///< the analysis value as text
    std::string unit;
};

// ---------------------------------------------------------------------------
// System tables

struct GlobalParam {
    std::string pname;
    std::string ptype;
    std::string pvalue;
};

struct Unit {
    std::string utsid;
    std::string unitid;
    std::string unit;
    double factor = 0.0;
    double summand = 0.0;
    std::string unitxml;
};

struct Unitsystem {
    std::string id;
    std::string label;
};

struct Language {
    std::string l_short;
    std::string lcid;
    std::string name_english;
    std::string dir;
};

struct Locale {
    std::string lcid;
    int lversion = 0;
    std::string selectable; ///< "Y" for the locales offered to the user
    std::string printable;
    std::string direction;
    std::string fonttype;
    std::string fontfamily;
    std::string name_english;
    std::string name_native;
};

struct Country {
    std::string cc2; ///< two-letter code
    std::string name;
};

struct Currency {
    std::string currency; ///< code
    std::string name;
};

struct Module {
    std::string mtype;
    std::string mfile;
    std::string selectable;
    std::string description;
};

struct ModuleDescription {
    std::string shorthandle;
    std::string description;
};

struct Checksum {
    std::string mtype;
    std::string filegroup;
    std::string filename;
    std::string checksum;
};

struct Attribute {
    std::string mtype;
    std::string vclass;
    std::string vname;
    std::string vtype;
    std::string vunit;
    std::string vdefault;
};

/// One text field of a plant drawing and the project detail that fills it.
struct TextToDetailMapping {
    std::string textid;
    std::string type;  ///< "T_DETAIL", "T_DETAIL_REPLACE", ...
    std::string value; ///< detail reference ("class/name") or a fixed text
    int liquid = -1;   ///< -1: not given (also step .. component)
    int step = -1;
    int filter = -1;
    int compartment = -1;
    int component = -1;
    int precision = 0;
    bool displayUnit = false; ///< the unit is shown after the value
};

/// One plant drawing with its text mappings.
struct GraphicInfo {
    std::string filename;
    std::vector<TextToDetailMapping> mappings;
};

// ---------------------------------------------------------------------------
// Reports and what-if

struct WhatIfDetail {
    std::string label;
    std::string detail;
    int liquidid = 0;
    int stepid = 0;
    int filterid = 0;
    int compartid = 0;
    int compid = 0;
    std::string type;
};

/// One row of a what-if table: the varied and the target detail.
struct WhatIfPair {
    int rowid = 0;
    WhatIfDetail first;
    WhatIfDetail second;
};

// ---------------------------------------------------------------------------
// Product selection and cross reference

struct CrossReference {
    std::string prodname;
    std::string cpsupplier;
    std::string application;
    std::string cpname;
    std::string equivalent;
};

struct ComparisonNode {
    int nodeid = 0;
    int parentid = 0;
    int nodelevel = 0;
    bool haschildren = false; ///< column not 0
    std::string description;
};

struct ProdScoutAppNode {
    int nodeid = 0;
    int parentid = 0;
    int nodelevel = 0;
    int lvisit = 0;
    int rvisit = 0;
    std::string application;
    int pcount = 0; ///< number of products below the node
};

struct ProductInfo {
    std::string prodid;
    std::string prodname;
    std::string prodtype;
    std::vector<std::string> applications;
};

struct ProductComparison {
    std::string cpsupplier;
    std::string application;
    std::string cpname;
};

/// One attribute a comparison shows (a row of `cmp_attributes`).
class ComparisonAttribute {
public:
    int index = 0; ///< position in the result, from 0
    int attrid = 0;
    std::string attrname;
    std::string attrtype;
    std::string attrunit;
    int passid = 0;
    int streamid = 0;
    int seqno = 0;
    int nodeid = 0;
    bool flagA = false;
    bool flagB = false;
    bool statusD = false; ///< the row's status is "D"
    std::string description;
};

// ---------------------------------------------------------------------------
// Project store

/// One row of `projects` (the project list leaves `mtype` empty, `mversion` 0).
struct ProjectInfo {
    int pid = 0;
    std::string mtype;
    int mversion = 0;
    int dversion = 0;
    std::string moddate; ///< "YYYY-MM-DD hh:mm:ss"
    std::string prjuuid;
    std::string prjno;
    std::string prjdate; ///< "YYYY-MM-DD hh:mm:ss"
    std::string prjtitle;
    std::string prjsubtitle;
    std::string prjagent;
    std::string prjstate;
};

/// One row of `tools`. Note the constructor's order: `filename` comes before
/// `tooltype` (unlike the fields).
struct Tool {
    Tool() = default;
    Tool(int tid_, std::string toolkey_, std::string filename_, std::string tooltype_, std::string title_,
         std::string checksum_, std::string workdir_, std::string params_, std::string iconfile_, int iconindex_)
        : tid(tid_),
          toolkey(std::move(toolkey_)),
          tooltype(std::move(tooltype_)),
          filename(std::move(filename_)),
          title(std::move(title_)),
          checksum(std::move(checksum_)),
          workdir(std::move(workdir_)),
          params(std::move(params_)),
          iconfile(std::move(iconfile_)),
          iconindex(iconindex_) {}

    int tid = -1; ///< -1: no tool (the default record of a lookup)
    std::string toolkey;
    std::string tooltype;
    std::string filename;
    std::string title;
    std::string checksum;
    std::string workdir;
    std::string params;
    std::string iconfile;
    int iconindex = 0;
};

/// One parent-child link of the folder tree.
struct FolderTreeEntry {
    int ancestor = 0;   ///< the parent folder's id
    int descendant = 0; ///< the child folder's id
    std::string fname;  ///< the child's name
};

/// The longest chemical formula a compound may have, in bytes of UTF-8 (one
/// a character for the ASCII that formulas are written in). Wherever a
/// compound comes from outside (a project's feed compounds, the project
/// database, a compound file, the editor), one with a longer formula is
/// refused before its formula is parsed. The longest real formulas,
/// hydrates and complexes included, have a few dozen characters.
inline constexpr std::size_t kMaxCompoundFormulaLength = 128;

/// One user compound (a row of `user_compounds`).
struct Compound {
    Compound() = default;
    Compound(int rowid_, std::string baseElement_, std::string name_, std::string formula_, double pka_, int valency_,
             int oxidationNrCommon_, int conjugate_, int ionicCharge_, std::string category_)
        : rowid(rowid_),
          baseElement(std::move(baseElement_)),
          name(std::move(name_)),
          formula(std::move(formula_)),
          pka(pka_),
          valency(valency_),
          oxidationNrCommon(oxidationNrCommon_),
          conjugate(conjugate_),
          ionicCharge(ionicCharge_),
          category(std::move(category_)) {}

    int rowid = 0;
    std::string baseElement;
    std::string name;
    std::string formula;
    double pka = 0.0;
    int valency = 0;
    int oxidationNrCommon = 0;
    int conjugate = 0;
    int ionicCharge = 0;
    std::string category;
};

} // namespace DBObjects
