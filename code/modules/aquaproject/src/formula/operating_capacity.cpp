/*
 * Assembles an operating capacity from the model catalogue: a map of named parameters and a chain
 * of functions, each paired with the name of a parameter. The MakeOperatingCapacity overloads
 * settle the process and the logger and end in BuildOperatingCapacity, which fetches both parts,
 * turns the definitions into callable functions through MakeFunction and hands the result to the
 * constructor. The constructor throws on a null function or on a reference that has no parameter,
 * so such a chain never yields an object.
 */
#include <aquaproject/formula/operating_capacity.h>
#include <aquaproject/model_catalogue.h>

#include <stdexcept>
#include <utility>

namespace iex {

OperatingCapacity::OperatingCapacity(std::map<std::string, double> parameters, FunctionList functions)
    : m_parameters(std::move(parameters)), m_functions(std::move(functions)) {
    // The checks read the members because the arguments have already been moved from.
    for (const auto& [function, reference] : m_functions) {
        if (!function) throw std::invalid_argument("operating capacity function " + reference + " is null");
        if (!m_parameters.contains(reference))
            throw std::runtime_error("parameter for operating capacity calculation is not available");
    }
}

// Changes an existing parameter only: an unknown name returns false and adds nothing, so a
// misspelt name doesn't end up as a new entry in the map.
bool OperatingCapacity::SetParameter(const std::string& name, double value) {
    const auto it = m_parameters.find(name);
    if (it == m_parameters.end()) return false;
    it->second = value;
    return true;
}

} // namespace iex

namespace {

std::shared_ptr<Evaluable::EvaluableTrait> MakeFunction(const DBObjects::MathExpressionDefinition& definition,
                                                        const std::string& reference, const LoggerRef* logger) {
    if (!definition.isFormula)
        return std::make_shared<Evaluable::EvaluableObject<InterpolatingTabular>>(
            InterpolatingTabular(definition.lookup));
    MathExpression expression(static_cast<const DBObjects::MathExpressionFormula&>(definition));
    // Without a logger the trial is skipped, and a formula that can't be evaluated shows up only
    // as NaN from Evaluate.
    if (logger == nullptr) return std::make_shared<Evaluable::EvaluableObject<MathExpression>>(std::move(expression));
    // Parser errors do not depend on x: one trial finds them now, where a
    // result of the module would otherwise carry them unnoticed. The trial
    // compiles the formula the function then keeps.
    const auto trial = expression.TryEvaluate(definition.xminval);
    if (!trial) {
        // Logging is the only consequence: the function is still built below and gives NaN when
        // its evaluation fails, so a bad formula doesn't stop the construction.
        logger->Log("Operating capacity function " + reference + ": the formula \"" + definition.formula +
                    "\" can't be evaluated: " + trial.error());
    }
    return std::make_shared<Evaluable::EvaluableObject<MathExpression>>(std::move(expression));
}

// `logger` may be null: nothing is reported then.
iex::OperatingCapacity BuildOperatingCapacity(const std::string& moduleType, const std::string& process,
                                              const std::string& resin, const std::string& regeneration,
                                              const std::string& functionName, const LoggerRef* logger) {
    const ModelCatalogue& catalogue = GetModelCatalogue();
    // This is a copy, so a later SetParameter on the finished object doesn't write to the
    // catalogue.
    std::map<std::string, double> parameters = catalogue.GetOCRelevantParameter(moduleType);
    const auto chain = catalogue.GetMathExpressions(moduleType, process, resin, regeneration, functionName);
    iex::OperatingCapacity::FunctionList functions;
    functions.reserve(chain.size());
    // The order of the chain is kept. The reference serves the log message as well as the
    // constructor's check.
    for (const auto& [definition, reference] : chain)
        functions.emplace_back(MakeFunction(definition, reference, logger), reference);
    return iex::OperatingCapacity(std::move(parameters), std::move(functions));
}

} // namespace

iex::OperatingCapacity MakeOperatingCapacity(const std::string& moduleType, const std::string& process,
                                             const std::string& resin, const std::string& regeneration,
                                             const std::string& functionName, const LoggerRef& logger) {
    return BuildOperatingCapacity(moduleType, process, resin, regeneration, functionName, &logger);
}

// For callers that name no process: "nk" is passed in its place.
iex::OperatingCapacity MakeOperatingCapacity(const std::string& moduleType, const std::string& resin,
                                             const std::string& regeneration, const std::string& functionName,
                                             const LoggerRef& logger) {
    return BuildOperatingCapacity(moduleType, "nk", resin, regeneration, functionName, &logger);
}

iex::OperatingCapacity MakeOperatingCapacity(const std::string& moduleType, const std::string& process,
                                             const std::string& resin, const std::string& regeneration,
                                             const std::string& functionName) {
    return BuildOperatingCapacity(moduleType, process, resin, regeneration, functionName, nullptr);
}

iex::OperatingCapacity MakeOperatingCapacity(const std::string& moduleType, const std::string& resin,
                                             const std::string& regeneration, const std::string& functionName) {
    return BuildOperatingCapacity(moduleType, "nk", resin, regeneration, functionName, nullptr);
}
