/*
 * Moves water analyses between a project's keyed details and the records of the liquid
 * calculation. Loading runs from LoadFeedConfig through GetLiquidInput to the list loaders; saving
 * runs from SaveFeed through SaveBlend to SaveLiquidToDetailList. Tables pair detail keys with
 * member pointers, so one loop serves a whole group of values and a table's order is the order of
 * access. Liquid 0 is the blend and the feeds count from 1. A missing detail is skipped or read as
 * a default, while a missing liquid throws std::out_of_range. The stored
 * "arrangement/calculate.blend" switch steers SaveBlend, so SaveFeed clears it after that call.
 */
#include <aquaproject/chemistry/detail_utility.h>

#include <aquaproject/project.h>
#include <aquaproject/settings.h>

#include "project/tree_xml.h"

#include <algorithm>
#include <array>
#include <map>
#include <stdexcept>
#include <string>

namespace {

// ---- Ion sets, each in the order its function walks it ------------------------------

// Loaded as meq/l and mg/l values.
constexpr std::array<const char*, 31> kReadIons = {"na",  "ca",   "mg",  "k",  "sr",       "ba",     "nh4",    "fe2",
                                                   "mn",  "al",   "x1",  "x2", "na.plus",  "h.plus", "cl",     "so4",
                                                   "co3", "hco3", "no3", "f",  "sio2",     "b",      "po4",    "br",
                                                   "as3", "as5",  "y1",  "y2", "oh.minus", "co2",    "cl.plus"};

// Written as meq/l and mg/l values: the further ions x1, x2, y1, y2 keep theirs.
constexpr std::array<const char*, 27> kWrittenIons = {
    "na",  "ca", "mg",   "k", "sr",  "ba", "nh4", "fe2", "mn",     "al",       "cl",  "so4",     "co3",    "hco3",
    "no3", "f",  "sio2", "b", "po4", "br", "as3", "as5", "h.plus", "oh.minus", "co2", "na.plus", "cl.plus"};

// Written as entered values with their unit.
constexpr std::array<const char*, 25> kEnteredIons = {
    "na",   "ca",  "mg", "k",    "sr", "ba",  "nh4", "fe2", "mn",  "al",     "cl",       "so4", "co3",
    "hco3", "no3", "f",  "sio2", "b",  "po4", "br",  "as3", "as5", "h.plus", "oh.minus", "co2"};

// The balanced blend's project-level meq/l values.
constexpr std::array<const char*, 23> kBalancedIons = {"na",   "ca", "mg",  "k",   "sr",  "ba",   "nh4", "fe2",
                                                       "mn",   "al", "cl",  "so4", "co3", "hco3", "no3", "f",
                                                       "sio2", "b",  "po4", "br",  "as3", "as5",  "co2"};

// Loaded unit texts, with the slot each one fills.
struct UnitSlot {
    // The bare ion name; IonKey adds the class and the suffix, so "na" is looked up as
    // "liquid/na.unit".
    const char* ion;
    std::string LiquidUnits::*slot;
};
// These are the names of kReadIons without "na.plus" and "cl.plus", whose units are not loaded.
// The size is written out: dropping a row without lowering it leaves a last entry with null
// pointers, which the loading loop would then use. The other tables with a written size behave the
// same way.
const std::array<UnitSlot, 29> kUnitSlots = {{
    {"na", &LiquidUnits::na},        {"ca", &LiquidUnits::ca},
    {"mg", &LiquidUnits::mg},        {"k", &LiquidUnits::k},
    {"sr", &LiquidUnits::sr},        {"ba", &LiquidUnits::ba},
    {"nh4", &LiquidUnits::nh4},      {"fe2", &LiquidUnits::fe2},
    {"mn", &LiquidUnits::mn},        {"al", &LiquidUnits::al},
    {"x1", &LiquidUnits::x1},        {"x2", &LiquidUnits::x2},
    {"h.plus", &LiquidUnits::hPlus}, {"cl", &LiquidUnits::cl},
    {"so4", &LiquidUnits::so4},      {"co3", &LiquidUnits::co3},
    {"hco3", &LiquidUnits::hco3},    {"no3", &LiquidUnits::no3},
    {"f", &LiquidUnits::f},          {"sio2", &LiquidUnits::sio2},
    {"b", &LiquidUnits::b},          {"po4", &LiquidUnits::po4},
    {"br", &LiquidUnits::br},        {"as3", &LiquidUnits::as3},
    {"as5", &LiquidUnits::as5},      {"y1", &LiquidUnits::y1},
    {"y2", &LiquidUnits::y2},        {"oh.minus", &LiquidUnits::ohMinus},
    {"co2", &LiquidUnits::co2},
}};

// Numbers of a liquid and the record fields they belong to.
struct DoubleField {
    // The complete detail key, class included, unlike the bare ion names above.
    const char* key;
    // Fits plain double members of Liquid. Temperature, ions, analysis type and optional
    // parameters have types of their own and are therefore handled outside these tables.
    double Liquid::*field;
};

// Read by the loader, in this order.
const std::array<DoubleField, 21> kLoadedValues = {{
    {"liquid/ph", &Liquid::ph},
    {"liquid/flow.rate", &Liquid::flowRate},
    {"liquid/tds.short", &Liquid::tdsShort},
    {"liquid/cond.short", &Liquid::condShort},
    {"summary/mono_gsc", &Liquid::monoGsc},
    {"summary/ca_gsc", &Liquid::caGsc},
    {"summary/na_gsc", &Liquid::naGsc},
    {"summary/kh_gsc", &Liquid::khGsc},
    {"summary/mg_gh", &Liquid::mgGh},
    {"summary/kh_gh", &Liquid::khGh},
    {"summary/so4_a1", &Liquid::so4A1},
    {"summary/sio2_a2", &Liquid::sio2A2},
    {"summary/a2_a1a2", &Liquid::a2A1a2},
    {"liquid/tds", &Liquid::tds},
    {"liquid/tss", &Liquid::tss},
    {"liquid/turbidity", &Liquid::turbidity},
    {"liquid/cond", &Liquid::cond},
    {"liquid/toc", &Liquid::toc},
    {"liquid/p.osmotic", &Liquid::osmoticPressure},
    {"liquid/ionic.strength", &Liquid::ionicStrength},
    {"liquid/sdi", &Liquid::sdi},
}};

// Written after temperature, pH and flow, in this order.
const std::array<DoubleField, 8> kSavedValues = {{
    {"liquid/tds", &Liquid::tds},
    {"liquid/tss", &Liquid::tss},
    {"liquid/turbidity", &Liquid::turbidity},
    {"liquid/cond", &Liquid::cond},
    {"liquid/cond25", &Liquid::cond25},
    {"liquid/ionic.strength", &Liquid::ionicStrength},
    {"liquid/p.osmotic", &Liquid::osmoticPressure},
    {"liquid/toc", &Liquid::toc},
}};

// The summary values of one liquid, in this order.
const std::array<DoubleField, 20> kSavedSummary = {{
    {"summary/a1", &Liquid::a1},
    {"summary/a2", &Liquid::a2},
    {"summary/a3", &Liquid::a3},
    {"summary/gh", &Liquid::gh},
    {"summary/gs", &Liquid::gs},
    {"summary/gsc", &Liquid::gsc},
    {"summary/gsa", &Liquid::gsa},
    {"summary/alk", &Liquid::alk},
    {"summary/mono_gsc", &Liquid::monoGsc},
    {"summary/ca_gsc", &Liquid::caGsc},
    {"summary/na_gsc", &Liquid::naGsc},
    {"summary/kh_gsc", &Liquid::khGsc},
    {"summary/mg_gh", &Liquid::mgGh},
    {"summary/kh_gh", &Liquid::khGh},
    {"summary/so4_a1", &Liquid::so4A1},
    {"summary/sio2_a2", &Liquid::sio2A2},
    {"summary/a2_a1a2", &Liquid::a2A1a2},
    {"summary/conc.ca.mg", &Liquid::concCaMg},
    {"summary/conc.sr", &Liquid::concSr},
    {"summary/conc.ba", &Liquid::concBa},
}};

// The balanced blend's project-level values after temperature and pH: the
// summary values carry the class "liquid" here, and "liquid/a3" is the anion total.
const std::array<DoubleField, 21> kBalancedValues = {{
    {"liquid/a1", &Liquid::a1},
    {"liquid/a2", &Liquid::a2},
    {"liquid/gh", &Liquid::gh},
    {"liquid/gs", &Liquid::gs},
    {"liquid/gsc", &Liquid::gsc},
    {"liquid/gsa", &Liquid::gsa},
    {"liquid/ca_gsc", &Liquid::caGsc},
    {"liquid/na_gsc", &Liquid::naGsc},
    {"liquid/kh_gsc", &Liquid::khGsc},
    {"liquid/mg_gh", &Liquid::mgGh},
    {"liquid/kh_gh", &Liquid::khGh},
    {"liquid/so4_a1", &Liquid::so4A1},
    {"liquid/sio2_a2", &Liquid::sio2A2},
    {"liquid/a2_a1a2", &Liquid::a2A1a2},
    {"liquid/a3", &Liquid::gsa},
    {"liquid/a1_a3", &Liquid::a1A3},
    {"liquid/a2nr_a3", &Liquid::a2nrA3},
    {"liquid/co2.nk", &Liquid::co2Nk},
    {"liquid/mono_gsc", &Liquid::monoGsc},
    {"liquid/so4_gsa", &Liquid::so4Gsa},
    {"liquid/alkalinity", &Liquid::alk},
}};

// The optional parameters in the order they are read and written.
struct OptionalSlot {
    // Stands for two details: "hg" means the value "liquid/hg" and the switch "liquid/hg.enabled".
    const char* key;
    OptionalParameter OptionalParameters::*member;
};
const std::array<OptionalSlot, 6> kOptionalSlots = {{
    {"hg", &OptionalParameters::hg},
    {"fe2fe3", &OptionalParameters::fe2fe3},
    {"heavymetals", &OptionalParameters::heavymetals},
    {"tss", &OptionalParameters::tss},
    {"cl.free", &OptionalParameters::clFree},
    {"h2o2", &OptionalParameters::h2o2},
}};

// The texts "liquid/analysis.type" holds; they are stored in projects and
// never change. Compared exactly.
const std::map<std::string, AnalysisType> kAnalysisTypes = {
    {"FULL", AnalysisType::FULL},
    {"SHORT_TDS", AnalysisType::SHORT_TDS},
    {"SHORT_COND", AnalysisType::SHORT_COND},
};

// Builds keys such as "liquid/na.meql" from "na" and ".meql". The first operand has to be a
// wxString, because two plain character pointers cannot be added.
wxString IonKey(const char* ion, const char* suffix) { return wxString("liquid/") + ion + suffix; }

// Reads and writes that pass over a missing detail (the list has logged it).
double ReadDouble(const DetailList& details, const wxString& key) {
    // The fallback is 0, so the calculation cannot tell a missing detail from one that holds 0.
    return aquaproject::tree::DoubleOr(details.GetDetail(key), 0.0);
}

wxString ReadText(const DetailList& details, const wxString& key) {
    return aquaproject::tree::TextOr(details.GetDetail(key), wxString());
}

// A missing detail is not created, so the details already present in the list decide which results
// are stored.
void WriteDouble(DetailList& details, const wxString& key, double value) {
    if (DetailData* d = details.GetDetail(key)) d->SetValue(value);
}

void WriteText(DetailList& details, const wxString& key, const wxString& text) {
    if (DetailData* d = details.GetDetail(key)) d->SetValue(text);
}

// A missing detail and an unknown text both count as a full analysis. For saving this is the
// cautious side: SaveLiquidToDetailList then leaves the entered sodium and chloride values alone.
AnalysisType GetAnalysisType(const DetailList& details) {
    const DetailData* d = details.GetDetail("liquid/analysis.type");
    if (d == nullptr) return AnalysisType::FULL;
    const auto it = kAnalysisTypes.find(d->GetStdStringValue());
    return it == kAnalysisTypes.end() ? AnalysisType::FULL : it->second;
}

OptionalParameter LoadOptionalParameter(const DetailList& details, const char* key) {
    const DetailData* value = details.GetDetail(wxString("liquid/") + key);
    const DetailData* enabled = details.GetDetail(wxString("liquid/") + key + ".enabled");
    // A value without its switch, or a switch without its value, yields a default parameter
    // instead of a half-filled one.
    if (value == nullptr || enabled == nullptr) return {};
    return {value->GetDoubleValue(), enabled->GetBoolValue()};
}

OptionalParameters LoadOptionalParameters(const DetailList& details) {
    OptionalParameters parameters;
    // The member access in s.member binds tighter than the pointer-to-member operator, so no
    // parentheses are needed here or in the similar loops below.
    for (const OptionalSlot& s : kOptionalSlots) parameters.*s.member = LoadOptionalParameter(details, s.key);
    return parameters;
}

void SaveOptionalParameter(DetailList& details, const char* key, const OptionalParameter& parameter) {
    DetailData* value = details.GetDetail(wxString("liquid/") + key);
    if (value == nullptr) return;
    DetailData* enabled = details.GetDetail(wxString("liquid/") + key + ".enabled");
    // Both details are looked up before the first write, so a value and its switch are stored
    // together or not at all.
    if (enabled == nullptr) return;
    value->SetValue(parameter.value);
    enabled->SetValue(parameter.enabled);
}

void SaveOptionalParameters(DetailList& details, const OptionalParameters& parameters) {
    for (const OptionalSlot& s : kOptionalSlots) SaveOptionalParameter(details, s.key, parameters.*s.member);
}

// The suffix selects the details and the unit goes to the Ions constructor. Nothing is converted
// here, so the two must belong together, as ".meql" does with "meq/l".
Ions LoadIons(const DetailList& details, const char* suffix, const std::string& unit) {
    Ions ions(unit);
    // The result of Find is dereferenced unchecked; a name added to one of the ion tables must
    // therefore be one that Ions knows.
    for (const char* ion : kReadIons) ions.Find(ion)->value = ReadDouble(details, IonKey(ion, suffix));
    return ions;
}

// Writes the bare numbers without looking at the unit of the set, so the caller has to pass ions
// that match the suffix.
void SaveIonsToDetailList(const Ions& ions, DetailList& details, const char* suffix) {
    for (const char* ion : kWrittenIons) WriteDouble(details, IonKey(ion, suffix), ions.Find(ion)->value);
}

// Unit code of "liquid/temp.unit": "K" kelvin, exactly "°F" Fahrenheit, any other text Celsius.
int TemperatureUnitCode(const wxString& text) {
    if (text == "K") return TemperatureUnit::Kelvin;
    // The u8 literal fixes the bytes of the degree sign whatever the compiler's character set, and
    // FromUTF8 decodes them independently of the locale. The cast is needed where u8 literals
    // consist of char8_t.
    if (text == wxString::FromUTF8(reinterpret_cast<const char*>(u8"°F"))) return TemperatureUnit::Fahrenheit;
    // An empty text, which is also what ReadText falls back to for a missing unit, ends up here.
    return TemperatureUnit::Celsius;
}

// Being marked noreturn, it lets the callers dereference the liquid straight after their null
// check. Exception type and text are the ones a step gives for an unknown child key.
[[noreturn]] void ThrowMissingLiquid() { throw std::out_of_range("invalid map<K, T> key"); }

const DetailList& LiquidDetailsOf(const Project& project, int liquid) {
    const LiquidData* l = project.GetLiquid(liquid);
    if (l == nullptr) ThrowMissingLiquid();
    return *l->GetDetails();
}

// The writable twin of the lookup above. SaveFeed also calls it just for its exception, as a test
// that a liquid exists.
DetailList& LiquidDetailsOf(Project& project, int liquid) {
    LiquidData* l = project.GetLiquid(liquid);
    if (l == nullptr) ThrowMissingLiquid();
    return *l->GetDetails();
}

bool ReadLiquidSwitch(const Project& project, const char* key, int liquid) {
    const DetailData* d = project.FindLiquidDetail(key, liquid);
    // A missing switch reads as off.
    return d != nullptr && d->GetBoolValue();
}

double ModuleSetting(const Project& project, const char* name) {
    // The project's module type is part of the lookup, so the same setting name can give different
    // limits in projects of different modules.
    return Settings::GetSetting(project.GetModuleType(), name, "-", "-", "-").GetDoubleValue();
}

// The number of feeds SaveFeed stores: as far as both the fractions after the blend's and the feeds reach.
std::size_t StoredFeedCount(const FeedResult& result) {
    // Without this test size() - 1 would wrap to the largest unsigned number, the minimum would be
    // the feed count, and SaveFeed would index an empty vector.
    if (result.flowFractions.empty()) return 0;
    // The first fraction is the blend's, so four fractions cover three feeds. With two feed
    // results the minimum of 3 and 2 stores two feeds; with five it stores three.
    return std::min(result.flowFractions.size() - 1, result.feeds.size());
}

void SaveBalancedBlend(Project& project, const Liquid& blend) {
    const auto write = [&project](const wxString& key, double value) {
        // The four -1 arguments address the project itself instead of a filter, compartment,
        // component or step. A missing detail is passed over.
        if (DetailData* d = project.FindDetail(key, -1, -1, -1, -1)) d->SetValue(value);
    };
    // These keys carry no suffix: the sodium value goes to "liquid/na", not to "liquid/na.meql" as
    // in a liquid's own list.
    for (const char* ion : kBalancedIons) write(wxString("liquid/") + ion, blend.ions.Find(ion)->value);
    write("liquid/temp", blend.temperature.GetCelsius());
    write("liquid/ph", blend.ph);
    for (const DoubleField& f : kBalancedValues) write(f.key, blend.*f.field);
}

} // namespace

namespace DetailUtility {

// ---- Liquids ----------------------------------------------------------------------------

Ions LoadMeqlIonsFromDetailList(const DetailList& details) { return LoadIons(details, ".meql", "meq/l"); }

Ions LoadMglIonsFromDetailList(const DetailList& details) { return LoadIons(details, ".mgl", "mg/l"); }

LiquidUnits LoadIonUnitsFromDetailList(const DetailList& details) {
    LiquidUnits units;
    // Unit texts are kept as UTF-8, which preserves non-ASCII characters under any locale. A
    // missing detail gives an empty unit.
    for (const UnitSlot& s : kUnitSlots) units.*s.slot = ReadText(details, IonKey(s.ion, ".unit")).utf8_string();
    return units;
}

// Totals such as a1, gh, gsc and alk are written by the saver but not read here; in the returned
// record they keep the values a new Liquid has.
Liquid LoadLiquidFromDetailList(const DetailList& details) {
    Liquid liquid;
    liquid.ions = LoadMeqlIonsFromDetailList(details);
    liquid.mglIons = LoadMglIonsFromDetailList(details);
    const int unit = TemperatureUnitCode(ReadText(details, "liquid/temp.unit"));
    // Reads the temperature as entered, together with its unit. Saving writes "liquid/temp" in
    // Celsius and leaves "liquid/temp.orig" as it is: an entry of 77 with "°F" is stored as 25
    // there, and the entry stays 77.
    liquid.temperature = Temperature(ReadDouble(details, "liquid/temp.orig"), unit);
    for (const DoubleField& f : kLoadedValues) liquid.*f.field = ReadDouble(details, f.key);
    liquid.analysisType = GetAnalysisType(details);
    liquid.optionalParameters = LoadOptionalParameters(details);
    return liquid;
}

Liquid::InputLiquidCalculationConfig LoadLiquidCalculationConfig(const Project& project, int liquid) {
    Liquid::InputLiquidCalculationConfig config;
    config.balanceAutomatically = ReadLiquidSwitch(project, "liquid/balance.auto", liquid);
    config.balanceWithFreeAcidOrBase = ReadLiquidSwitch(project, "liquid/balance.ph", liquid);
    config.calculateCo2 = ReadLiquidSwitch(project, "liquid/calculate.co2", liquid);
    return config;
}

void SaveMeqlIonsToDetailList(const Ions& ions, DetailList& details) { SaveIonsToDetailList(ions, details, ".meql"); }

void SaveMglIonsToDetailList(const Ions& ions, DetailList& details) { SaveIonsToDetailList(ions, details, ".mgl"); }

// Replaces entered concentrations, so it suits a liquid whose composition was calculated.
// SaveBlend calls it under that condition.
void SaveOrigIonsToDetailList(const Ions& ions, DetailList& details) {
    for (const char* ion : kEnteredIons) {
        const IonConcentration& entry = *ions.Find(ion);
        // Value and unit come from the same entry and are written as a pair, since the number
        // means nothing without its unit.
        WriteDouble(details, IonKey(ion, ".orig"), entry.value);
        WriteText(details, IonKey(ion, ".unit"), wxString::FromUTF8(entry.unit));
    }
}

void SaveLiquidToDetailList(const Liquid& liquid, DetailList& details) {
    SaveMeqlIonsToDetailList(liquid.ions, details);
    SaveMglIonsToDetailList(liquid.mglIons, details);
    // A short analysis reads as a sodium chloride water entered in mg/l. The
    // type stored in the list decides, not the record's.
    const AnalysisType stored = GetAnalysisType(details);
    // For a full analysis the entered values stay untouched. For a short one sodium and chloride
    // are replaced, and the other ions keep their entries.
    if (stored == AnalysisType::SHORT_TDS || stored == AnalysisType::SHORT_COND) {
        WriteText(details, "liquid/na.unit", "mg/l");
        WriteText(details, "liquid/cl.unit", "mg/l");
        // Taken from the mg/l set so that the numbers agree with the units written just above.
        WriteDouble(details, "liquid/na.orig", liquid.mglIons.na.value);
        WriteDouble(details, "liquid/cl.orig", liquid.mglIons.cl.value);
    }
    WriteDouble(details, "liquid/temp", liquid.temperature.GetCelsius());
    WriteDouble(details, "liquid/ph", liquid.ph);
    // Written out instead of using WriteDouble because the init mark must go as well; otherwise
    // GetLiquidInput would still report flowNeedsInit for a flow that has just been stored.
    if (DetailData* flow = details.GetDetail("liquid/flow.rate")) {
        flow->SetValue(liquid.flowRate);
        flow->SetNeedsInit(false);
    }
    for (const DoubleField& f : kSavedValues) WriteDouble(details, f.key, liquid.*f.field);
    // Both sums are taken from the meq/l set, where cations and anions count by charge and can be
    // compared directly; sums in mg/l would not show whether the water is balanced.
    WriteDouble(details, "liquid/sum.c.meql", liquid.ions.GetCationSum());
    WriteDouble(details, "liquid/sum.a.meql", liquid.ions.GetAnionSum());
    for (const DoubleField& f : kSavedSummary) WriteDouble(details, f.key, liquid.*f.field);
    SaveOptionalParameters(details, liquid.optionalParameters);
}

void SaveLiquid(Project& project, const Liquid& liquid, int liquidId) {
    // A missing liquid throws here, before anything is written.
    SaveLiquidToDetailList(liquid, LiquidDetailsOf(project, liquidId));
}

// ---- Feeds ----------------------------------------------------------------------------------

PerLiquidInput GetLiquidInput(const Project& project, int liquid) {
    // Comes first so that an unknown liquid throws before any of its parts is loaded.
    const DetailList& details = LiquidDetailsOf(project, liquid);
    PerLiquidInput input;
    input.liquid = LoadLiquidFromDetailList(details);
    input.units = LoadIonUnitsFromDetailList(details);
    input.config = LoadLiquidCalculationConfig(project, liquid);
    const DetailData* flow = project.FindLiquidDetail("liquid/flow.rate", liquid);
    // Without a flow detail there is nothing to initialise, so the answer is false.
    input.flowNeedsInit = flow != nullptr && flow->NeedsInit();
    if (const DetailData* type = details.GetDetail("liquid/water.type")) input.waterType = type->GetStdStringValue();
    return input;
}

FeedConfig LoadFeedConfig(const Project& project) {
    FeedConfig config;
    const DetailData* count = project.FindDetail("arrangement/feed.count", -1, -1, -1, -1);
    const DetailData* blend = project.FindDetail("arrangement/calculate.blend", -1, -1, -1, -1);
    // Without a feed count no feeds are loaded, but the blend below still is.
    const long feeds = count == nullptr ? 0 : count->GetLongValue();
    config.calculateBlend = blend != nullptr && blend->GetBoolValue();
    // Feed ids start at 1 while the vector starts at 0, so liquid 1 becomes feeds[0]; SaveFeed
    // undoes the same shift. A count of 3 requires liquids 1 to 3 to exist, or the lookup throws.
    for (long id = 1; id <= feeds; ++id) config.feeds.push_back(GetLiquidInput(project, static_cast<int>(id)));
    // Loaded whatever the feed count, so liquid 0 must exist even when a single feed replaces this
    // input below.
    config.blendInput = GetLiquidInput(project, 0);
    config.flowRateInit = ModuleSetting(project, "flow.rate.init");
    // With one feed the blend is that feed: its input is copied over the blend's, and the blend is
    // calculated whatever the stored switch says. This changes the configuration alone; the switch
    // in the project stays as it is.
    if (feeds == 1) {
        config.blendInput = config.feeds.front();
        config.calculateBlend = true;
    }
    // Turns a percentage into a fraction: a setting of 5 becomes 0.05. The two limits below are
    // passed on as stored.
    config.balanceTolerance = ModuleSetting(project, "tol.balance") / 100.0;
    config.khGscLimit = ModuleSetting(project, "kh.gsc.limit");
    config.a2A1a2Limit = ModuleSetting(project, "a2.a1a2.limit");
    return config;
}

void SaveBlend(Project& project, const FeedResult& result) {
    DetailList& blend = LiquidDetailsOf(project, 0);
    SaveLiquidToDetailList(result.blend, blend);
    const DetailData* calculate = project.FindDetail("arrangement/calculate.blend", -1, -1, -1, -1);
    // Asks the switch stored in the project, not the configuration of the calculation. When it is
    // off, the concentrations entered for the blend survive the save.
    if (calculate != nullptr && calculate->GetBoolValue()) SaveOrigIonsToDetailList(result.blend.ions, blend);
    if (DetailData* type = blend.GetDetail("liquid/water.type")) type->SetValue(wxString::FromUTF8(result.waterType));
    // The first fraction belongs to the blend; SaveFeed stores the later ones.
    if (!result.flowFractions.empty()) WriteDouble(blend, "liquid/flow.fraction", result.flowFractions.front());
}

void SaveFeed(Project& project, const FeedResult& result) {
    const std::size_t stored = StoredFeedCount(result);
    // Every liquid written to must exist before the first value is written.
    LiquidDetailsOf(project, 0);
    // Called for the exception alone. Without this pass a missing later feed would stop the save
    // after the blend and earlier feeds had already been overwritten.
    for (std::size_t i = 1; i <= stored; ++i) LiquidDetailsOf(project, static_cast<int>(i));

    // Has to run before the switch is cleared below, or the calculated blend concentrations would
    // not reach the entered values.
    SaveBlend(project, result);
    for (std::size_t i = 1; i <= stored; ++i) {
        DetailList& feed = LiquidDetailsOf(project, static_cast<int>(i));
        // Fraction i and feed i - 1 describe the same liquid, because the fractions begin with the
        // blend: liquid 2 gets flowFractions[2] and feeds[1].
        WriteDouble(feed, "liquid/flow.fraction", result.flowFractions[i]);
        SaveLiquidToDetailList(result.feeds[i - 1], feed);
    }
    // The blend is now stored, so the request is done. With several feeds the next LoadFeedConfig
    // reports no blend calculation until the switch is set again.
    if (DetailData* d = project.FindDetail("arrangement/calculate.blend", -1, -1, -1, -1)) d->SetValue(false);
    // Goes to the project's own details, apart from the blend stored in liquid 0, so the two
    // results do not overwrite each other.
    SaveBalancedBlend(project, result.balancedBlend);
}

} // namespace DetailUtility
