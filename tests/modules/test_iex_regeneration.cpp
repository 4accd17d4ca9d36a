/*
 * Works out the regeneration figures of an ion-exchange project by reading named details,
 * computing in plain doubles and writing the results back into other details.
 * CalculateRegeneration depends on its order: the sequence steps come first, and their volumes
 * feed the medium sums and the two waste totals. Those totals then turn the ion amounts into
 * concentrations, and the cation sum and treated volume are used again for the acid excess.
 * SetRegenerantLimits stands apart and only sets input ranges.
 */
#include "test_iex_regeneration.h"

#include <aquaproject/iex_project.h>

#include <algorithm>
#include <map>
#include <string>

namespace testix {

namespace {

// A detail that is not a double gives the fallback just as a missing one does; the callers here
// leave it at 0, so gaps in the project count as zero.
double Value(const DetailData* detail, double fallback = 0.0) {
    return detail != nullptr && detail->IsDouble() ? detail->GetDoubleValue() : fallback;
}

void Set(DetailData* detail, double value) {
    if (detail != nullptr) detail->SetValue(value);
}

void Limit(DetailData* detail, double minimum, double maximum) {
    if (detail == nullptr) return;
    detail->SetMinValue(minimum);
    detail->SetMaxValue(maximum);
}

// Equivalent masses (g/eq) of the acid the test regenerates with and of the
// caustic that neutralises its excess.
constexpr double kAcidEqMass = 36.46;
constexpr double kCausticEqMass = 40.0;

// The volume adds up over the steps while the flow keeps the largest single one, so volume / flow
// is not the duration.
struct Waste {
    double volume = 0.0;
    double flow = 0.0;
};

} // namespace

void SetRegenerantLimits(iex::IEXProject& project) {
    StepData* step = project.GetProjectData() != nullptr ? project.GetProjectData()->GetStep(1) : nullptr;
    if (step == nullptr) return;
    const auto detail = [step](const char* key) { return step->FindDetail(key, -1, -1, 1, -1); };
    Limit(detail("stepcomp/reg.spec"), 20.0, 500.0);
    for (const char* key : {"stepcomp/reg.conc", "stepcomp/reg.dil1", "stepcomp/reg.portion1", "stepcomp/reg.dil2",
                            "stepcomp/reg.portion2"})
        Limit(detail(key), 0.0, 100.0);
    Limit(detail("stepcomp/reg.temp"), 5.0, 60.0);
}

void CalculateRegeneration(iex::IEXProject& project) {
    IEXProjectData* data = project.GetProjectData();
    StepData* step = data != nullptr ? data->GetStep(1) : nullptr;
    if (step == nullptr) return;
    const double area = Value(step->FindDetail("filter/area", 1, -1, -1, -1));
    const double bed = Value(step->FindDetail("filter/bed.volume", 1, -1, -1, -1));
    // Without a bed volume the per-bed figures become 0 instead of a division by zero.
    const auto perBed = [bed](double value) { return bed > 0.0 ? value / bed : 0.0; };

    std::map<wxString, double> byMedium;
    Waste backwash;
    Waste regeneration;
    for (auto& [id, sequenceStep] : data->GetRegSeqStepList()) {
        const auto detail = [&sequenceStep](const char* key) { return sequenceStep.FindDetail(key); };
        const DetailData* active = detail("regseqstep/active");
        if (active == nullptr || !active->GetBoolValue()) continue;
        DetailData* hours = detail("regseqstep/t");
        DetailData* minutes = detail("regseqstep/t.minutes");
        const DetailData* last = detail("regseqstep/lastinput");
        // Must run before the volume is computed, which reads the hours. With 6 the minutes lead
        // (30 min gives 0.5 h); with another value or no such detail the hours lead.
        if (last != nullptr && last->GetLongValue() == 6)
            Set(hours, Value(minutes) / 60.0);
        else
            Set(minutes, Value(hours) * 60.0);
        // For example velocity 10, area 2 and 0.5 h give a flow of 20 and a volume of 10; with a
        // bed of 4 that is 5 bed volumes per hour and 2.5 bed volumes.
        const double flow = Value(detail("regseqstep/v")) * area;
        const double volume = flow * Value(hours);
        Set(detail("regseqstep/q"), flow);
        Set(detail("regseqstep/q.bv"), perBed(flow));
        Set(detail("regseqstep/vol"), volume);
        Set(detail("regseqstep/bv"), perBed(volume));
        const DetailData* medium = detail("regseqstep/medium");
        if (medium != nullptr) byMedium[medium->GetStringValue()] += volume;
        const DetailData* type = detail("regseqstep/type");
        // A step without a type counts as regeneration. The reference makes the two lines below
        // update the chosen total itself.
        Waste& waste = type != nullptr && type->GetStringValue() == wxS("REGSEQ_BW") ? backwash : regeneration;
        waste.volume += volume;
        // Flows of 20 and 35 give 35, not 55.
        waste.flow = std::max(waste.flow, flow);
    }

    // The sums of the medium volumes: the component's first sum is the
    // pattern of every sum written.
    std::vector<MediumSumsData> sums;
    for (const auto& [medium, volume] : byMedium)
        sums.push_back({wxS("regseqsum/medium"), medium, wxS("regseqsum/sum"), volume});
    if (FilterData* filter = step->GetFilter(1)) {
        if (CompartmentData* compartment = filter->GetCompartment(1)) {
            if (ComponentData* component = compartment->GetComponentData(1)) {
                RegSeqSumData* pattern = component->InsertRegSeqSum(0);
                // Loaded only while empty, so a repeated calculation keeps the pattern's details;
                // it has to be filled before the sums are written.
                if (pattern->GetDetails()->IsEmpty())
                    pattern->GetDetails()->LoadGroup(wxString::FromUTF8(project.GetModuleType()), "regseqsum");
                component->WriteRegSeqSums(sums);
            }
        }
    }

    const auto stepDetail = [step](const char* key) { return step->FindDetail(key, -1, -1, -1, -1); };
    Set(stepDetail("step/ww.vol.bw"), backwash.volume);
    Set(stepDetail("step/ww.q.bw"), backwash.flow);
    Set(stepDetail("step/ww.vol.reg"), regeneration.volume);
    Set(stepDetail("step/ww.q.reg"), regeneration.flow);

    // What the feed brought in one cycle leaves with the regeneration water.
    const double treated =
        Value(project.FindLiquidDetail("liquid/flow.rate", 1)) * Value(stepDetail("step/cycle.time"));
    const auto meql = [&project](const char* ion) {
        return Value(project.FindLiquidDetail(wxString::FromUTF8(std::string("liquid/") + ion + ".meql"), 1));
    };
    const double th = meql("ca") + meql("mg");
    const double alkali = meql("na") + meql("k") + meql("nh4");
    // Includes the hardness and alkali ions again, so that subtracting both below leaves
    // strontium, barium, iron and manganese as the other cations.
    const double cations = th + alkali + meql("sr") + meql("ba") + meql("fe2") + meql("mn");
    const double anionsNamed = meql("cl") + meql("so4") + meql("hco3") + meql("sio2");
    const double anions = anionsNamed + meql("no3") + meql("f") + meql("po4") + meql("co3");
    const double waste = backwash.volume + regeneration.volume;
    const auto amount = [&](const char* name, double perLitre) {
        // meq/l equals eq/m3, so no factor is needed: 2 meq/l in 50 m3 are 100 eq, and in 10 m3 of
        // waste water 10 eq/m3.
        const double eq = perLitre * treated;
        Set(stepDetail((std::string("step/m.") + name).c_str()), eq);
        Set(stepDetail((std::string("step/c.") + name).c_str()), waste > 0.0 ? eq / waste : 0.0);
    };
    amount("th", th);
    amount("na_k_nh4", alkali);
    // What the named groups leave, without the rounding residue of the sums.
    const auto rest = [](double value) { return value > 1e-9 ? value : 0.0; };
    amount("other.c", rest(cations - th - alkali));
    amount("cl", meql("cl"));
    amount("so4", meql("so4"));
    amount("hco3", meql("hco3"));
    amount("sio2", meql("sio2"));
    amount("other.a", rest(anions - anionsNamed));

    const auto componentDetail = [step](const char* key) { return step->FindDetail(key, -1, -1, 1, -1); };
    const double specific = Value(componentDetail("stepcomp/reg.spec"));
    const double total = specific * bed;
    // g/l times m3 gives kg, hence the 1000 before dividing by g/eq. 100 g/l on 2 m3 is 200 kg or
    // about 5485 eq; less 2500 eq of cations, some 2985 eq remain, which take about 119.4 kg of
    // caustic. Acid short of the cations counts as no excess, never as a negative one.
    const double excess = std::max(0.0, total * 1000.0 / kAcidEqMass - cations * treated);
    Set(componentDetail("stepcomp/rb.spec"), specific);
    Set(componentDetail("stepcomp/rb.neutral"), total);
    Set(componentDetail("stepcomp/m.neutral"), excess);
    Set(componentDetail("stepcomp/rb.delta"), excess * kCausticEqMass / 1000.0);
}

} // namespace testix
