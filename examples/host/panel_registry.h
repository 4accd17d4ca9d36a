#pragma once
// The panels the example host can open ("aquahost --gui --panel NAME"). Each
// panel registers itself in a file of its own, examples/host/panels/<name>.cpp
// (every .cpp there is built into the host), with a static registration:
//
//   #include "panel_registry.h"
//   #include <aquagui/.../my_panel.h>
//   namespace {
//   const aquahost::PanelRegistration kPanel{{
//       .name = "my-panel",
//       .title = "what the panel shows",
//       .moduleType = "IX",
//       .build = [](wxWindow* parent, Project& project) -> wxWindow* {
//           return new MyPanel(&dynamic_cast<iex::IEXProject&>(project), parent);
//       },
//   }};
//   } // namespace
//
// Rows of the sample catalogue that only a panel needs go into
// examples/host/panels/<name>.sql, run after the test modules' rows.
#include <aquaproject/logger.h>
#include <aquaproject/project_factory.h>

#include <wx/gdicmn.h>
#include <wx/string.h>

#include <functional>
#include <map>
#include <string>

class Project;
class wxWindow;

namespace aquahost {

/// Every member has a default, so a registration names only what it needs.
struct PanelEntry {
    /// What --panel takes and the screenshots are named after
    /// (build/screenshots/<name>-iso.png): lower-case letters, digits and '-'.
    std::string name{};
    /// One line for --list-panels.
    std::string title{};
    /// The module type of the project the panel shows: the host opens the
    /// sample project of that type, made by its test module (tests/modules)
    /// through the module factory (see sample_data.h). Empty only with
    /// makeProject.
    wxString moduleType{};
    /// Builds the panel as a child of `parent` (the window the host's frame
    /// keeps its panel in; the frame is wxGetTopLevelParent(parent)) on
    /// `project`, which outlives the panel, and returns it.
    std::function<wxWindow*(wxWindow* parent, Project& project)> build{};
    /// For a panel on a project that no module makes: makes that project
    /// (moduleType is then not used).
    std::function<ProjectHandle(const LoggerRef& logger)> makeProject{};
    /// The frame's size.
    wxSize frameSize{660, 760};
};

/// A static object of this type registers one panel when the host starts. A
/// name that is not valid or already taken ends the host at start-up with a
/// message naming it.
class PanelRegistration {
public:
    explicit PanelRegistration(PanelEntry entry);
};

/// Every registered panel by name.
const std::map<std::string, PanelEntry>& Panels();
/// The panel of that name, or null.
const PanelEntry* FindPanel(const std::string& name);
/// The panel the host opens without --panel.
inline constexpr const char* kDefaultPanel = "demo";

} // namespace aquahost
