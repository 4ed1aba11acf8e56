/*
 * Models two equal diodes in opposite directions as a hyperbolic sine of V2 - V1, so swapping the
 * two voltages only flips the sign of the current.
 */
#include "amp/devices/ShockleySymmetricAntiparallelDiodesCurrentModel.h"

#include "amp/devices/DiodeTerms.h"

namespace Corvane
{
ShockleySymmetricAntiparallelDiodesCurrentModel::ShockleySymmetricAntiparallelDiodesCurrentModel(
    const ShockleyDiodeRecord& record) noexcept
    : params { record.Is, record.k, record.g }
{
}

double ShockleySymmetricAntiparallelDiodesCurrentModel::current(double V1, double V2) const noexcept
{
    const double u = V2 - V1;
    // The forward diode less the reverse one leaves Is * (exp(k * u) - exp(-k * u)), which is 2 *
    // Is * sinh(k * u); the two leakages add up to 2 * g * u.
    return 2.0 * (params[0] * std::sinh(params[1] * u) + params[2] * u);
}

double ShockleySymmetricAntiparallelDiodesCurrentModel::dCurrentdV1(double V1, double V2) const noexcept
{
    return -dCurrentdV2(V1, V2);
}

double ShockleySymmetricAntiparallelDiodesCurrentModel::dCurrentdV2(double V1, double V2) const noexcept
{
    const double u = V2 - V1;
    return 2.0 * (params[0] * params[1] * std::cosh(params[1] * u) + params[2]);
}

void ShockleySymmetricAntiparallelDiodesCurrentModel::evaluate(double V1, double V2, double& i, double& dV1,
                                                                double& dV2) const noexcept
{
    DiodeTerms::shockleyPair(params, V2 - V1, i, dV2);
    dV1 = -dV2;
}
} // namespace Corvane
