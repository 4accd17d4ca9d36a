#pragma once
// The example host's sample data, shared with the GUI tests so that a panel
// test sees what the host shows: the SQL the sample catalogue is built from,
// the folders of the test module libraries, and the sample project of a
// module type (made by its test module through the module factory, given a
// sample feed water and calculated).
#include <aquaproject/logger.h>
#include <aquaproject/project_factory.h>
#include <aquaproject/user_profile.h>

#include <wx/string.h>

#include <filesystem>
#include <vector>

namespace aquahost {

/// The SQL of data/ that creates the master catalogue's tables.
std::filesystem::path CatalogueSchemaScript();
/// The scripts that fill the sample catalogue after the schema, in the order
/// they run: the general sample rows and the catalogue rows of data/, the
/// rows of the test modules (examples/host/host_modules.sql), then every
/// examples/host/panels/*.sql in name order (the rows a panel needs).
std::vector<std::filesystem::path> CatalogueRowScripts();

/// The folder of the host's help book (delvaris6.htb, built from
/// examples/host/help), as a help provider takes it.
std::filesystem::path HelpFolder();

/// Initialises the module factory with the folders of the test module
/// libraries (tests/modules, built into <build>/test-modules/app and
/// .../modules). Catalogue errors pass.
void InitializeModuleFactory();

/// The user the sample projects are made for.
UserProfile SampleUser();

/// Makes `project` the sample project: number, title, and feed 1 the sample
/// water analysis (mg/l, 50 m3/h, 15 °C), normalised into meq/l; then runs
/// the module's calculation. Details the project lacks are skipped.
void FillSampleProject(Project& project);

/// The sample project of `moduleType` as the host opens it: a new project
/// made by the module through the factory (the catalogue's defaults of the
/// type), FillSampleProject, saved to the open project database, and that
/// stored project opened again through the factory. Exceptions of the
/// factory, the calculation and the database pass.
ProjectHandle OpenSampleProject(const wxString& moduleType, const LoggerRef& logger);

} // namespace aquahost
