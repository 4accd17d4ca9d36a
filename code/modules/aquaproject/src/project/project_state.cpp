// The life cycle of a project: loading and saving, status, message flags,
// unit and rounding systems, version adaptation and the feed operations.
#include <aquaproject/project.h>

#include <aquaproject/chemistry/detail_utility.h>
#include <aquaproject/chemistry/feedcalculator.h>
#include <aquaproject/model_catalogue.h>
#include <aquaproject/user_units_xml.h>

#include <array>
#include <stdexcept>

namespace {

// Details that CalculateFeedBlend zeroes on the blend and ResetFeed zeroes on a feed. Both skip a
// key the liquid does not hold.
constexpr std::array<const char*, 7> kWaterQuality = {"liquid/turbidity", "liquid/sdi",     "liquid/tss", "liquid/toc",
                                                      "liquid/fe.total",  "liquid/cl.free", "liquid/h2s"};

// Words count from 0 in the code but from 1 in the stored keys: word 0 is kept under
// "project/msg.flags.1", word 1 under "project/msg.flags.2".
wxString MessageFlagKey(unsigned int word) { return wxString::Format("project/msg.flags.%u", word + 1); }

bool IsRoFamily(const std::string& type) { return type == "RO" || type == "ROCC"; }

} // namespace

// ---- Loading ------------------------------------------------------------------------------

bool Project::Load() {
    // An id of 0 or below has no row to read. That counts as success, and neither the header nor
    // the message flags are touched.
    if (m_projectId <= 0) return true;
    ProjectData* root = m_projectData.get();
    // LoadFromDatabase finds the row by the root's own id, so the id has to be set first.
    root->SetProjectId(m_projectId);
    if (!root->LoadFromDatabase()) return false;
    try {
        // The result is held back so that the message flags are loaded even when ExtractInfo
        // reports failure. Both calls sit inside the try because a detail of the wrong kind throws
        // DetailTypeError.
        const bool ok = root->ExtractInfo();
        DoLoadMsgsFlags();
        return ok;
    } catch (const DetailTypeError& e) {
        // A stored detail holding another kind of value than its reader
        // needs is a fault of the stored data: the project does not load.
        Log(std::string("Project::Load: ") + e.what());
        return false;
    }
}

void Project::LoadProjectDataFromXml(wxXmlNode* projectElement) {
    m_projectData->Load(projectElement);
    DoLoadMsgsFlags();
}

// Loads the same element twice, with the initialisation in between. The flags are taken over after
// each load, so that they match the details as last read.
void Project::LoadAndInitProjectFromXml(wxXmlNode* projectElement) {
    ProjectData* root = m_projectData.get();
    root->Load(projectElement);
    DoLoadMsgsFlags();
    root->ExtractInfo();
    DoInitXmlProject();
    // Whatever the initialisation changed, the values the document holds win.
    root->Load(projectElement);
    DoLoadMsgsFlags();
}

// ---- Saving -------------------------------------------------------------------------------

void Project::SetModDate() { m_projectData->SetModDate(); }

// Writes the flag words back into their details so that a save includes them. At most two words
// are written, fewer when the vector is shorter, and a word without a detail is skipped.
void Project::SaveMessageFlagsToDetails() {
    const std::vector<long> flags = DoGetMsgsFlags();
    for (unsigned int word = 0; word < 2 && word < flags.size(); ++word)
        if (DetailData* d = ProjectDetail(MessageFlagKey(word))) d->SetValue(flags[word]);
}

// Works on the root in place and undoes the identity changes if the storage refuses or throws.
// m_projectId, m_copy and m_changed are assigned only after success, so a failed save leaves the
// project still marked as a copy or as changed.
bool Project::Save() {
    ProjectData* root = m_projectData.get();
    DetailList& details = *root->GetDetails();

    // A copy's new UUID is made before anything changes: without one there is no save.
    wxString newUuid;
    if (m_copy) {
        newUuid = NewProjectUuid();
        if (newUuid.empty()) {
            Log("Project::Save: no new project UUID could be made; the copy was not saved.");
            return false;
        }
    }

    // What a failed save gives back: the UUID (member and detail) and the row id.
    const DetailData* uuidDetail = details.GetDetail("project/prj.uuid");
    const bool hadUuidDetail = uuidDetail != nullptr;
    const wxString previousUuidText = hadUuidDetail ? uuidDetail->GetStringValue() : wxString();
    const wxString previousUuid = root->GetProjectUuid();
    const int previousRootId = root->GetProjectId();
    // Looks the detail up again by key instead of keeping the earlier pointer across the save. The
    // modification date and the flag details are not rolled back.
    const auto restore = [&] {
        root->SetProjectUuid(previousUuid);
        if (hadUuidDetail) details.GetDetail("project/prj.uuid")->SetValue(previousUuidText);
        root->SetProjectId(previousRootId);
    };

    // Date and flags must be in place before SaveToDatabase, which builds the stored document and
    // the row from them.
    root->SetModDate();
    SaveMessageFlagsToDetails();
    if (m_copy) {
        // A root without the detail gets one, with a new UUID, from the storage's ExtractInfo.
        root->SetProjectUuid(newUuid);
        if (hadUuidDetail) details.GetDetail("project/prj.uuid")->SetValue(newUuid);
        // A copy gets a row of its own, whatever id its root came with.
        root->SetProjectId(0);
    } else {
        // With an id of 0 or below the storage takes the next free id and inserts a new row. With
        // a positive id it refuses to write when the row there carries another UUID.
        root->SetProjectId(m_projectId);
    }

    bool ok = false;
    try {
        ok = root->SaveToDatabase();
    } catch (...) {
        restore();
        throw;
    }
    if (!ok) {
        restore();
        return false;
    }
    // Takes over the id that the storage gave a new row. Together with clearing m_copy this makes
    // the next save update that row instead of adding another.
    m_projectId = root->GetProjectId();
    m_copy = false;
    m_changed = false;
    return true;
}

// ---- Status and message flags -------------------------------------------------------------

long Project::GetStatus() const { return GetValueFromDetail<long>(ProjectDetail("project/status")); }

long Project::GetHighStatus() const { return GetValueFromDetail<long>(ProjectDetail("project/status.high")); }

// Marks the project as changed only when the value really differs; without the detail nothing
// happens.
void Project::SetStatus(long status) {
    DetailData* d = ProjectDetail("project/status");
    if (d == nullptr || d->GetLongValue() == status) return;
    d->SetValue(status);
    m_changed = true;
}

// Sets both values alike, so unlike UpdateHighStatus it can also lower the high status. It leaves
// m_changed alone.
void Project::ResetStatus(long status) {
    if (DetailData* d = ProjectDetail("project/status")) d->SetValue(status);
    if (DetailData* d = ProjectDetail("project/status.high")) d->SetValue(status);
}

// The high status only rises here: status 3 over high 2 stores 3, while status 1 leaves a high of
// 3 as it is.
void Project::UpdateHighStatus() {
    DetailData* high = ProjectDetail("project/status.high");
    const long status = GetStatus();
    if (high != nullptr && high->GetLongValue() < status) high->SetValue(status);
}

// True while the status is above the recorded high, or while that high is still 0. Status 3 with
// high 2 gives true; once UpdateHighStatus has stored 3 it gives false.
bool Project::NeedsInitialization() const {
    const long high = GetHighStatus();
    return GetStatus() > high || high == 0;
}

// Adds the mask's bits and keeps the others: 5 with mask 2 becomes 7. Words above 1 are ignored.
void Project::SetMsgFlag(long mask, unsigned int word) {
    if (word > 1) return;
    if (DetailData* d = ProjectDetail(MessageFlagKey(word))) d->SetValue(d->GetLongValue() | mask);
}

void Project::ResetMsgFlag(long mask, unsigned int word) {
    if (word > 1) return;
    if (DetailData* d = ProjectDetail(MessageFlagKey(word))) d->SetValue(d->GetLongValue() & ~mask);
}

// Every bit of the mask must be set: a stored 4 fails mask 6, a stored 7 passes it.
bool Project::TestMsgFlag(long mask, unsigned int word) const {
    if (word > 1) return false;
    const DetailData* d = ProjectDetail(MessageFlagKey(word));
    return d != nullptr && (d->GetLongValue() & mask) == mask;
}

// ---- Unit and rounding systems ---------------------------------------------------------------

void Project::SetUnitSystems() {
    const std::string base = GetModelCatalogue().GetUserParameter("/Settings/UserBaseSystem", "iso");
    // "user" names no rounding rules of its own, so rounding follows the base system from the
    // settings, "iso" by default.
    m_roundSystem = m_unitSystem == "user" ? wxString::FromUTF8(base) : m_unitSystem;
    m_unitSystemDisplay = m_unitSystem;
}

// A stored value wins over the member; an empty detail is filled from the member instead.
void Project::UpdateUnitSystems() {
    if (DetailData* d = ProjectDetail("project/unit.system")) {
        const wxString stored = d->GetStringValue();
        if (stored.empty()) {
            d->SetValue(m_unitSystem);
        } else {
            m_unitSystem = stored;
            m_unitSystemDisplay = stored;
        }
    }
    if (DetailData* d = ProjectDetail("project/round.system")) {
        const wxString stored = d->GetStringValue();
        if (stored.empty())
            d->SetValue(m_roundSystem);
        else
            m_roundSystem = stored;
    }
}

void Project::ChangePrintoutUnitSystem(const wxString& system) {
    m_unitSystem = system;
    if (DetailData* d = ProjectDetail("project/unit.system")) d->SetValue(system);
    const UserUnitsXML::UserUnitsConfiguration config = UserUnitsXML::GetConfiguration();
    const auto chosen = [&config](const std::string& isoUnit) {
        const auto it = config.units.find(isoUnit);
        // A unit the configuration lacks yields an empty string, which then overwrites the stored
        // unit.
        return it == config.units.end() ? wxString() : wxString::FromUTF8(it->second.unit);
    };
    const auto set = [this](const char* key, const wxString& unit) {
        if (DetailData* d = ProjectDetail(key)) d->SetValue(unit);
    };
    set("project/tempunit", chosen(reinterpret_cast<const char*>(u8"°C")));
    set("project/flowunit", chosen("m3/h"));
    set("project/pressureunit", chosen("kPa"));
}

void Project::ChangeRoundSystem(const wxString& system) {
    m_roundSystem = system;
    if (DetailData* d = ProjectDetail("project/round.system")) d->SetValue(system);
}

// Refreshes the member from the detail before returning it, which is why this getter is not const.
wxString Project::GetRoundSystem() {
    if (const DetailData* d = ProjectDetail("project/round.system")) m_roundSystem = d->GetStringValue();
    return m_roundSystem;
}

// ---- Versions --------------------------------------------------------------------------------

void Project::AdaptVersions(int moduleVersion, int masterVersion) {
    ProjectData* root = m_projectData.get();
    // Versions are only ever raised; an equal or lower one changes nothing.
    if (moduleVersion > root->GetModuleVersion()) {
        m_changed = true;
        m_moduleVersion = moduleVersion;
        root->SetModuleVersion(moduleVersion);
    }
    if (masterVersion <= root->GetMasterVersion()) return;
    // Compares with the root's old master version, so it must run before SetMasterVersion. With a
    // stored 5, m_moduleMaster 7 and masterVersion 8 the status is reset; with a stored 7 only the
    // version moves up.
    if (m_moduleMaster > root->GetMasterVersion()) {
        root->ResetStatusWithoutHigh();
        if (IsRoFamily(m_moduleType))
            if (DetailData* d = ProjectDetail("arrangement/recalculate")) d->SetValue(true);
    }
    m_changed = true;
    m_masterVersion = masterVersion;
    root->SetMasterVersion(masterVersion);
}

// ---- Feeds ------------------------------------------------------------------------------------

void Project::CalculateFeed() {
    FeedCalculator calculator(DetailUtility::LoadFeedConfig(*this));
    calculator.Calculate();
    DetailUtility::SaveFeed(*this, calculator.GetResult());
}

void Project::CalculateFeedBlend(int feedCount, bool clearWaterQuality) {
    // Feeds count from 1, as liquid 0 is the blend. All are checked before any detail is written,
    // so a missing feed throws with the project unchanged.
    for (int feed = 1; feed <= feedCount; ++feed)
        if (GetLiquid(feed) == nullptr) throw std::out_of_range("invalid map<K, T> key");
    if (DetailData* d = ProjectDetail("arrangement/calculate.blend")) d->SetValue(true);
    if (clearWaterQuality)
        if (LiquidData* blend = GetLiquid(0))
            for (const char* key : kWaterQuality)
                if (DetailData* d = blend->FindDetail(key)) d->SetValue(0.0);
    // Runs last, so that the calculation finds the blend request and the cleared values.
    Calculate();
}

void Project::SetFlowRateNeedInit(int liquid) {
    if (DetailData* d = FindLiquidDetail("liquid/flow.rate", liquid)) d->SetNeedsInit(true);
}

// Only a first feed whose flow is exactly 0.0 is marked; a flow already entered is kept.
void Project::HandleFirstFeedOnAddSecondFeed() {
    const DetailData* flow = FindLiquidDetail("liquid/flow.rate", 1);
    if (flow != nullptr && flow->GetDoubleValue() == 0.0) SetFlowRateNeedInit(1);
}

void Project::InitFlowRateOnAddFeed(int feed) {
    if (feed == 2) HandleFirstFeedOnAddSecondFeed();
    SetFlowRateNeedInit(feed);
}

void Project::ResetFeed(int feed, const std::string& unit) {
    LiquidData* liquid = GetLiquid(feed);
    if (liquid == nullptr) return;
    // Comes first because the values set below are meant to replace what it leaves behind.
    InitializeLiquid(liquid, unit);
    for (const char* key : kWaterQuality)
        if (DetailData* d = liquid->FindDetail(key)) d->SetValue(0.0);
    // The country is taken over from feed 1. When feed 1 itself is reset, this reads its own
    // detail after InitializeLiquid has run.
    const DetailData* firstCountry = FindLiquidDetail("liquid/country", 1);
    const wxString country = firstCountry == nullptr ? wxString() : firstCountry->GetStringValue();
    const auto setText = [liquid](const char* key, const wxString& text) {
        if (DetailData* d = liquid->FindDetail(key)) d->SetValue(text);
    };
    if (DetailData* d = liquid->FindDetail("liquid/flow.rate")) d->SetValue(0.0);
    setText("liquid/water.source", wxString());
    setText("liquid/water.type", "WT_UNKNOWN");
    setText("liquid/country", country);
    setText("liquid/comments", wxString());
}
