/*
 * Keeps the details that describe a project as a whole, such as the agent, the printout language
 * and the unit systems, in one keyed detail list. The names of the unit and round systems are held
 * twice, in members and in the list, and the Change methods for them write both sides together.
 * The two constructors that take a profile, and Load, settle these systems through LoadUnitSystem,
 * which needs the list filled first because it does nothing without the stored unit system detail.
 * Load and Save exchange the list with a details element of the XML.
 */
#include <aquaproject/general_project_data.h>

#include <aquaproject/model_catalogue.h>
#include <aquaproject/user_units_xml.h>

#include "project_io.h"

#include <aquacommon/utf8.h>

#include <wx/xml/xml.h>

#include <utility>

namespace projectio = aquaproject::projectio;
using aquacommon::FromUtf8;
using aquacommon::Utf8;

namespace {

// Keys of the user parameters that hold the user's location, phone and fax.
constexpr const char* kLocationParameter = "/User/Location";
constexpr const char* kPhoneParameter = "/User/Phone";
constexpr const char* kFaxParameter = "/User/Fax";

const char* const kIso = "iso";

wxString UserParameter(const char* name, const char* defaultValue) {
    return FromUtf8(GetModelCatalogue().GetUserParameter(name, defaultValue));
}

} // namespace

GeneralProjectData::GeneralProjectData(const UserProfile& profile, const LoggerRef& logger)
    : m_details(logger),
      m_unitSystemDisplay(kIso),
      m_unitSystem(kIso),
      m_roundSystem(kIso),
      m_state("E"),
      m_profile(profile) {
    // The group comes first: SetText fills details that exist and creates none.
    m_details.LoadGroup("RO", "project");
    LoadUnitSystem();
    SetText("project/ac.name", m_profile.GetCompany());
    SetText("project/ac.agent", m_profile.GetUserName());
    SetText("project/ac.mail", m_profile.GetEmail());
    SetProjectCreatorDetails();
    SetText("project/ac.location", UserParameter(kLocationParameter, ""));
    SetText("project/ac.phone", UserParameter(kPhoneParameter, ""));
    SetText("project/ac.fax", UserParameter(kFaxParameter, ""));
}

// Keeps the agent and contact texts the given list brings and refreshes just the creator and the
// unit systems. A list without project/unit.system leaves the systems at iso.
GeneralProjectData::GeneralProjectData(const DetailList& details, const UserProfile& profile, const LoggerRef&)
    : m_details(details),
      m_unitSystemDisplay(kIso),
      m_unitSystem(kIso),
      m_roundSystem(kIso),
      m_state("E"),
      m_profile(profile) {
    LoadUnitSystem();
    SetProjectCreatorDetails();
}

GeneralProjectData::GeneralProjectData(const GeneralProjectData& other) = default;

GeneralProjectData::GeneralProjectData(GeneralProjectData&& other) noexcept
    : m_details(std::move(other.m_details)),
      m_unitSystemDisplay(other.m_unitSystemDisplay),
      m_unitSystem(other.m_unitSystem),
      m_roundSystem(other.m_roundSystem),
      m_state(other.m_state),
      m_profile(std::move(other.m_profile)) {}

GeneralProjectData& GeneralProjectData::operator=(const GeneralProjectData& other) {
    if (this != &other) {
        m_details = other.m_details;
        m_unitSystemDisplay = other.m_unitSystemDisplay;
        m_unitSystem = other.m_unitSystem;
        m_roundSystem = other.m_roundSystem;
        m_state = other.m_state;
        m_profile = other.m_profile;
    }
    return *this;
}

GeneralProjectData& GeneralProjectData::operator=(GeneralProjectData&& other) noexcept {
    if (this != &other) {
        m_details = std::move(other.m_details);
        m_unitSystemDisplay = std::move(other.m_unitSystemDisplay);
        m_unitSystem = std::move(other.m_unitSystem);
        m_roundSystem = std::move(other.m_roundSystem);
        m_state = std::move(other.m_state);
        m_profile = std::move(other.m_profile);
    }
    return *this;
}

GeneralProjectData::~GeneralProjectData() = default;

// A value set through the returned pointer bypasses the members: writing project/unit.system this
// way leaves m_unitSystem as it was.
DetailData* GeneralProjectData::FindDetail(const wxString& key) { return m_details.GetDetail(key); }

bool GeneralProjectData::AddDetail(const wxString& key, DetailData* detail) {
    return detail != nullptr && m_details.AddDetail(key, detail);
}

// Replaces the list alone; the members for the unit and round systems keep their former values.
void GeneralProjectData::SetData(const DetailList& details) {
    if (&details == &m_details) return;
    m_details = details;
}

void GeneralProjectData::SetText(const wxString& key, const wxString& value) {
    // A key the catalogue group lacks is logged by the list and left out.
    if (DetailData* d = m_details.GetDetail(key)) d->SetValue(value);
}

void GeneralProjectData::ChangeRoundSystem(const wxString& system) {
    m_roundSystem = system;
    SetText("project/round.system", system);
}

void GeneralProjectData::ChangePrintoutUnitSystem(const wxString& system) {
    m_unitSystem = system;
    SetText("project/unit.system", system);
    const UserUnitsXML::UserUnitsConfiguration config = UserUnitsXML::GetConfiguration();
    // The table is keyed by ISO unit and is read whatever system is being set. A unit without an
    // entry yields an empty text, which overwrites the label the detail held.
    const auto chosen = [&](const std::string& isoUnit) {
        const auto it = config.units.find(isoUnit);
        return it == config.units.end() ? wxString() : FromUtf8(it->second.unit);
    };
    // The u8 literal fixes the degree sign as UTF-8; the cast gives std::string the char pointer
    // it takes.
    SetText("project/tempunit", chosen(reinterpret_cast<const char*>(u8"°C")));
    SetText("project/flowunit", chosen("m3/h"));
    SetText("project/pressureunit", chosen("kPa"));
}

void GeneralProjectData::ChangePrintoutLanguage(const wxString& language) {
    SetText("project/printout.language", language);
}

wxString GeneralProjectData::GetPrintoutLanguage() {
    const DetailData* d = m_details.GetDetail("project/printout.language");
    return d == nullptr ? wxString() : d->GetStringValue();
}

DetailData* GeneralProjectData::GetPrintoutLanguageDetail() { return m_details.GetDetail("project/printout.language"); }

void GeneralProjectData::SetProjectCreatorDetails() {
    SetText("project/pdf.creator.name", m_profile.GetUserName());
    SetText("project/pdf.creator.company", m_profile.GetCompany());
    SetText("project/pdf.creator.mail", m_profile.GetEmail());
}

// Settles the systems from the project's stored one and the user's. With "us" stored and "iso" as
// the user's, the printout ends at "us"; with an empty stored system it ends at "iso".
void GeneralProjectData::LoadUnitSystem() {
    const DetailData* stored = m_details.GetDetail("project/unit.system");
    if (stored == nullptr) return;
    // Copied before the first change below, which writes the user's system into this same detail.
    const wxString storedSystem = stored->GetStringValue();
    const wxString userSystem = UserParameter("/Settings/UnitSystem", kIso);
    const wxString userBaseSystem = UserParameter("/Settings/UserBaseSystem", kIso);

    ChangePrintoutUnitSystem(userSystem);
    // The project's own system wins; an empty one takes the user's.
    ChangePrintoutUnitSystem(!storedSystem.empty() && storedSystem != m_unitSystem ? storedSystem : m_unitSystem);
    // A printout system of "user" is rounded by the user's base system: with base "us" it rounds
    // as "us".
    ChangeRoundSystem(m_unitSystem == "user" ? userBaseSystem : m_unitSystem);
    m_unitSystemDisplay = m_unitSystem;
}

// Accepts a project element, a details element, or a wrapper whose first element child holds the
// details. Null returns false and changes nothing; any other failure still refreshes the creator
// and the unit systems.
bool GeneralProjectData::Load(const wxXmlNode* element) {
    if (element == nullptr) return false;
    const wxXmlNode* source = nullptr;
    if (element->GetName() == "project") {
        for (const wxXmlNode* child = element->GetChildren(); child != nullptr && source == nullptr;
             child = child->GetNext())
            if (child->GetType() == wxXML_ELEMENT_NODE && child->GetName() == "details") source = child;
        if (source == nullptr) source = projectio::FirstElementChild(element);
    } else if (element->GetName() == "details") {
        source = element;
    } else {
        source = projectio::FirstElementChild(element);
    }
    const bool ok = source != nullptr && m_details.Load(source);
    // Done after reading, because the file may carry another creator, which the current profile
    // replaces.
    SetProjectCreatorDetails();
    LoadUnitSystem();
    return ok;
}

// Writes the details element that Load looks for under a project; the parent owns the new node
// once it is added.
void GeneralProjectData::Save(wxXmlNode* parent) const {
    if (parent == nullptr) return;
    auto* details = new wxXmlNode(wxXML_ELEMENT_NODE, "details");
    parent->AddChild(details);
    m_details.Save(details);
}
