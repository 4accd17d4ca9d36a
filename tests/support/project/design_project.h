#pragma once
// Projects of a module family for the tests: a data root with a group of its
// own (written into the project element and copied with the tree), and a
// project class that records what the facade asks of its module.
#include <aquaproject/project.h>

#include <wx/xml/xml.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace projecttest {

/// A family root with one group of its own: compound names, saved as
/// <compounds><compound name="..."/></compounds> after the root's elements.
class FamilyRoot : public ProjectData {
public:
    using ProjectData::ProjectData;
    std::vector<wxString> compounds;

    std::unique_ptr<ProjectData> Clone() const override { return std::make_unique<FamilyRoot>(*this); }

private:
    void DoSave(wxXmlNode* project) const override {
        auto* group = new wxXmlNode(wxXML_ELEMENT_NODE, "compounds");
        wxXmlNode* last = nullptr;
        for (const wxString& name : compounds) {
            auto* compound = new wxXmlNode(wxXML_ELEMENT_NODE, "compound");
            compound->AddAttribute("name", name);
            group->InsertChildAfter(compound, last);
            last = compound;
        }
        project->AddChild(group);
    }
    bool DoLoad(wxXmlNode* project) override {
        compounds.clear();
        for (wxXmlNode* child = project->GetChildren(); child != nullptr; child = child->GetNext()) {
            if (child->GetName() != "compounds") continue;
            for (wxXmlNode* c = child->GetChildren(); c != nullptr; c = c->GetNext())
                compounds.push_back(c->GetAttribute("name"));
        }
        return true;
    }
};

/// A module's project on a FamilyRoot. A new one (project id 0 or less) has
/// the catalogue's default project details of its type and liquids 0 to
/// `liquids` - 1 with the default water details.
class DesignProject : public Project {
public:
    DesignProject(const std::string& type, const LoggerRef& logger, int projectId = 0, bool copy = false,
                  int liquids = 2)
        : Project(std::make_unique<FamilyRoot>(UserProfile("Ann", "Water Works", "ann@example.org"), logger), logger) {
        SetModuleType(type);
        SetProjectId(projectId);
        SetCopy(copy);
        if (projectId > 0) return;
        ProjectData* root = GetProjectData();
        root->GetDetails()->LoadGroup(type, "project");
        for (long id = 0; id < liquids; ++id) root->InsertLiquid(id)->GetDetails()->LoadGroup("BASE", "liquid");
    }

    FamilyRoot* Root() { return dynamic_cast<FamilyRoot*>(GetProjectData()); }
    /// The project-level detail of that key (it must exist).
    DetailData& Detail(const wxString& key) { return *FindDetail(key, -1, -1, -1, -1); }
    /// The liquid's detail of that key (it must exist).
    DetailData& Water(long liquid, const wxString& key) { return *FindLiquidDetail(key, liquid); }

    using Project::GetValueFromDetail;
    using Project::SetAdditionalWaterInformations;
    using Project::SetMasterVersion;
    using Project::SetModuleMaster;
    using Project::SetModuleType;
    using Project::SetModuleVersion;

    void Create() override {}
    void Init() override {}
    void Calculate() override { ++calculations; }

    // What the module was asked, and what it answers.
    int calculations = 0;
    int flagLoads = 0;
    int xmlInits = 0;
    std::vector<long> flags{5L, 6L};
    /// The title DoInitXmlProject writes, to show what a second load undoes.
    wxString initTitle = "set by the module";

private:
    std::vector<long> DoGetMsgsFlags() override { return flags; }
    void DoLoadMsgsFlags() override { ++flagLoads; }
    void DoInitXmlProject() override {
        ++xmlInits;
        if (DetailData* d = FindDetail("project/prj.title", -1, -1, -1, -1)) d->SetValue(initTitle);
    }
};

/// A project whose module keeps every hook of the base.
class PlainProject : public Project {
public:
    explicit PlainProject(const LoggerRef& logger) : Project(UserProfile(), logger) {}
    void Create() override {}
    void Init() override {}
    void Calculate() override {}
};

} // namespace projecttest
