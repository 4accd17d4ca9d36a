/*
 * Provides the base behaviour that module types share: access to the details of the root held in
 * m_projectData, conversion of ion concentrations, and the filling and shifting of feed liquids.
 * Liquid 0 is the blend, and 1 to 3 are the feeds. An ion's entered value sits in .orig and .unit,
 * and normalizing derives .meql and .mgl from them, so it has to run after an entry changes.
 * Operations that a module may leave out have defaults here, some of them empty and some throwing.
 */
#include <aquaproject/project.h>

#include <aquaproject/settings.h>
#include <aquaproject/unit_system_manager.h>

#include <aquashared/unitconverter.h>

#include <array>
#include <stdexcept>

namespace {

const std::u8string kCelsius = u8"°C";

// The ions NormalizeIons works through, in this order, and the four more of
// the extended form.
constexpr std::array<const char*, 25> kNormalizedIons = {"na", "ca",  "mg", "k",   "sr",  "ba",   "nh4", "fe2", "mn",
                                                         "al", "x1",  "x2", "cl",  "so4", "hco3", "no3", "f",   "sio2",
                                                         "b",  "po4", "br", "as3", "as5", "y1",   "y2"};
constexpr std::array<const char*, 4> kExtendedIons = {"co3", "co2", "h.plus", "oh.minus"};

// The ions a liquid is entered with (InitializeLiquid).
constexpr std::array<const char*, 25> kEnteredIons = {
    "na",   "ca",  "mg", "k",    "sr", "ba",  "nh4", "fe2", "mn",  "al",  "cl",     "so4",     "co3",
    "hco3", "no3", "f",  "sio2", "b",  "po4", "br",  "as3", "as5", "co2", "h.plus", "oh.minus"};
// The ions InitializeLiquidIons resets.
constexpr std::array<const char*, 21> kStartIons = {"na",  "ca",   "mg", "k",   "sr",  "ba",     "nh4",
                                                    "fe2", "mn",   "cl", "so4", "co3", "hco3",   "no3",
                                                    "f",   "sio2", "b",  "po4", "co2", "h.plus", "oh.minus"};
constexpr std::array<const char*, 2> kMakeUpIons = {"na.plus", "cl.plus"};

// Blend values that a feed's analysis does not carry.
constexpr std::array<const char*, 6> kAdditionalWaterInformation = {"liquid/turbidity", "liquid/sdi",     "liquid/tss",
                                                                    "liquid/fe.total",  "liquid/cl.free", "liquid/h2s"};

wxString Key(const char* ion, const char* suffix) { return wxString("liquid/") + ion + suffix; }

// A key the liquid lacks is passed over, so the ion tables may name more than a given liquid
// holds.
void SetDouble(LiquidData& liquid, const wxString& key, double value) {
    if (DetailData* d = liquid.FindDetail(key)) d->SetValue(value);
}

void SetText(DetailData* detail, const wxString& text) {
    if (detail != nullptr) detail->SetValue(text);
}

// Null on either side makes this a no-op, which lets ShiftLiquids run on a project with fewer than
// three feeds.
void CopyLiquidValues(LiquidData* target, const LiquidData* source) {
    if (target != nullptr && source != nullptr) target->GetDetails()->CopyValues(*source->GetDetails());
}

// The unit label a value is shown with: the label of `unit` in the system.
std::string Utf8Label(const std::u8string& unit, const wxString& system) {
    return UnitSystemManager::GetUnit(unit, system.utf8_string(), false);
}

} // namespace

// ---- Construction -------------------------------------------------------------------------

Project::Project(const UserProfile& profile, const LoggerRef& logger)
    : m_projectData(std::make_unique<ProjectData>(profile, logger)), m_logger(logger) {}

// Takes over the root, which must not be null: the operations below use it unchecked.
Project::Project(std::unique_ptr<ProjectData> projectData, const LoggerRef& logger)
    : m_projectData(std::move(projectData)), m_logger(logger) {}

// Clones the root instead of sharing it and gives the copy the row id 0, while the changed flag
// carries over. The source must still hold its root, so a moved-from project can't be copied.
Project::Project(const Project& other)
    : m_projectData(other.m_projectData->Clone()),
      m_unitSystemDisplay(other.m_unitSystemDisplay),
      m_unitSystem(other.m_unitSystem),
      m_roundSystem(other.m_roundSystem),
      m_moduleType(other.m_moduleType),
      m_moduleVersion(other.m_moduleVersion),
      m_moduleMaster(other.m_moduleMaster),
      m_masterVersion(other.m_masterVersion),
      m_projectId(0),
      m_copy(true),
      m_changed(other.m_changed),
      m_folder(other.m_folder),
      m_logger(other.m_logger) {
    // The root came with its source's row id; a copy is never stored there.
    m_projectData->SetProjectId(0);
}

// Unlike a copy, the new project keeps the row id and the copy flag. The source is left without a
// root, so it is fit for destruction or for receiving another root through swap, not for lookups.
Project::Project(Project&& other) noexcept
    : m_projectData(std::move(other.m_projectData)),
      m_unitSystemDisplay(std::move(other.m_unitSystemDisplay)),
      m_unitSystem(std::move(other.m_unitSystem)),
      m_roundSystem(std::move(other.m_roundSystem)),
      m_moduleType(std::move(other.m_moduleType)),
      m_moduleVersion(other.m_moduleVersion),
      m_moduleMaster(other.m_moduleMaster),
      m_masterVersion(other.m_masterVersion),
      m_projectId(other.m_projectId),
      m_copy(other.m_copy),
      m_changed(other.m_changed),
      m_folder(other.m_folder),
      m_logger(other.m_logger) {
    // A moved-from string has an unspecified value; clearing it makes the source's module type
    // reliably empty.
    other.m_moduleType.clear();
}

Project::~Project() = default;

// Roots change hands by pointer, so detail pointers taken earlier stay valid but then belong to
// the other project. The loggers are not exchanged.
void swap(Project& a, Project& b) noexcept {
    using std::swap;
    swap(a.m_projectData, b.m_projectData);
    swap(a.m_unitSystemDisplay, b.m_unitSystemDisplay);
    swap(a.m_unitSystem, b.m_unitSystem);
    swap(a.m_roundSystem, b.m_roundSystem);
    swap(a.m_moduleType, b.m_moduleType);
    swap(a.m_moduleVersion, b.m_moduleVersion);
    swap(a.m_moduleMaster, b.m_moduleMaster);
    swap(a.m_masterVersion, b.m_masterVersion);
    swap(a.m_projectId, b.m_projectId);
    swap(a.m_copy, b.m_copy);
    swap(a.m_changed, b.m_changed);
    swap(a.m_folder, b.m_folder);
}

// ---- Virtual operations with a base behaviour ------------------------------------------

void Project::CalculateCost() {}

void Project::MakeItACopyFrom(Project*) {}

// The project's own operations work on the root itself: a derived class's
// GetProjectData answers for its family only and gives null for a root of
// another one, which the project still holds and serves.

const DetailData* Project::FindLiquidDetail(const wxString& name, long liquid) const {
    return m_projectData->FindLiquidDetail(name, liquid);
}

DetailData* Project::FindLiquidDetail(const wxString& name, long liquid) {
    return m_projectData->FindLiquidDetail(name, liquid);
}

const DetailData* Project::FindDetail(const wxString& name, int step, int filter, int compartment,
                                      int component) const {
    return m_projectData->FindDetail(name, step, filter, compartment, component);
}

DetailData* Project::FindDetail(const wxString& name, int step, int filter, int compartment, int component) {
    return m_projectData->FindDetail(name, step, filter, compartment, component);
}

// A liquid number of 0 or more decides alone: liquid 1 with step 2 looks in liquid 1 and ignores
// the step. A negative one, such as -1, switches to the lookup by position.
const DetailData* Project::FindDetail(const wxString& name, long liquid, int step, int filter, int compartment,
                                      int component) const {
    if (liquid >= 0) return FindLiquidDetail(name, liquid);
    return FindDetail(name, step, filter, compartment, component);
}

DetailData* Project::FindDetail(const wxString& name, long liquid, int step, int filter, int compartment,
                                int component) {
    if (liquid >= 0) return FindLiquidDetail(name, liquid);
    return FindDetail(name, step, filter, compartment, component);
}

// Throws instead of returning an empty liquid, so a module without an override can't pass a blank
// analysis on as a result. The three operations that follow do the same.
LiquidData Project::GetWasteWater() { throw std::logic_error("GetWasteWater() is not implemented for this module"); }

LiquidData Project::GetProductWater() {
    throw std::logic_error("GetProductWater() is not implemented for this module");
}

double Project::GetProductWaterFlow() {
    throw std::logic_error("GetProductWaterFlow() is not implemented for this module");
}

double Project::GetWasteWaterFlow() {
    throw std::logic_error("GetWasteWaterFlow() is not implemented for this module");
}

const ProjectData* Project::GetProjectData() const { return m_projectData.get(); }

ProjectData* Project::GetProjectData() { return m_projectData.get(); }

std::vector<long> Project::DoGetMsgsFlags() { return {0L, 0L}; }

void Project::DoLoadMsgsFlags() {}

void Project::DoSaveFeedMediumToDetails(const FeedMedium::Data&) {}

void Project::DoSaveFeedCompositionToDetails(const FeedComposition*) {}

FeedComposition Project::DoLoadFeedCompositionFromDetails() { return FeedComposition(); }

FeedMedium::Data Project::DoLoadFeedMediumFromDetails() const { return FeedMedium::Data(); }

void Project::DoInitXmlProject() {}

std::string Project::DoGetInputMode() const { return std::string(); }

std::vector<std::pair<std::string, std::vector<std::string>>> Project::DoGetGraphicConfigTypes() { return {}; }

// ---- Data access ---------------------------------------------------------------------------

DetailData* Project::ProjectDetail(const wxString& key) { return FindDetail(key, -1, -1, -1, -1); }

// The four -1 mean no step, filter, compartment or component, which is how project-wide keys are
// addressed.
const DetailData* Project::ProjectDetail(const wxString& key) const { return FindDetail(key, -1, -1, -1, -1); }

const LiquidData* Project::GetLiquid(long id) const { return m_projectData->GetLiquid(id); }

LiquidData* Project::GetLiquid(long id) { return m_projectData->GetLiquid(id); }

const DetailList* Project::GetLiquidDetails(long id) const {
    const LiquidData* liquid = GetLiquid(id);
    return liquid == nullptr ? nullptr : liquid->GetDetails();
}

DetailList* Project::GetLiquidDetails(long id) {
    LiquidData* liquid = GetLiquid(id);
    return liquid == nullptr ? nullptr : liquid->GetDetails();
}

// Scales meq/m3 to meq per litre, so 2500 gives 2.5; a value in another unit passes through
// unchanged. A missing detail gives 0.0, the same as a true zero.
double Project::FindLiquidMeqlValue(const wxString& name, long liquid) const {
    const DetailData* d = FindLiquidDetail(name, liquid);
    if (d == nullptr) return 0.0;
    const double value = d->GetDoubleValue();
    return d->GetUnit() == "meq/m3" ? value / 1000.0 : value;
}

// True when the name detail exists but is empty or just spaces. A liquid without that detail gives
// false, so NormalizeIon then converts the ion normally.
bool Project::ShouldResetName(const wxString& base, int liquid) const {
    const DetailData* d = FindLiquidDetail(base + ".name", liquid);
    if (d == nullptr) return false;
    wxString name = d->GetStringValue();
    return name.Trim(true).empty();
}

// The key's prefix decides which indices count, and the rest are replaced by -1, so a caller can
// pass its full position with whatever key it has. With step 2, filter 1, compartment 0 and
// component 3, a stepcomp/ key is looked up as 2, -1, -1, 3. An unknown prefix gives null.
DetailData* Project::GetParameterDetail(const wxString& key, int step, int filter, int compartment, int component) {
    if (key.StartsWith("project/") || key.StartsWith("liquid/")) return FindDetail(key, -1, -1, -1, -1);
    if (key.StartsWith("step/")) return FindDetail(key, step, -1, -1, -1);
    if (key.StartsWith("stepcomp/")) return FindDetail(key, step, -1, -1, component);
    if (key.StartsWith("filter/")) return FindDetail(key, step, filter, -1, -1);
    if (key.StartsWith("filtcomp/")) return FindDetail(key, step, filter, -1, component);
    if (key.StartsWith("compartment/")) return FindDetail(key, step, filter, compartment, -1);
    if (key.StartsWith("compcomp/")) return FindDetail(key, step, filter, compartment, component);
    return nullptr;
}

wxString Project::GetMessage(int) { return wxString(); }

// Two empty texts give an empty title, but one empty text still leaves the dash: no number and the
// title Plant give " - Plant". Texts over 15 characters are cut, so 16 characters become 15 plus
// three dots.
wxString Project::GetTitle() {
    const auto text = [this](const char* key) {
        const DetailData* d = ProjectDetail(key);
        return d == nullptr ? wxString() : d->GetStringValue();
    };
    wxString number = text("project/prj.no");
    wxString title = text("project/prj.title");
    if (number.empty() && title.empty()) return wxString();
    const auto cut = [](const wxString& s) { return s.length() > 15 ? s.Left(15) + "..." : s; };
    return cut(number) + " - " + cut(title);
}

void Project::Log(const std::string& message) const { m_logger.Log(message, LogLocation{}); }

// ---- Liquids --------------------------------------------------------------------------------

std::string Project::ConversionIon(const wxString& ion, const wxString& base, int liquid) const {
    // A free input ion is converted as the substance its name states, when the converter knows the
    // lowercased name: Ba is looked up as ba.
    const DetailData* d = FindLiquidDetail(base + ".name", liquid);
    if (d != nullptr) {
        const std::string named = d->GetStringValue().Lower().utf8_string();
        if (UnitConverter::Instance().Contains(named)) return named;
    }
    // Callers ask just for free input ions, so one that is no cation is an anion. Sodium and
    // chloride stand in for names the converter doesn't know.
    return IsFreeInputCation(ion) ? "na" : "cl";
}

double Project::GetMeqlValue(const wxString& ion, double value, const wxString& unit, const wxString& base,
                             int liquid) const {
    const std::string unitText = unit.utf8_string();
    const bool freeInput = IsFreeInputCation(ion) || IsFreeInputAnion(ion);
    const std::string name = freeInput ? ConversionIon(ion, base, liquid) : ion.Lower().utf8_string();
    return UnitConverter::Instance().ToMeql(value, name, unitText);
}

// Resolves the ion name the same way as GetMeqlValue; with a different substance the equivalents
// would not convert back to the entered mass.
double Project::GetMglValue(const wxString& ion, double meql, const wxString& base, int liquid) const {
    const bool freeInput = IsFreeInputCation(ion) || IsFreeInputAnion(ion);
    const std::string name = freeInput ? ConversionIon(ion, base, liquid) : ion.Lower().utf8_string();
    return UnitConverter::Instance().MeqlToMgl(meql, name);
}

// Rederives .meql and .mgl of one ion from its entered .orig and .unit. With reset, an ion whose
// name is blank has its entered value zeroed instead.
void Project::NormalizeIon(const wxString& ion, int liquid, bool reset) {
    const wxString base = "liquid/" + ion;
    if (reset && ShouldResetName(base, liquid)) {
        if (DetailData* orig = FindLiquidDetail(base + ".orig", liquid)) orig->SetValue(0.0);
        return;
    }
    const DetailData* orig = FindLiquidDetail(base + ".orig", liquid);
    const DetailData* unit = FindLiquidDetail(base + ".unit", liquid);
    DetailData* meqlDetail = FindLiquidDetail(base + ".meql", liquid);
    DetailData* mglDetail = FindLiquidDetail(base + ".mgl", liquid);
    // All four details are required before anything is written, so a liquid lacking one keeps its
    // values as they were.
    if (orig == nullptr || unit == nullptr || meqlDetail == nullptr || mglDetail == nullptr) return;
    const double meql = GetMeqlValue(ion, orig->GetDoubleValue(), unit->GetStringValue(), base, liquid);
    // Made from meql, not from the entry, so both results describe the same amount whatever unit
    // was entered.
    const double mgl = GetMglValue(ion, meql, base, liquid);
    meqlDetail->SetValue(meql);
    mglDetail->SetValue(mgl);
}

void Project::NormalizeIons(int liquid, bool extended) {
    for (const char* ion : kNormalizedIons) {
        const wxString name(ion);
        // Reset is requested for free input ions alone, because their conversion depends on a name
        // that may be blank; a fixed ion is converted by its own key.
        NormalizeIon(name, liquid, IsFreeInputCation(name) || IsFreeInputAnion(name));
    }
    if (!extended) return;
    for (const char* ion : kExtendedIons) NormalizeIon(ion, liquid, false);
}

void Project::InitializeLiquid(LiquidData* liquid, const std::string& unit) const {
    if (liquid == nullptr) return;
    // Everything that can fail is read first, so that a failure leaves the liquid as it was.
    const double startTemperature = Settings::GetSetting(m_moduleType, "temp.init", "-", "-", "-").GetDoubleValue();
    const double ph = Settings::GetSetting(m_moduleType, "ph.range", "-", "-", "-").GetDoubleValue();
    const std::string display = m_unitSystemDisplay.utf8_string();
    // The start value is in °C. A display system using °F turns 25 into 77, which goes to
    // temp.orig with its label, while liquid/temp keeps 25.
    const double shownTemperature = UnitSystemManager::FromISO(kCelsius, display, startTemperature);
    const std::string temperatureUnit = Utf8Label(kCelsius, m_unitSystemDisplay);

    const wxString unitText = wxString::FromUTF8(unit);
    for (const char* ion : kEnteredIons) {
        if (DetailData* d = liquid->FindDetail(Key(ion, ".unit"))) d->SetValue(unitText);
        SetDouble(*liquid, Key(ion, ".orig"), 0.0);
        SetDouble(*liquid, Key(ion, ".meql"), 0.0);
        SetDouble(*liquid, Key(ion, ".mgl"), 0.0);
    }
    for (const char* ion : kMakeUpIons) {
        SetDouble(*liquid, Key(ion, ".meql"), 0.0);
        SetDouble(*liquid, Key(ion, ".mgl"), 0.0);
    }
    SetDouble(*liquid, "liquid/sum.c.meql", 0.0);
    SetDouble(*liquid, "liquid/sum.a.meql", 0.0);
    SetDouble(*liquid, "liquid/temp.orig", shownTemperature);
    SetText(liquid->FindDetail("liquid/temp.unit"), wxString::FromUTF8(temperatureUnit));
    SetDouble(*liquid, "liquid/temp", startTemperature);
    SetDouble(*liquid, "liquid/ph", ph);
}

// Zeroes the ions with the fixed unit meq/l. The ions al, br, as3 and as5 are not in its table and
// keep their values, as do temperature and pH.
void Project::InitializeLiquidIons(LiquidData* liquid) {
    if (liquid == nullptr) return;
    for (const char* ion : kStartIons) {
        SetText(liquid->FindDetail(Key(ion, ".unit")), "meq/l");
        SetDouble(*liquid, Key(ion, ".orig"), 0.0);
        SetDouble(*liquid, Key(ion, ".meql"), 0.0);
        SetDouble(*liquid, Key(ion, ".mgl"), 0.0);
    }
    for (const char* ion : kMakeUpIons) {
        SetDouble(*liquid, Key(ion, ".meql"), 0.0);
        SetDouble(*liquid, Key(ion, ".mgl"), 0.0);
    }
    SetDouble(*liquid, "liquid/sum.c.meql", 0.0);
    SetDouble(*liquid, "liquid/sum.a.meql", 0.0);
}

void Project::SetInputWaterAnalysis(const LiquidData& water) {
    LiquidData* feed = GetLiquid(1);
    if (feed == nullptr) return;
    // The liquid group is loaded before the copy, so the incoming values land on top of it and are
    // not overwritten by it.
    feed->GetDetails()->LoadGroup("BASE", "liquid");
    feed->GetDetails()->CopyValues(*water.GetDetails());
    // Read after the copy, so the new water's own flag decides whether co3, co2, h.plus and
    // oh.minus are normalized too.
    const DetailData* extended = feed->FindDetail("liquid/analysis.extended");
    NormalizeIons(1, extended != nullptr && extended->GetBoolValue());
    SetStatus(1);
    if (m_moduleType == "RO" || m_moduleType == "ROCC") {
        if (DetailData* d = ProjectDetail("arrangement/recalculate")) d->SetValue(true);
        if (DetailData* d = feed->FindDetail("liquid/balance.auto")) d->SetValue(true);
    } else if (m_moduleType == "UF") {
        // For UF, a feed typed as permeate is retyped to WT_POTABLE_SDI_3; other types stay.
        DetailData* type = feed->FindDetail("liquid/water.type");
        if (type != nullptr && type->GetStringValue() == "WT_PERMEATE") type->SetValue(wxString("WT_POTABLE_SDI_3"));
    }
}

void Project::SetInputWaterFlow(double flow) {
    if (DetailData* d = FindLiquidDetail("liquid/flow.rate", 1)) d->SetValue(flow);
}

// Copies from the blend, liquid 0, and as numbers. A key missing on either side leaves the
// target's value alone.
void Project::SetAdditionalWaterInformations(LiquidData* target) {
    if (target == nullptr) return;
    for (const char* key : kAdditionalWaterInformation) {
        const DetailData* blend = FindLiquidDetail(key, 0);
        DetailData* own = target->FindDetail(key);
        if (blend != nullptr && own != nullptr) own->SetValue(blend->GetDoubleValue());
    }
}

void Project::CopyFeed1ToBlend() { CopyLiquidValues(GetLiquid(0), GetLiquid(1)); }

// Closes the gap a removed feed leaves and clears the numbers of the last place. With feeds A, B,
// C, removing 1 gives B, C, cleared; removing 2 gives A, C, cleared; removing 3 copies nothing and
// clears C.
void Project::ShiftLiquids(int removedFeed) {
    LiquidData* feed1 = GetLiquid(1);
    LiquidData* feed2 = GetLiquid(2);
    LiquidData* feed3 = GetLiquid(3);
    if (removedFeed == 1) {
        // Feed 2 has to be read before it is overwritten; in the other order feed 3 would end up
        // in both places.
        CopyLiquidValues(feed1, feed2);
        CopyLiquidValues(feed2, feed3);
    } else if (removedFeed == 2) {
        CopyLiquidValues(feed2, feed3);
    }
    if (feed3 != nullptr) feed3->GetDetails()->ClearNumericValues();
}
