#pragma once
// The sub-panel's own events, which only its controller (in this library)
// binds; DVRegSeqChangedEvent is the public one (regseq_subpanel.h).
#include <wx/event.h>

wxDECLARE_EVENT(DVRegSeqRemarksChangedEvent, wxCommandEvent);
wxDECLARE_EVENT(DVRegSeqAddStepEvent, wxCommandEvent);
wxDECLARE_EVENT(DVRegSeqRemoveStepEvent, wxCommandEvent);
wxDECLARE_EVENT(DVRegSeqMoveUpEvent, wxCommandEvent);
wxDECLARE_EVENT(DVRegSeqMoveDownEvent, wxCommandEvent);
