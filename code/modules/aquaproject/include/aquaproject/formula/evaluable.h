#pragma once
// A function of one variable behind one interface: a catalogue formula or a
// lookup table.
#include <aquaproject/aquaproject_export.h>
#include <aquaproject/formula/interpolating_tabular.h>

#include <aquacommon/math_expression.h>

namespace Evaluable {

class AQUAPROJECT_EXPORT EvaluableTrait {
public:
    virtual ~EvaluableTrait();
    /// The function's value at x. Not const: a formula writes its variable.
    virtual double Evaluate(double x) = 0;
};

/// Holds one T by value. Two kinds exist:
/// - MathExpression: the formula at x (x limited as the formula's record
///   says); a formula the parser rejects gives NaN, never a number that
///   could pass for a result.
/// - InterpolatingTabular: the table at (x, 0); 0 for a table without values.
template <class T>
class EvaluableObject final : public EvaluableTrait {
public:
    explicit EvaluableObject(T value);
    ~EvaluableObject() override;
    double Evaluate(double x) override;

private:
    T m_value;
};

extern template class AQUAPROJECT_EXPORT EvaluableObject<MathExpression>;
extern template class AQUAPROJECT_EXPORT EvaluableObject<InterpolatingTabular>;

} // namespace Evaluable
