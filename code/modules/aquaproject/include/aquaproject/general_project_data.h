#pragma once
// The header details of a project (class "project") with the unit, display
// and rounding systems, the printout language, the state and the creator
// details of the current user. Offered to the host and the modules.
#include <aquaproject/aquaproject_export.h>
#include <aquaproject/detail_list.h>
#include <aquaproject/logger.h>
#include <aquaproject/user_profile.h>

#include <wx/string.h>

class wxXmlNode;

/// Not a data group: no id, no virtual operations. The catalogue and the
/// user parameters are read through GetModelCatalogue(); their exceptions
/// pass. Assignment keeps the target's logger. GUI thread only.
class AQUAPROJECT_EXPORT GeneralProjectData {
public:
    /// Default details of the catalogue group ("RO", "project"), unit systems
    /// settled from the details and the user's settings, account details
    /// (company, user name, e-mail, location, phone, fax) and creator details.
    GeneralProjectData(const UserProfile& profile, const LoggerRef& logger);
    /// A copy of `details` (with its logger); unit systems and creator
    /// details settled; no default details and no account details written.
    GeneralProjectData(const DetailList& details, const UserProfile& profile, const LoggerRef& logger);
    GeneralProjectData(const GeneralProjectData& other);
    GeneralProjectData(GeneralProjectData&& other) noexcept;
    GeneralProjectData& operator=(const GeneralProjectData& other);
    GeneralProjectData& operator=(GeneralProjectData&& other) noexcept;
    ~GeneralProjectData();

    /// The detail or null (the list logs a missing key).
    DetailData* FindDetail(const wxString& key);
    /// Adds a copy when the key is absent; false and no change otherwise.
    bool AddDetail(const wxString& key, DetailData* detail);
    /// Replaces every detail by copies of `details`; the own list is left alone.
    void SetData(const DetailList& details);
    const DetailList& GetDetails() const { return m_details; }

    const wxString& GetUnitSystem() const { return m_unitSystem; }
    const wxString& GetUnitSystemDisplay() const { return m_unitSystemDisplay; }
    const wxString& GetRoundSystem() const { return m_roundSystem; }
    const wxString& GetState() const { return m_state; }
    void SetState(const wxString& state) { m_state = state; }
    /// Changes only the display unit system.
    void ChangeUnitSystemDisplay(const wxString& system) { m_unitSystemDisplay = system; }
    /// Sets the rounding system and "project/round.system".
    void ChangeRoundSystem(const wxString& system);
    /// Sets the unit system and "project/unit.system"; "project/tempunit",
    /// "project/flowunit" and "project/pressureunit" take the units the user
    /// chose, whatever the system.
    void ChangePrintoutUnitSystem(const wxString& system);
    void ChangePrintoutLanguage(const wxString& language);
    /// The text of "project/printout.language" ("" when it is missing).
    wxString GetPrintoutLanguage();
    DetailData* GetPrintoutLanguageDetail();
    /// The three "project/pdf.creator.*" details take the profile's name,
    /// company and e-mail.
    void SetProjectCreatorDetails();

    /// Reads the details of a `project` element (its first `details` child,
    /// else its first child), of a `details` element itself, or of any other
    /// element's first child; then settles creator details and unit systems.
    /// False for a null element, an element that leaves nothing to read, or
    /// details that do not read.
    bool Load(const wxXmlNode* element);
    /// Appends a `details` element with the details to `parent` (null: nothing).
    void Save(wxXmlNode* parent) const;

private:
    void LoadUnitSystem();
    void SetText(const wxString& key, const wxString& value);

    DetailList m_details;
    wxString m_unitSystemDisplay;
    wxString m_unitSystem;
    wxString m_roundSystem;
    wxString m_state;
    UserProfile m_profile;
};
