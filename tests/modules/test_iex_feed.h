#pragma once
// The feed of the ion-exchange test module as its project keeps it: the feed
// medium and the base of the feed composition (pH, the adjust-pH and
// effluent-input switches) in project-level details, and one "feedcompound"
// group per compound of the composition. Each save marks the project changed
// only when a stored value really changes.
#include <aquashared/feed_composition.h>
#include <aquashared/feed_medium.h>

namespace iex {
class IEXProject;
}

namespace testix {

/// The medium's identity, range (stored in °C), entered temperature with its
/// unit code, effective temperature (in that code), density, viscosity, TOC
/// and the two given flags. A detail the project lacks is added.
void SaveFeedMedium(iex::IEXProject& project, const FeedMedium::Data& medium);
/// The stored medium; missing details keep the record's defaults. The
/// previous temperature unit is the stored unit.
FeedMedium::Data LoadFeedMedium(const iex::IEXProject& project);

/// Replaces the project's feed compounds by the composition's entries (ids
/// 0, 1, 2, ... in order: name, formula, category, ionic charge, acid/base
/// type, common oxidation number, valency, pKa, feed and effluent meq/l) and
/// stores its pH, switches and medium. A null composition stores nothing.
void SaveFeedComposition(iex::IEXProject& project, const FeedComposition* composition);
/// The stored pH and switches, without entries (the feed composition
/// controller reads the compounds itself).
FeedComposition LoadFeedCompositionBase(const iex::IEXProject& project);

} // namespace testix
