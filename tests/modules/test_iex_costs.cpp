#include "test_iex_costs.h"

#include <aquagui/costs/irx_cost_calculator.h>
#include <aquaproject/iex_project.h>

#include <algorithm>

namespace testix {

namespace {

using Values = iex::IRXCostCalculator::ValueMap;

// The test design: a bed for 20 bed volumes per hour, a service run of 20
// hours, 100 g of regenerant per litre of resin, and per regeneration 5 bed
// volumes of service water and 6 of waste water.
constexpr double kBedVolumesPerHour = 20.0;
constexpr double kRunHours = 20.0;
constexpr double kRegenerantKgPerLitre = 0.1;
constexpr double kServiceBedVolumes = 5.0;
constexpr double kWasteBedVolumes = 6.0;

// Probes without the detail list's report of a missing key: a project of a
// catalogue without cost details simply has no costs.
DetailData* Find(DetailList& details, const wxString& key) {
    const bool present =
        std::any_of(details.begin(), details.end(), [&key](const auto& entry) { return entry.first == key; });
    return present ? details.GetDetail(key) : nullptr;
}

class Details {
public:
    explicit Details(DetailList& list) : m_list(list) {}
    double Get(const wxString& key) const {
        const DetailData* d = Find(m_list, key);
        return d != nullptr ? d->GetDoubleValue() : 0.0;
    }
    void Set(const wxString& key, double value) const {
        if (DetailData* d = Find(m_list, key)) d->SetValue(value);
    }
    bool Has(const wxString& key) const { return Find(m_list, key) != nullptr; }
    wxString Text(const wxString& key) const {
        const DetailData* d = Find(m_list, key);
        return d != nullptr ? d->GetStringValue() : wxString();
    }

private:
    DetailList& m_list;
};

wxString Numbered(const char* key, int k) { return wxString(key) + wxString::Format("%d", k); }

} // namespace

void LoadCostDefaults(iex::IEXProject& project, const std::string& moduleType) {
    project.GetProjectData()->GetDetails()->LoadGroup(wxString::FromUTF8(moduleType), "cost");
}

void SizeForCosts(iex::IEXProject& project) {
    IEXProjectData* data = project.GetProjectData();
    const Details p(*data->GetDetails());
    const DetailData* feedFlow = project.FindLiquidDetail("liquid/flow.rate", 1);
    const double flow = feedFlow != nullptr ? feedFlow->GetDoubleValue() : 0.0;
    const double resinLitres = flow / kBedVolumesPerHour * 1000.0;
    const double bedVolume = resinLitres / 1000.0;
    const double gross = flow * kRunHours;
    const double service = kServiceBedVolumes * bedVolume;
    p.Set("project/qbrutto", flow);
    p.Set("project/lz", kRunHours);
    p.Set("project/wbrutto", gross);
    p.Set("project/wnetto", gross - service);
    p.Set("project/qnetto", (gross - service) / kRunHours);
    p.Set("project/vol.serv.all", service);
    p.Set("project/vol.waste.all", kWasteBedVolumes * bedVolume);
    // The one resin and its regenerant, in every component of step 1.
    StepData* step = data->GetStep(1);
    if (step == nullptr) return;
    for (auto& [id, component] : step->GetComponents()) {
        const Details c(*component.GetDetails());
        c.Set("stepcomp/rb.neutral", resinLitres * kRegenerantKgPerLitre);
    }
    if (DetailData* volume = project.FindDetail("compcomp/vol.total", 1, 1, 1, 1)) volume->SetValue(resinLitres);
}

void CalculateCosts(iex::IEXProject& project) {
    const Details p(*project.GetProjectData()->GetDetails());
    if (!p.Has("cost/cost.npv")) return;
    iex::IRXCostCalculator calculator;

    // Capital: each resin's volume (l) at its price (EUR/l).
    Values capital;
    for (int k = 1; p.Has(Numbered("cost/cc.volume.resin", k)); ++k)
        capital[Numbered("resin", k)] = {p.Get(Numbered("cost/cc.volume.resin", k)),
                                         p.Get(Numbered("cost/cc.cost.resin", k))};
    for (const char* inert : {"QR17", "QR23"})
        capital[inert] = {p.Get(wxString("cost/cc.volume.") + inert), p.Get(wxString("cost/cc.cost.") + inert)};
    const double capitalTotal = calculator.calcSystemTotal(capital);

    // One regeneration: the chemicals (t at EUR/t), the waste water and the
    // service water (m3 at EUR/m3). The service water is added once, as its
    // cost with a second of 0.
    Values operating;
    for (const char* kind : {"regen", "cond"})
        for (int k = 1; p.Has(Numbered((std::string("cost/op.name.") + kind).c_str(), k)); ++k) {
            if (p.Text(Numbered((std::string("cost/op.name.") + kind).c_str(), k)).empty()) continue;
            operating[Numbered(kind, k)] = {p.Get(Numbered((std::string("cost/op.amount.") + kind).c_str(), k)),
                                            p.Get(Numbered((std::string("cost/op.cost.") + kind).c_str(), k))};
        }
    operating["wastewater"] = {p.Get("project/vol.waste.all"), p.Get("cost/op.cost.wastewater")};
    operating["servWater"] = {p.Get("project/vol.serv.all") * p.Get("cost/op.cost.servwater"), 0.0};
    const double perCycle = calculator.calcOpCost(operating);

    const double perDay = p.Get("cost/system.capacity");
    const double life = p.Get("cost/cost.plant.life");
    const double annual = calculator.calcAnnualOpCost({{"systemCapacity", {perDay, 0}},
                                                       {"opTotal", {perCycle, 0}},
                                                       {"systemNetCapacity", {p.Get("project/wnetto"), 0}}});
    // Per m3 over the plant's life: what it delivers, what it costs.
    const Values lifetime = {{"capTotal", {capitalTotal, 0}},
                             {"opTotal", {annual * life, 0}},
                             {"systemNetCapacity", {perDay * 365.0 * life, 0}}};
    p.Set("cost/cost.system.total", capitalTotal);
    p.Set("cost/cost.oper.annual", annual);
    p.Set("cost/cc.watercost", calculator.calcCapProdWater(lifetime));
    p.Set("cost/op.watercost", calculator.calcOpProdWater(lifetime));
    p.Set("cost/system.watercost", calculator.calcTotalProdWater(lifetime));
    p.Set("cost/cost.npv", calculator.calcNpv({{"operEscalation", {p.Get("cost/cost.oper.escalation") / 100.0, 0}},
                                               {"plantLife", {life, 0}},
                                               {"interestRate", {p.Get("cost/cost.interest.rate") / 100.0, 0}},
                                               {"annualOperatingCost", {annual, 0}}}));
}

} // namespace testix
