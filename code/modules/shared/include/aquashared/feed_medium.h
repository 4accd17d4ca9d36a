#pragma once
// The record of one feed medium (its identity, texts, temperature, density,
// viscosity and organic carbon), as the project hands it between the panels
// and a module's project class.
//
// Header-only. The project model only default-constructs, copies and passes
// the record; the feed-composition code gives it its contents.

class FeedMedium {
public:
    /// A plain value record, copied freely.
    struct Data {};
};
