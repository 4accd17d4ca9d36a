/*
 * Puts a formula and a lookup table behind one call, Evaluate(x), which picks the ValueAt overload
 * for the wrapped type.
 */
#include <aquaproject/formula/evaluable.h>

#include <limits>
#include <utility>

namespace Evaluable {

namespace {

double ValueAt(MathExpression& expression, double x) {
    // A failed evaluation becomes NaN, so the error text is lost here.
    const auto value = expression.TryEvaluate(x);
    return value ? *value : std::numeric_limits<double>::quiet_NaN();
}

double ValueAt(const InterpolatingTabular& table, double x) { return table.IsEmpty() ? 0.0 : table.Evaluate(x, 0.0); }

} // namespace

EvaluableTrait::~EvaluableTrait() = default;

template <class T>
EvaluableObject<T>::EvaluableObject(T value) : m_value(std::move(value)) {}

template <class T>
EvaluableObject<T>::~EvaluableObject() = default;

template <class T>
double EvaluableObject<T>::Evaluate(double x) {
    return ValueAt(m_value, x);
}

// The template members are defined in this file, so other files can link only against these
// instantiations.
template class EvaluableObject<MathExpression>;
template class EvaluableObject<InterpolatingTabular>;

} // namespace Evaluable
