#include "panel_registry.h"

#include <cstdio>
#include <cstdlib>

namespace aquahost {

namespace {

// Made on first use: the registrations run while static objects are built,
// in an order nobody chooses.
std::map<std::string, PanelEntry>& Registry() {
    static std::map<std::string, PanelEntry> panels;
    return panels;
}

// The name becomes part of a file name and of a command line.
bool IsValidName(const std::string& name) {
    if (name.empty() || name.front() == '-') return false;
    for (const char c : name)
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-')) return false;
    return true;
}

[[noreturn]] void RefuseRegistration(const std::string& name, const char* reason) {
    std::fprintf(stderr, "aquahost: the panel \"%s\" %s\n", name.c_str(), reason);
    std::exit(3);
}

} // namespace

PanelRegistration::PanelRegistration(PanelEntry entry) {
    if (!IsValidName(entry.name)) RefuseRegistration(entry.name, "has no valid name (a-z, 0-9 and '-')");
    if (!entry.build) RefuseRegistration(entry.name, "has no build function");
    if (entry.moduleType.empty() && !entry.makeProject)
        RefuseRegistration(entry.name, "names neither a module type nor how its project is made");
    const std::string name = entry.name;
    if (!Registry().emplace(name, std::move(entry)).second) RefuseRegistration(name, "is registered twice");
}

const std::map<std::string, PanelEntry>& Panels() { return Registry(); }

const PanelEntry* FindPanel(const std::string& name) {
    const auto it = Registry().find(name);
    return it == Registry().end() ? nullptr : &it->second;
}

} // namespace aquahost
