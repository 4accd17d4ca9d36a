#pragma once
// The custom event types by which panels and controls talk to their parents
// and to the host, the two event classes that carry message lists, and the
// two ways of posting a command event.
//
// Every event type is a process-wide tag whose number the toolkit assigns
// when the library is loaded; the numbers have no fixed value. Events to the
// host and to parents are always queued (AddPendingEvent), never processed at
// once: the receiver handles a clone after the sender's handler has returned.
#include <aquagui/aquagui_export.h>

#include <wx/event.h>
#include <wx/string.h>

#include <string>
#include <vector>

class wxWindow;

/// Carries the module type, the unit system and a list of message texts
/// (byte strings). Travels up through all parents like a command event.
/// Posted by nobody in the libraries (type dv_MESSAGE); the host handles it.
class AQUAGUI_EXPORT MessageEvent : public wxEvent {
public:
    /// The messages are copied in.
    MessageEvent(const int& eventType = wxEVT_NULL, int id = 0, const std::string& moduleType = std::string(),
                 const std::string& unitSystem = std::string(),
                 std::vector<std::string> messages = std::vector<std::string>());
    MessageEvent(const MessageEvent& other) = default;
    MessageEvent(MessageEvent&& other) = default;
    MessageEvent& operator=(const MessageEvent& other) = default;
    /// Written out: a self-move keeps the messages.
    MessageEvent& operator=(MessageEvent&& other);

    std::string GetModuleType() const { return m_moduleType; }
    std::string GetUnitSystem() const { return m_unitSystem; }
    std::vector<std::string> GetMessages() const { return m_messages; }

    /// A new copy, owned by the caller (the toolkit's event queue).
    wxEvent* Clone() const override;

private:
    std::string m_moduleType;
    std::string m_unitSystem;
    std::vector<std::string> m_messages;
};

/// Carries a module's current messages with the project's module type and
/// display unit system to the host's message display (type
/// dvVISUALIZE_MESSAGE). Travels up through all parents like a command event.
class AQUAGUI_EXPORT VisualizeMessageEvent : public wxEvent {
public:
    /// The messages are moved in.
    VisualizeMessageEvent(const int& eventType = wxEVT_NULL, int id = 0, const wxString& moduleType = wxString(),
                          const wxString& unitSystem = wxString(),
                          std::vector<std::string> messages = std::vector<std::string>());
    VisualizeMessageEvent(const VisualizeMessageEvent& other) = default;
    VisualizeMessageEvent(VisualizeMessageEvent&& other) = default;
    VisualizeMessageEvent& operator=(const VisualizeMessageEvent& other) = default;
    /// Written out: a self-move keeps the messages.
    VisualizeMessageEvent& operator=(VisualizeMessageEvent&& other);

    wxString GetModuleType() const { return m_moduleType; }
    wxString GetUnitSystem() const { return m_unitSystem; }
    const std::vector<std::string>& GetMessages() const { return m_messages; }

    wxEvent* Clone() const override;

private:
    wxString m_moduleType;
    wxString m_unitSystem;
    std::vector<std::string> m_messages;
};

/// A control or panel changed a detail. Id: the sending control's id, or -1
/// when a panel sends it for itself; integer 0, empty string.
wxDECLARE_EXPORTED_EVENT(AQUAGUI_EXPORT, dvCHANGE_EVENT, wxCommandEvent);
/// Host to each panel after it changed the project's display unit system; no data.
wxDECLARE_EXPORTED_EVENT(AQUAGUI_EXPORT, dvCHANGEUNITSYSTEM_EVENT, wxCommandEvent);
/// Host to each panel and view after it switched the language; no data.
wxDECLARE_EXPORTED_EVENT(AQUAGUI_EXPORT, dvLOCALIZE_EVENT, wxCommandEvent);
/// A number input with a unit choice changed its unit.
wxDECLARE_EXPORTED_EVENT(AQUAGUI_EXPORT, dvUNITCHANGED_EVENT, wxCommandEvent);
/// A choice combination got a new selection.
wxDECLARE_EXPORTED_EVENT(AQUAGUI_EXPORT, dvCHOICE_COMBINATION_CHANGED, wxCommandEvent);
/// A module's active messages for the host's message display.
wxDECLARE_EXPORTED_EVENT(AQUAGUI_EXPORT, dvVISUALIZE_MESSAGE, VisualizeMessageEvent);
// Exported for the host; the libraries never post these.
wxDECLARE_EXPORTED_EVENT(AQUAGUI_EXPORT, dv_MESSAGE, MessageEvent);
wxDECLARE_EXPORTED_EVENT(AQUAGUI_EXPORT, dvACTIVATECURRENTTREEITEM_EVENT, wxCommandEvent);
wxDECLARE_EXPORTED_EVENT(AQUAGUI_EXPORT, dvCHANGEUNITSYSTEMPRINTOUT_EVENT, wxCommandEvent);
wxDECLARE_EXPORTED_EVENT(AQUAGUI_EXPORT, dvCHANGEWINDOWNAME_EVENT, wxCommandEvent);
wxDECLARE_EXPORTED_EVENT(AQUAGUI_EXPORT, dvCLOSEPROJECT_EVENT, wxCommandEvent);
wxDECLARE_EXPORTED_EVENT(AQUAGUI_EXPORT, dvSHOWPRODUCTINSCOUT_EVENT, wxCommandEvent);
wxDECLARE_EXPORTED_EVENT(AQUAGUI_EXPORT, dvUPDATEPROJECTLIST_EVENT, wxCommandEvent);

namespace events {

/// Queues a wxCommandEvent of `eventType` with `id`, `value` as its integer
/// and `text` as its string to `window`; a null window does nothing.
AQUAGUI_EXPORT void SendEvent(wxWindow* window, int eventType, int id, int value, const wxString& text);

/// Posts to the nearest ancestor of a window (starting at its parent) with a
/// given window id, or to the window itself when no ancestor has that id.
/// Holds the target without owning it; copies copy the pointer.
class AQUAGUI_EXPORT WindowNotification {
public:
    WindowNotification(wxWindow* window, int id);

    /// As SendEvent to the target; nothing without a target.
    void Send(int eventType, int id, int value, const wxString& text) const;

private:
    wxWindow* m_target;
};

} // namespace events
