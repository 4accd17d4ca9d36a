/*
 * Holds the reverse-osmosis part of a project: passes and treatments, kept by id beside the
 * project-level details of the base class. Lookups go to the base class or to the child with the
 * given id. Saving writes only children within the counts stored in the project details, so the
 * containers may hold more than a saved document shows. Loading fills the containers and then
 * tries the counts a save would read, refusing a project that could not be saved again.
 */
#include <aquaproject/ro_project_data.h>

#include <aquacommon/utf8.h>
#include <aquaproject/project_load.h>

#include "project/tree_xml.h"
#include "ro/ro_counts.h"

#include <wx/xml/xml.h>

#include <memory>
#include <utility>

namespace tree = aquaproject::tree;

// ---- TreatmentData ---------------------------------------------------------------

TreatmentData::TreatmentData(const LoggerRef& logger) : m_details(logger) {}

TreatmentData::~TreatmentData() = default;

DetailData* TreatmentData::FindDetail(const wxString& name) { return m_details.GetDetail(name); }

const DetailData* TreatmentData::FindDetail(const wxString& name) const { return m_details.GetDetail(name); }

bool TreatmentData::Load(wxXmlNode* treatment) { return tree::LoadIdAndDetails(treatment, m_id, m_details); }

// Does nothing without a parent; otherwise the new element passes into the parent's ownership.
void TreatmentData::Save(wxXmlNode* parent) const {
    if (parent == nullptr) return;
    parent->AddChild(tree::NewGroupElement("treatment", m_id, m_details).release());
}

// ---- ROProjectData ---------------------------------------------------------------

ROProjectData::ROProjectData(const UserProfile& profile, const LoggerRef& logger) : ProjectData(profile, logger) {}

ROProjectData::~ROProjectData() = default;

std::unique_ptr<ProjectData> ROProjectData::Clone() const { return std::make_unique<ROProjectData>(*this); }

const DetailData* ROProjectData::FindDetail(const wxString& name, long pass, long stage, long element,
                                            long stream) const {
    // A negative pass means a project-level detail, which the base class looks up; zero and above
    // select a pass, which resolves stage, element and stream itself.
    if (pass < 0) return ProjectData::FindDetail(name, pass, stage, element, stream);
    return tree::ChildAt(m_passes, pass).FindDetail(name, stage, element, stream);
}

DetailData* ROProjectData::FindDetail(const wxString& name, long pass, long stage, long element, long stream) {
    if (pass < 0) return ProjectData::FindDetail(name, pass, stage, element, stream);
    return tree::ChildAt(m_passes, pass).FindDetail(name, stage, element, stream);
}

// The pointer leads into m_passes, so it must not be used after DeletePass() for that id. An
// unknown id gives null.
PassData* ROProjectData::GetPass(long id) {
    const auto it = m_passes.find(id);
    return it == m_passes.end() ? nullptr : &it->second;
}

const PassData* ROProjectData::GetPass(long id) const {
    const auto it = m_passes.find(id);
    return it == m_passes.end() ? nullptr : &it->second;
}

// Returns an existing pass unchanged. The stored "arrangement/pass.count" is not raised here, and
// a pass with an id above it is left out by SavePasses().
PassData* ROProjectData::InsertPass(long id) {
    auto it = m_passes.find(id);
    if (it == m_passes.end())
        it = m_passes.emplace(id, PassData(static_cast<int>(id), GetDetails()->GetLogger())).first;
    return &it->second;
}

void ROProjectData::DeletePass(long id) { m_passes.erase(id); }

TreatmentData* ROProjectData::GetTreatment(long id) {
    const auto it = m_treatments.find(id);
    return it == m_treatments.end() ? nullptr : &it->second;
}

const TreatmentData* ROProjectData::GetTreatment(long id) const {
    const auto it = m_treatments.find(id);
    return it == m_treatments.end() ? nullptr : &it->second;
}

DetailData* ROProjectData::FindTreatmentDetail(const wxString& name, long id) {
    return tree::ChildAt(m_treatments, id).FindDetail(name);
}

const DetailData* ROProjectData::FindTreatmentDetail(const wxString& name, long id) const {
    return tree::ChildAt(m_treatments, id).FindDetail(name);
}

TreatmentData* ROProjectData::InsertTreatment(long id) {
    auto it = m_treatments.find(id);
    if (it == m_treatments.end()) {
        TreatmentData treatment(GetDetails()->GetLogger());
        // Set before the move into the map, so that the id Save() writes agrees with the key.
        treatment.SetId(id);
        it = m_treatments.emplace(id, std::move(treatment)).first;
    }
    return &it->second;
}

void ROProjectData::DeleteTreatment(long id) { m_treatments.erase(id); }

void ROProjectData::SavePasses(wxXmlNode*& passes) const {
    // Read before the container is created: if the count throws, there is nothing to free. With a
    // count of 2 and passes 1, 2 and 3, passes 1 and 2 are written.
    const long count = tree::RequiredCount(*GetDetails(), "arrangement/pass.count");
    // Stored in the caller's pointer at once, so that DoSave() can delete the container if saving
    // a pass throws.
    passes = new wxXmlNode(wxXML_ELEMENT_NODE, "passes");
    tree::ChildAppender out(passes);
    for (const auto& [id, pass] : m_passes)
        if (id <= count) out.AppendSaved(pass);
}

void ROProjectData::SaveTreatments(wxXmlNode*& treatments) const {
    const long count = tree::RequiredCount(*GetDetails(), "arrangement/treat.count");
    // Leaves the pointer null, and DoSave() then appends no treatments element at all.
    if (count < 1) return;
    treatments = new wxXmlNode(wxXML_ELEMENT_NODE, "treatments");
    tree::ChildAppender out(treatments);
    for (const auto& [id, treatment] : m_treatments)
        if (id >= 0 && id <= count) out.AppendSaved(treatment);
}

void ROProjectData::DoSave(wxXmlNode* projectElement) const {
    // Both containers are complete before either is appended: a count that
    // can't be read leaves the project element as it was.
    std::unique_ptr<wxXmlNode> passes;
    std::unique_ptr<wxXmlNode> treatments;
    // The builders hand out a raw pointer, possibly before they throw; this wrapper frees a
    // half-built container and passes the exception on.
    const auto build = [this](void (ROProjectData::*builder)(wxXmlNode*&) const, std::unique_ptr<wxXmlNode>& out) {
        wxXmlNode* container = nullptr;
        try {
            (this->*builder)(container);
        } catch (...) {
            delete container;
            throw;
        }
        out.reset(container);
    };
    // An empty map skips its builder and so never needs its count. UnsavableCount() makes the same
    // distinction and has to stay in step with it.
    if (!m_passes.empty()) build(&ROProjectData::SavePasses, passes);
    if (!m_treatments.empty()) build(&ROProjectData::SaveTreatments, treatments);
    tree::ChildAppender out(projectElement);
    if (passes) out.Append(passes.release());
    if (treatments) out.Append(treatments.release());
}

// A failure rolls nothing back: the id and whatever children were read before it stay in this
// object.
bool ROProjectData::DoLoad(wxXmlNode* projectElement) {
    long id = 0;
    if (!tree::ReadId(projectElement, id)) return false;
    SetId(id);
    bool ok = true;
    // Stops at the first container that fails; child elements with other names are passed over.
    for (wxXmlNode* child = projectElement->GetChildren(); ok && child != nullptr; child = child->GetNext()) {
        if (tree::IsElement(child, "passes"))
            LoadPasses(ok, child);
        else if (tree::IsElement(child, "treatments"))
            LoadTreatments(ok, child);
    }
    if (!ok) return false;
    // A tree the save could not write is refused here, where the reason can
    // be told, rather than failing every later save: to its file, to the
    // database and for the report.
    const wxString missing = UnsavableCount();
    if (missing.empty()) return true;
    GetDetails()->GetLogger().Log("ROProjectData::Load: the project can't be saved: " + aquacommon::Utf8(missing));
    return ProjectLoad::RefuseIncomplete(missing);
}

// Goes through the same passes and stages as a save and returns an empty text when all their
// counts can be read, otherwise the reason, led by the place where it applies. Only
// DetailTypeError is turned into text; other exceptions pass through.
wxString ROProjectData::UnsavableCount() const {
    using aquaproject::ro::Probe;
    wxString where;
    try {
        if (!m_passes.empty()) {
            const long count = tree::RequiredCount(*GetDetails(), "arrangement/pass.count");
            for (const auto& [passId, pass] : m_passes) {
                // A save does not write this pass, so its counts can't make one fail.
                if (passId > count) continue;
                where = wxString::Format("pass %ld", passId);
                const aquaproject::ro::SavedStages stages =
                    aquaproject::ro::SavedStagesOf(*pass.GetDetails(), Probe::Quiet);
                for (const auto& [stageId, stage] : pass.GetStages()) {
                    // With a limit of 3 and a closed circuit of 2 cycles, stages up to 3 and
                    // stages 101 and 102 are checked, while a stage 50 is skipped.
                    if (!stages.Has(stageId)) continue;
                    where = wxString::Format("pass %ld, stage %ld", passId, stageId);
                    // Called only for the exception it throws on an unreadable count; the number
                    // itself is not needed.
                    aquaproject::ro::SavedElementsOf(*stage.GetDetails(), Probe::Quiet);
                }
            }
            where.clear();
        }
        // The place was cleared after the passes, so a failure here is reported without naming a
        // pass.
        if (!m_treatments.empty()) tree::RequiredCount(*GetDetails(), "arrangement/treat.count");
    } catch (const DetailTypeError& e) {
        const wxString reason = wxString::FromUTF8(e.what());
        return where.empty() ? reason : where + wxS(": ") + reason;
    }
    return wxString();
}

void ROProjectData::LoadPasses(bool& ok, wxXmlNode* passes) {
    const LoggerRef& logger = GetDetails()->GetLogger();
    // Overwrites ok without looking at it, which is sound because DoLoad() calls this only while
    // ok is true. Each new pass gets the project's logger.
    ok = tree::LoadChildren(passes, "pass", m_passes, [&logger] { return PassData(logger); });
}

void ROProjectData::LoadTreatments(bool& ok, wxXmlNode* treatments) {
    // Keeps an earlier failure from being replaced by the result of this container.
    if (!ok) return;
    const LoggerRef& logger = GetDetails()->GetLogger();
    ok = tree::LoadChildren(treatments, "treatment", m_treatments, [&logger] { return TreatmentData(logger); });
}
