#pragma once
// The chain of catalogue functions from which an ion-exchange module
// calculates a resin's operating capacity. This library builds the chain; the
// modules evaluate it.
#include <aquaproject/aquaproject_export.h>
#include <aquaproject/formula/evaluable.h>
#include <aquaproject/logger.h>

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace iex {

class AQUAPROJECT_EXPORT OperatingCapacity {
public:
    /// A function and its reference name, the name under which its result
    /// feeds the chain.
    using Function = std::pair<std::shared_ptr<Evaluable::EvaluableTrait>, std::string>;
    using FunctionList = std::vector<Function>;

    /// Every function's reference name must be a parameter: the first that
    /// is not throws std::runtime_error "parameter for operating capacity
    /// calculation is not available". A null function throws
    /// std::invalid_argument. An empty list is accepted.
    OperatingCapacity(std::map<std::string, double> parameters, FunctionList functions);

    /// The parameters by name (the functions' variables), with their values.
    const std::map<std::string, double>& GetParameters() const { return m_parameters; }
    /// Sets the value of an existing parameter; false (and nothing changes)
    /// for a name that is not one, so the set of names stays fixed.
    bool SetParameter(const std::string& name, double value);
    /// The functions in the catalogue's sequence order. The functions are
    /// shared with copies of this object.
    const FunctionList& GetFunctions() const { return m_functions; }

private:
    std::map<std::string, double> m_parameters;
    FunctionList m_functions;
};

} // namespace iex

/// Builds the chain of the module type, process, resin, regeneration and
/// function name from the catalogue (through GetModelCatalogue()): the
/// parameter names of the module type's functions, each 0, and one function
/// per formula reference in sequence order, a formula or a lookup table.
/// Each formula the expression parser rejects is reported to `logger`
/// ("Operating capacity function " + reference + ": the formula \"" + text +
/// "\" can't be evaluated: " + the parser's message); it evaluates to NaN.
/// Throws as iex::OperatingCapacity's constructor; catalogue errors pass.
AQUAPROJECT_EXPORT iex::OperatingCapacity
MakeOperatingCapacity(const std::string& moduleType, const std::string& process, const std::string& resin,
                      const std::string& regeneration, const std::string& functionName, const LoggerRef& logger);
/// The same with the process "nk".
AQUAPROJECT_EXPORT iex::OperatingCapacity MakeOperatingCapacity(const std::string& moduleType, const std::string& resin,
                                                                const std::string& regeneration,
                                                                const std::string& functionName,
                                                                const LoggerRef& logger);
/// The two forms without a logger: the same chain, and a formula the parser
/// rejects is reported to nobody (it still evaluates to NaN).
AQUAPROJECT_EXPORT iex::OperatingCapacity MakeOperatingCapacity(const std::string& moduleType,
                                                                const std::string& process, const std::string& resin,
                                                                const std::string& regeneration,
                                                                const std::string& functionName);
AQUAPROJECT_EXPORT iex::OperatingCapacity MakeOperatingCapacity(const std::string& moduleType, const std::string& resin,
                                                                const std::string& regeneration,
                                                                const std::string& functionName);
