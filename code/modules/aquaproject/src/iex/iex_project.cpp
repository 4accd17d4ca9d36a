/*
 * Adds the ion-exchange calculations and the regeneration sequence exchange to a general project.
 * Values live in the project tree as details addressed by text keys, and the methods here read
 * some details, calculate, and write others. `CalculateSummary` fills the `summary/` values of a
 * liquid; `CalculateNkParameters` and `CopyLiquidToProject` read those of liquid 0, so the summary
 * has to be up to date before either runs. Sequence rows pass between the user interface and the
 * project data unchanged.
 */
#include <aquaproject/iex_project.h>

#include <aquaproject/model_catalogue.h>

#include "project/project_io.h"
#include "project/tree_xml.h"

#include <array>
#include <stdexcept>
#include <utility>

namespace tree = aquaproject::tree;
using aquaproject::projectio::FromUtf8;

namespace {

// The root the second constructor takes over, checked before Project owns it:
// every operation of a project reaches its tree through the root. A root of
// another family is taken; GetProjectData then gives null.
std::unique_ptr<ProjectData> ProjectRoot(std::unique_ptr<ProjectData> root) {
    if (root == nullptr) throw std::invalid_argument("An ion-exchange project needs project data.");
    return root;
}

// A zero or negative divisor gives 0 instead of infinity or NaN, so a water without any ions still
// gets plain numbers. Percent(2, 8) is 25; Percent(2, 0) is 0.
double Percent(double value, double divisor) { return divisor > 0.0 ? value / divisor * 100.0 : 0.0; }

// The ions CopyLiquidToProject copies, in this order.
constexpr std::array<const char*, 27> kCopiedIons = {"na",   "ca",  "mg", "k",  "sr",  "ba",  "nh4",  "fe2", "mn",
                                                     "al",   "x1",  "x2", "cl", "so4", "co3", "hco3", "no3", "f",
                                                     "sio2", "po4", "b",  "br", "as3", "as5", "y1",   "y2",  "co2"};
// The summary values it copies.
constexpr std::array<const char*, 15> kCopiedSummary = {"a1",    "a2",    "a3",     "gh",      "gs",
                                                        "gsc",   "gsa",   "ca_gsc", "na_gsc",  "kh_gsc",
                                                        "mg_gh", "kh_gh", "so4_a1", "sio2_a2", "a2_a1a2"};

// Works for the step types, mediums and directions alike, since it relies on nothing but the `id`,
// `label` and `status` of an entry, and it keeps the catalogue's order.
template <class Entries>
std::vector<SelectionChoice> Choices(const Entries& entries) {
    std::vector<SelectionChoice> out;
    out.reserve(entries.size());
    for (const auto& e : entries) out.push_back({FromUtf8(e.id), FromUtf8(e.label), e.status});
    return out;
}

} // namespace

namespace iex {

IEXProject::IEXProject(const UserProfile& profile, int moduleVersion, int moduleMaster, int masterVersion,
                       int projectId, bool copy, const LoggerRef& logger)
    : Project(std::make_unique<IEXProjectData>(profile, logger), logger) {
    StoreCreation(moduleVersion, moduleMaster, masterVersion, projectId, copy);
}

IEXProject::IEXProject(int moduleVersion, int moduleMaster, int masterVersion, int projectId, bool copy,
                       std::unique_ptr<ProjectData> projectData, const LoggerRef& logger)
    : Project(ProjectRoot(std::move(projectData)), logger) {
    StoreCreation(moduleVersion, moduleMaster, masterVersion, projectId, copy);
}

// Both constructors end here, so a project gets the same creation values whether its root was
// built new or handed in.
void IEXProject::StoreCreation(int moduleVersion, int moduleMaster, int masterVersion, int projectId, bool copy) {
    SetUnitSystems();
    SetModuleVersion(moduleVersion);
    SetModuleMaster(moduleMaster);
    SetMasterVersion(masterVersion);
    SetProjectId(projectId);
    SetCopy(copy);
}

IEXProject::~IEXProject() = default;

void IEXProject::Create() {}

void IEXProject::Init() {}

const IEXProjectData* IEXProject::GetProjectData() const {
    return dynamic_cast<const IEXProjectData*>(Project::GetProjectData());
}

IEXProjectData* IEXProject::GetProjectData() { return dynamic_cast<IEXProjectData*>(Project::GetProjectData()); }

// For callers that cannot go on without ion-exchange data: a root of another family raises a
// logic_error here instead of a null dereference further down.
IEXProjectData& IEXProject::IexData() {
    IEXProjectData* data = GetProjectData();
    if (data == nullptr) throw std::logic_error("The project holds no ion-exchange project data.");
    return *data;
}

const IEXProjectData& IEXProject::IexData() const {
    const IEXProjectData* data = GetProjectData();
    if (data == nullptr) throw std::logic_error("The project holds no ion-exchange project data.");
    return *data;
}

long IEXProject::GetRegSeqPanelStatus() { return 0; }

// ---- Detail helpers ---------------------------------------------------------------------

double IEXProject::Meql(const char* ion, long liquid) const {
    // The ion name becomes a key, so "ca" reads `liquid/ca.meql`.
    return FindLiquidMeqlValue(wxString("liquid/") + ion + ".meql", liquid);
}

double IEXProject::Double(const wxString& key, long liquid) const {
    return tree::DoubleOr(FindLiquidDetail(key, liquid), 0.0);
}

// A liquid without this detail is skipped silently, so a calculation can offer its full set of
// results to a tree that holds just some of them.
void IEXProject::SetLiquidValue(const wxString& key, long liquid, double value) {
    if (DetailData* d = FindLiquidDetail(key, liquid)) d->SetValue(value);
}

void IEXProject::SetProjectValue(const wxString& key, double value) {
    if (DetailData* d = ProjectDetail(key)) d->SetValue(value);
}

// ---- Water summary --------------------------------------------------------------------------

void IEXProject::CalculateSummary(int liquid) {
    const auto v = [this, liquid](const char* ion) { return Meql(ion, liquid); };
    const double gh = v("ca") + v("mg") + v("sr") + v("ba") + v("fe2") + v("mn") + v("al");
    // `na.plus` is kept apart from `sum.c` and has to be added to the total here and to sodium in
    // `nat` below, so that both sides of a percentage match. With sum.c 8, na 3 and na.plus 2, gsc
    // is 10, nat is 5 and `summary/na_gsc` is 50.
    const double gsc = v("sum.c") + v("na.plus");
    // `co3` counts with half its value: co3 2 and hco3 3, with the other terms 0, give 4.
    const double a2 = 0.5 * v("co3") + v("hco3") + v("sio2") + v("co2") + v("b");
    const double a1 = v("so4") + v("cl") + v("no3") + v("po4") + v("y1") + v("y2") + v("f") + v("cl.plus") + v("br") +
                      v("as3") + v("as5");
    const double gsa = a1 + a2;
    // The larger of the two totals stands for the water when they do not balance: 10 against 9.5
    // gives 10.
    const double gs = gsc > gsa ? gsc : gsa;
    const double nat = v("na") + v("na.plus");
    // The percentages are not capped. With hco3 6 and gh 4, `summary/kh_gh` becomes 150.
    const std::pair<const char*, double> values[] = {
        {"summary/a1", a1},
        {"summary/a2", a2},
        {"summary/gh", gh},
        {"summary/gs", gs},
        {"summary/gsc", gsc},
        {"summary/gsa", gsa},
        {"summary/alk", v("hco3")},
        {"summary/mono_gsc", Percent(nat + v("k") + v("nh4"), gsc)},
        {"summary/ca_gsc", Percent(v("ca"), gsc)},
        {"summary/na_gsc", Percent(nat, gsc)},
        {"summary/kh_gsc", Percent(v("hco3"), gsc)},
        {"summary/mg_gh", Percent(v("mg"), gh)},
        {"summary/kh_gh", Percent(v("hco3"), gh)},
        {"summary/so4_a1", Percent(v("so4"), a1)},
        {"summary/sio2_a2", Percent(v("sio2"), a2)},
        {"summary/a2_a1a2", Percent(a2, gsa)},
    };
    for (const auto& [key, value] : values) SetLiquidValue(key, liquid, value);
}

// Works on liquid 0 and divides by its stored `summary/` totals, so run `CalculateSummary(0)`
// after a change to the liquid, or the ratios mix new ions with old totals.
void IEXProject::CalculateNkParameters() {
    SetProjectValue("liquid/mono_gsc",
                    Percent(Meql("k", 0) + Meql("na", 0) + Meql("nh4", 0), Double("summary/gsc", 0)));
    SetProjectValue("liquid/so4_gsa", Percent(Meql("so4", 0), Double("summary/gsa", 0)));
    const double hco3 = Meql("hco3", 0);
    // A ratio, not a percentage: gh 6 over hco3 4 gives 1.5. Without hco3 the value is set to 100
    // in place of a division by zero.
    SetProjectValue("liquid/alkalinity", hco3 > 0.0 ? Double("summary/gh", 0) / hco3 : 100.0);
}

void IEXProject::CopyLiquidToProject() {
    for (const char* ion : kCopiedIons) {
        double value = Meql(ion, 0);
        // The comparison goes through wxString because `==` on two char pointers would compare
        // addresses. The extra sodium and chloride are folded into the ion, in line with
        // `liquid/sumc` and `liquid/suma` below: na 3 and na.plus 2 are stored as 5.
        if (wxString(ion) == "na") value += Meql("na.plus", 0);
        if (wxString(ion) == "cl") value += Meql("cl.plus", 0);
        SetProjectValue(wxString("liquid/") + ion, value);
    }
    // No liquid value is read for this key; writing 0 keeps an earlier value from staying behind.
    SetProjectValue("liquid/y3", 0.0);
    SetProjectValue("liquid/hplus", Meql("h.plus", 0));
    SetProjectValue("liquid/ohminus", Meql("oh.minus", 0));
    SetProjectValue("liquid/sumc", Meql("sum.c", 0) + Meql("na.plus", 0));
    SetProjectValue("liquid/suma", Meql("sum.a", 0) + Meql("cl.plus", 0));
    for (const char* key : {"liquid/temp", "liquid/ph", "liquid/toc"}) SetProjectValue(key, Double(key, 0));
    // Each name changes its prefix on the way, so `summary/gh` lands in `liquid/gh`. These are
    // stored results and are not recalculated here.
    for (const char* name : kCopiedSummary)
        SetProjectValue(wxString("liquid/") + name, Double(wxString("summary/") + name, 0));
}

// ---- Costs and arrangement -----------------------------------------------------------------

void IEXProject::ClearCondCostDetails() {
    // The slots are numbered from 1 to 3 in the keys. Name and amount are cleared together, so no
    // amount is left without its name.
    for (int i = 1; i <= 3; ++i) {
        if (DetailData* d = ProjectDetail(wxString::Format("cost/op.name.cond%d", i))) d->SetValue(wxString());
        SetProjectValue(wxString::Format("cost/op.amount.cond%d", i), 0.0);
    }
}

// In an "MS" arrangement the component id equals the step id, so step 3 starts at component 3; in
// any other arrangement, or with no type stored, it is component 1.
int IEXProject::DetermineFirstComponentId(unsigned int step) {
    const wxString type = tree::TextOr(ProjectDetail("arrangement/type"), wxString());
    return type == "MS" ? static_cast<int>(step) : 1;
}

const DetailData* IEXProject::FirstComponentConditioning(unsigned int step) {
    // Looked up child by child: a step or component that is not there has no
    // conditioning, rather than ending the query with an exception.
    const StepData* s = IexData().GetStep(static_cast<long>(step));
    const ComponentData* component = s == nullptr ? nullptr : s->GetComponentData(DetermineFirstComponentId(step));
    return component == nullptr ? nullptr : component->FindDetail("stepcomp/has.conditioning");
}

// Relies on step ids running from 1 to `NumberSteps()` without gaps. A step that is not found
// counts as having no conditioning, and the first hit ends the search.
bool IEXProject::HasConditioning() {
    const unsigned int steps = IexData().NumberSteps();
    for (unsigned int step = 1; step <= steps; ++step)
        if (tree::BoolOr(FirstComponentConditioning(step), false)) return true;
    return false;
}

bool IEXProject::StepHasConditioning(unsigned int step) {
    return tree::BoolOr(FirstComponentConditioning(step), false);
}

// ---- Liquids ----------------------------------------------------------------------------------

void IEXProject::InitializeLiquid(LiquidData* liquid) const {
    if (liquid == nullptr) return;
    Project::InitializeLiquid(liquid, "meq/l");
    // Set after the base class has prepared the liquid, so that these three flags have the last
    // word.
    for (const char* key : {"liquid/balance.auto", "liquid/balance.ph", "liquid/analysis.extended"})
        if (DetailData* d = liquid->FindDetail(key)) d->SetValue(true);
}

void IEXProject::ResetFeed(int feed) { Project::ResetFeed(feed, "meq/l"); }

// ---- Regeneration sequence ------------------------------------------------------------------

RegSeqUIData IEXProject::GetRegSeqData() {
    const std::string moduleType = GetModuleType();
    const ModelCatalogue& catalogue = GetModelCatalogue();
    RegSeqUIData data;
    data.stepTypes = Choices(catalogue.GetRegSeqStepTypes(moduleType));
    data.mediums = Choices(catalogue.GetRegSeqMediumTypes(moduleType));
    data.directions = Choices(catalogue.GetRegSeqStepDirections(moduleType));
    // A row may show a quantity as 0 and carry the stored number in `kept`. Hand that part back
    // with the row to `SaveRegSeqData`, or the zeros are stored in its place.
    data.steps = IexData().GetRegSeqSteps();
    data.remarks = GetRegSeqRemarks();
    return data;
}

void IEXProject::SaveRegSeqData(const RegSeqUIData& data) {
    SaveRegSeqSteps(data.steps);
    SaveRegSeqRemarks(data.remarks);
}

wxString IEXProject::GetRegSeqRemarks() { return tree::TextOr(ProjectDetail("project/regseq.remarks"), wxString()); }

void IEXProject::SaveRegSeqRemarks(const wxString& remarks) {
    if (DetailData* d = ProjectDetail("project/regseq.remarks")) d->SetValue(remarks);
}

void IEXProject::SaveRegSeqSteps(const std::vector<RegSeqStep>& steps) { IexData().SaveRegSeqSteps(steps); }

std::vector<MediumSumsData> IEXProject::GetRegSeqSums(int step, int filter, int compartment, int component) {
    return IexData().GetRegSeqSums(step, filter, compartment, component, "regseqsum/medium", "regseqsum/sum");
}

// ---- End points and throughput ---------------------------------------------------------------

void IEXProject::SetEndpointSilicaToAllowedValue(int step) {
    // The allowed value is read at the given step, but the end point it sets is the one at step 1.
    // If either detail is missing, nothing changes.
    const DetailData* allowed = FindDetail("step/wqsio2.info", step, -1, -1, -1);
    DetailData* endpoint = FindDetail("step/wqsio2", 1, -1, -1, -1);
    if (allowed != nullptr && endpoint != nullptr) endpoint->SetValue(allowed->GetDoubleValue());
}

void IEXProject::SetEnpointConductivityResistivityToAllowedValues(int step) {
    // Each pair is handled on its own, so a missing detail for one end point does not keep the
    // other from being set.
    for (const auto& [target, source] : {std::pair<const char*, const char*>{"step/wqws", "step/wqws.info"},
                                         std::pair<const char*, const char*>{"step/wqlf", "step/wqlf.info"}}) {
        const DetailData* allowed = FindDetail(source, step, -1, -1, -1);
        DetailData* endpoint = FindDetail(target, 1, -1, -1, -1);
        if (allowed != nullptr && endpoint != nullptr) endpoint->SetValue(allowed->GetDoubleValue());
    }
}

// Keeps throughput = flow × run time after one of the three was edited. The first changed value in
// the order flow, run time, throughput decides which other value is recalculated; all three are
// read before any is written.
void IEXProject::Specification() {
    DetailData* flow = ProjectDetail("project/qbrutto");
    DetailData* runTime = ProjectDetail("project/lz");
    DetailData* throughput = ProjectDetail("project/wbrutto");
    if (flow == nullptr || runTime == nullptr || throughput == nullptr) return;
    const double q = flow->GetDoubleValue();
    const double l = runTime->GetDoubleValue();
    const double w = throughput->GetDoubleValue();
    if (flow->HasChanged()) {
        // A new flow normally gives a new throughput: 20 × 10 is 200. If the run time is still
        // empty, the throughput is taken as given and the run time follows from it: 400 / 20 is
        // 20.
        if (q > 0.0 && l <= 0.0)
            runTime->SetValue(w / q);
        else
            throughput->SetValue(l * q);
    } else if (runTime->HasChanged()) {
        if (l > 0.0 && q <= 0.0)
            flow->SetValue(w / l);
        else
            throughput->SetValue(l * q);
    } else if (throughput->HasChanged()) {
        // A new throughput prefers to adjust the run time. Without a flow it solves for the flow
        // instead, so 400 with run time 10 gives 40; with neither known, nothing is written, which
        // also avoids a division by zero.
        if (q > 0.0)
            runTime->SetValue(w / q);
        else if (l > 0.0)
            flow->SetValue(w / l);
    }
}

} // namespace iex
