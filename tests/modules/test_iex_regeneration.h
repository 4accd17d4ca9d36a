#pragma once
// The test ion-exchange module's regeneration: a test double with plausible
// numbers for the regeneration panels, not a design rule.
namespace iex {
class IEXProject;
}

namespace testix {

/// The ranges the module gives the inputs of step 1's regenerant (its
/// dilution): concentrations and portions 0 .. 100 %, specific consumption
/// 20 .. 500 g/l, temperature 5 .. 60 °C. Details the project lacks are
/// passed over. Limits are not stored with a project, so the module sets
/// them on every new or opened project.
void SetRegenerantLimits(iex::IEXProject& project);

/// From the project-level sequence, the bed of filter 1 of step 1
/// ("filter/area" m2, "filter/bed.volume" m3) and the feed:
///  - each active step: time in h and min from the one entered last, flow
///    rate = velocity x area, volume = flow rate x time, both also in bed
///    volumes; an inactive step is left as it is;
///  - the volume of each medium over the active steps, as the sums of
///    component 1 (step, filter, compartment 1);
///  - step 1's waste water: backwash ("REGSEQ_BW") and the other steps as two
///    entries (net capacity "step/ww.vol.*", net flow rate "step/ww.q.*"),
///    the ions the feed brought in one cycle ("step/cycle.time" h at the
///    feed's flow) as amounts in eq and as concentrations in that volume, and
///    the regenerant of component 1: total = specific consumption x bed
///    volume, what neutralisation takes beyond the eluted cations.
/// Details the project lacks are passed over.
void CalculateRegeneration(iex::IEXProject& project);

} // namespace testix
