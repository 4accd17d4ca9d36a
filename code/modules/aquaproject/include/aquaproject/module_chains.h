#pragma once
// Which calculation modules may stand before or after a given module.
#include <aquaproject/aquaproject_export.h>

#include <map>
#include <string>
#include <vector>

/// The two successor lists of a module (only "RO" has a second one).
struct ModuleOut {
    std::vector<std::string> first;
    std::vector<std::string> second;
};

/// Fixed table, built on construction; codes compare exactly (case-sensitive).
class AQUAPROJECT_EXPORT AvailableModuleFinder {
public:
    AvailableModuleFinder();

    std::vector<std::string> AllModules() const;
    /// Empty for an unknown code.
    std::vector<std::string> GetPossiblePredecessor(const std::string& module) const;
    /// Two empty lists for an unknown code.
    ModuleOut GetPossibleSuccessor(const std::string& module) const;

private:
    std::vector<std::string> m_base;
    std::vector<std::string> m_extended;
    std::vector<std::string> m_all;
    std::map<std::string, std::vector<std::string>> m_predecessors;
    std::map<std::string, ModuleOut> m_successors;
};
