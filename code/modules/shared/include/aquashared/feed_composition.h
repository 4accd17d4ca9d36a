#pragma once
// The feed composition of a project (its compounds with their feed and
// effluent concentrations, the feed medium and the pH), as the project hands
// it between the panels and a module's project class.
//
// Header-only. The project model only default-constructs, copies and passes
// the record; the feed-composition code gives it its contents.

#include <aquashared/feed_medium.h>

/// A plain value record, copied freely.
class FeedComposition {
public:
    FeedComposition() = default;
};
