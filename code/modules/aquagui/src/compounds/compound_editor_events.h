#pragma once
// The compound editor's notifications from its form to its controller and
// dialog: posted by the panel to itself (window id 0, no payload).
#include <wx/event.h>

wxDECLARE_EVENT(UICallbackUpdateEvent, wxCommandEvent);
wxDECLARE_EVENT(UICallbackSaveEvent, wxCommandEvent);
wxDECLARE_EVENT(UICallbackClearEvent, wxCommandEvent);
