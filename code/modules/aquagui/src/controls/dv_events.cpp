/*
 * Defines the GUI's own event types and the means to send them. SendEvent queues a command event
 * on a window, and WindowNotification does so for an ancestor that it looks up once by id. The two
 * message events carry a list of texts instead of plain command data and clone themselves, so that
 * they can be queued too.
 */
#include <aquagui/controls/dv_events.h>

#include <wx/window.h>

#include <utility>

// Each type gets its number at start-up, so it is no compile-time constant: it cannot label a
// switch case and should not be stored.
wxDEFINE_EVENT(dvCHANGE_EVENT, wxCommandEvent);
wxDEFINE_EVENT(dvCHANGEUNITSYSTEM_EVENT, wxCommandEvent);
wxDEFINE_EVENT(dvLOCALIZE_EVENT, wxCommandEvent);
wxDEFINE_EVENT(dvUNITCHANGED_EVENT, wxCommandEvent);
wxDEFINE_EVENT(dvCHOICE_COMBINATION_CHANGED, wxCommandEvent);
wxDEFINE_EVENT(dvVISUALIZE_MESSAGE, VisualizeMessageEvent);
wxDEFINE_EVENT(dv_MESSAGE, MessageEvent);
wxDEFINE_EVENT(dvACTIVATECURRENTTREEITEM_EVENT, wxCommandEvent);
wxDEFINE_EVENT(dvCHANGEUNITSYSTEMPRINTOUT_EVENT, wxCommandEvent);
wxDEFINE_EVENT(dvCHANGEWINDOWNAME_EVENT, wxCommandEvent);
wxDEFINE_EVENT(dvCLOSEPROJECT_EVENT, wxCommandEvent);
wxDEFINE_EVENT(dvSHOWPRODUCTINSCOUT_EVENT, wxCommandEvent);
wxDEFINE_EVENT(dvUPDATEPROJECTLIST_EVENT, wxCommandEvent);

// Both message events travel up through every parent when nobody handles
// them, as command events do.

MessageEvent::MessageEvent(const int& eventType, int id, const std::string& moduleType, const std::string& unitSystem,
                           std::vector<std::string> messages)
    : wxEvent(id, eventType), m_moduleType(moduleType), m_unitSystem(unitSystem), m_messages(std::move(messages)) {
    // A plain wxEvent stays with the window it was sent to; this lifts that limit.
    m_propagationLevel = wxEVENT_PROPAGATE_MAX;
}

MessageEvent& MessageEvent::operator=(MessageEvent&& other) {
    // A list moved onto itself could lose its content, hence the test.
    if (this != &other) {
        wxEvent::operator=(other);
        m_moduleType = std::move(other.m_moduleType);
        m_unitSystem = std::move(other.m_unitSystem);
        m_messages = std::move(other.m_messages);
    }
    return *this;
}

// A queued event is a clone that is handled after the original may be gone, so the copy has to
// take the messages along. The caller owns it.
wxEvent* MessageEvent::Clone() const { return new MessageEvent(*this); }

VisualizeMessageEvent::VisualizeMessageEvent(const int& eventType, int id, const wxString& moduleType,
                                             const wxString& unitSystem, std::vector<std::string> messages)
    : wxEvent(id, eventType), m_moduleType(moduleType), m_unitSystem(unitSystem), m_messages(std::move(messages)) {
    m_propagationLevel = wxEVENT_PROPAGATE_MAX;
}

VisualizeMessageEvent& VisualizeMessageEvent::operator=(VisualizeMessageEvent&& other) {
    if (this != &other) {
        wxEvent::operator=(other);
        m_moduleType = other.m_moduleType;
        m_unitSystem = other.m_unitSystem;
        m_messages = std::move(other.m_messages);
    }
    return *this;
}

wxEvent* VisualizeMessageEvent::Clone() const { return new VisualizeMessageEvent(*this); }

namespace events {

void SendEvent(wxWindow* window, int eventType, int id, int value, const wxString& text) {
    // A null window drops the event. Otherwise the call returns before a handler runs, and the id
    // tells the receiver which control is meant.
    if (window == nullptr) return;
    wxCommandEvent event(eventType, id);
    event.SetInt(value);
    event.SetString(text);
    window->GetEventHandler()->AddPendingEvent(event);
}

WindowNotification::WindowNotification(wxWindow* window, int id) : m_target(window) {
    if (window == nullptr) return;
    // The search starts at the parent, so the window's own id is not compared, and the nearest
    // match wins. For a window in panel 10 in frame 20, id 20 finds the frame, while an unknown id
    // leaves the window itself as the target.
    for (wxWindow* ancestor = window->GetParent(); ancestor != nullptr; ancestor = ancestor->GetParent()) {
        if (ancestor->GetId() == id) {
            m_target = ancestor;
            break;
        }
    }
}

void WindowNotification::Send(int eventType, int id, int value, const wxString& text) const {
    SendEvent(m_target, eventType, id, value, text);
}

} // namespace events
