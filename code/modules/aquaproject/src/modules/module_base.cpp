/*
 * Holds the plain ModuleBase behaviour, with no panel factory and projects freed by delete, and
 * answers version and page list queries from what ProjectFactory has recorded.
 */
#include <aquaproject/module_base.h>

#include <aquaproject/project.h>
#include <aquaproject/project_factory.h>

#include <wx/string.h>

ModuleBase::~ModuleBase() = default;

ProjectPanelFactory* ModuleBase::CreateProjectPanelFactory() { return nullptr; }

void ModuleBase::DeleteProject(Project* project) { delete project; }

ModuleInformation::~ModuleInformation() = default;

DvModuleInformation::~DvModuleInformation() = default;

// Gives 0 for a type that isn't recorded.
int DvModuleInformation::GetModuleVersion(const std::string& moduleType) const {
    return ProjectFactory::GetModuleVersion(wxString::FromUTF8(moduleType));
}

// Gives -1 for a type that isn't recorded.
int DvModuleInformation::GetModulePageList(const std::string& moduleType) const {
    return ProjectFactory::GetModulePageList(wxString::FromUTF8(moduleType));
}
