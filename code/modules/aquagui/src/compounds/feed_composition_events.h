#pragma once
// The events of the feed composition view (its grids and its panel), which
// only the feed composition controller in this library binds. Each is posted
// by the view to itself, so it is handled after the current handler returns,
// in posting order, and travels up to the panel.
//
//   FeedCompositionChangedEvent     feed grid: an accepted edit (row, column,
//                                   typed text) or a removal (column 13, empty
//                                   text); panel: without a cell (row and
//                                   column -1, empty text)
//   EffluentCompositionChangedEvent effluent grid: an accepted edit
//   RemoveEntryEvent                feed grid: integer = the row to remove
//   ImportCompoundEvent             feed grid: integer = the row to store as
//                                   a user compound
//   CompoundAddedEvent              panel: integer = the user compound's id
//   CompoundEditEvent               panel: integer = the user compound's id
//   CompoundSelectedEvent           panel: integer = the user compound's id
//   CompoundDeleteEvent             panel: the ids of the selected compounds
#include <wx/event.h>
#include <wx/grid.h>

#include <vector>

/// The ids of the user compounds to delete, carried by value: an event that
/// nobody handles frees them with itself.
class CompoundIdsEvent : public wxCommandEvent {
public:
    CompoundIdsEvent(wxEventType type, int id, std::vector<int> ids)
        : wxCommandEvent(type, id), m_ids(std::move(ids)) {}

    const std::vector<int>& GetIds() const { return m_ids; }
    wxEvent* Clone() const override { return new CompoundIdsEvent(*this); }

private:
    std::vector<int> m_ids;
};

wxDECLARE_EVENT(FeedCompositionChangedEvent, wxGridEvent);
wxDECLARE_EVENT(EffluentCompositionChangedEvent, wxGridEvent);
wxDECLARE_EVENT(RemoveEntryEvent, wxCommandEvent);
wxDECLARE_EVENT(ImportCompoundEvent, wxCommandEvent);
wxDECLARE_EVENT(CompoundAddedEvent, wxCommandEvent);
wxDECLARE_EVENT(CompoundEditEvent, wxCommandEvent);
wxDECLARE_EVENT(CompoundSelectedEvent, wxCommandEvent);
wxDECLARE_EVENT(CompoundDeleteEvent, CompoundIdsEvent);
