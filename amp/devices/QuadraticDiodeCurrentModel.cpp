/*
 * Adapts the inline quadratic law of DiodeTerms to the virtual diode interface, with evaluate
 * doing the work for the other methods.
 */
#include "amp/devices/QuadraticDiodeCurrentModel.h"

#include "amp/devices/DiodeTerms.h"

namespace Corvane
{
// The order a, b, c, Vt is the one DiodeTerms::quadratic indexes.
QuadraticDiodeCurrentModel::QuadraticDiodeCurrentModel(const QuadraticDiodeRecord& record) noexcept
    : params { record.a, record.b, record.c, record.Vt }
{
}

double QuadraticDiodeCurrentModel::current(double V1, double V2) const noexcept
{
    double i, dV1, dV2;
    evaluate(V1, V2, i, dV1, dV2);
    return i;
}

double QuadraticDiodeCurrentModel::dCurrentdV1(double V1, double V2) const noexcept
{
    return -dCurrentdV2(V1, V2);
}

double QuadraticDiodeCurrentModel::dCurrentdV2(double V1, double V2) const noexcept
{
    double i, dV1, dV2;
    evaluate(V1, V2, i, dV1, dV2);
    return dV2;
}

void QuadraticDiodeCurrentModel::evaluate(double V1, double V2, double& i, double& dV1, double& dV2) const noexcept
{
    DiodeTerms::quadratic(params, V2 - V1, i, dV2);
    // The law sees only V2 - V1, so the two slopes are exact opposites.
    dV1 = -dV2;
}
} // namespace Corvane
