#pragma once
// The counts an RO tree's save reads to choose what it writes. The save and
// the load share them: a tree whose counts the save could not read is
// refused when it is loaded, so that every project that loads can be saved
// again (to its file, its database or the report). Internal to the library.
#include <aquaproject/detail_list.h>

namespace aquaproject::ro {

/// The stages a pass writes: ids up to "pass/stage.count"; a closed-circuit
/// pass (one with "pass/ccd.cycle.count.rounded") stages 1 to 3 and its cycle
/// stages, 101 up to 100 + the cycle count.
struct SavedStages {
    long limit = 0;
    bool closedCircuit = false;
    long cycles = 0;

    bool Has(long id) const { return id <= limit || (closedCircuit && id > 100 && id <= 100 + cycles); }
};

/// Whether asking for a detail that may be missing (the counts of a closed
/// circuit) reports it to the list's logger when it is, as a save does;
/// a load's check asks quietly.
enum class Probe { Reported, Quiet };

/// The stages the pass with these details writes. A missing count, or one
/// that is not a long, throws DetailTypeError.
SavedStages SavedStagesOf(const DetailList& passDetails, Probe probe);

/// The number of element positions a stage with these details writes:
/// "cycle/element.count" when it has one, else "stage/element.count". A
/// missing count, or one that is not a long, throws DetailTypeError.
long SavedElementsOf(const DetailList& stageDetails, Probe probe);

} // namespace aquaproject::ro
