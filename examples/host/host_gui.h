#pragma once
// The example host's window (aquahost --gui): one registered panel
// (panel_registry.h) on its sample project in the host's frame.
#include <filesystem>
#include <string>

namespace aquahost {

struct GuiOptions {
    /// A registered panel.
    std::string panel;
    /// The display unit system the window opens in: "iso" or "us".
    std::string units = "iso";
    /// Empty: the window stays until the user closes it. Otherwise the
    /// window is saved there as a PNG once it is on the screen, and closed.
    std::filesystem::path screenshot;
    /// Where the sample databases are built.
    std::filesystem::path workdir;
};

/// Runs the window; 0 when it ran (and the screenshot was written) without a
/// failure or a toolkit assertion, otherwise 1 after a message on stderr.
int RunGui(char* program, const GuiOptions& options);

} // namespace aquahost
