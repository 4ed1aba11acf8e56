/*
 * Computes current and slopes of a diode pair from V2 - V1 alone, so the slope by V1 is the
 * negated slope by V2. evaluate gives the same values as the single getters with one exponential
 * in place of two for each.
 */
#include "amp/devices/ShockleyAsymmetricAntiparallelDiodesCurrentModel.h"

#include <cmath>

namespace Corvane
{
ShockleyAsymmetricAntiparallelDiodesCurrentModel::ShockleyAsymmetricAntiparallelDiodesCurrentModel(
    const ShockleyDiodeRecord& record) noexcept
    : params { record.Is, record.k, record.g, record.k * 0.5, record.g * 1.5 }
{
}

double ShockleyAsymmetricAntiparallelDiodesCurrentModel::current(double V1, double V2) const noexcept
{
    const double u = V2 - V1;
    return params[0] * (std::exp(params[1] * u) - std::exp(-params[3] * u)) + params[4] * u;
}

double ShockleyAsymmetricAntiparallelDiodesCurrentModel::dCurrentdV1(double V1, double V2) const noexcept
{
    return -dCurrentdV2(V1, V2);
}

double ShockleyAsymmetricAntiparallelDiodesCurrentModel::dCurrentdV2(double V1, double V2) const noexcept
{
    const double u = V2 - V1;
    return params[0] * params[1] * (std::exp(params[1] * u) + 0.5 * std::exp(-params[3] * u)) + params[4];
}

void ShockleyAsymmetricAntiparallelDiodesCurrentModel::evaluate(double V1, double V2, double& i, double& dV1,
                                                                 double& dV2) const noexcept
{
    const double u = V2 - V1;
    // The exponent is k / 2, so e * e is the forward term and 1 / e the reverse one: with k * u =
    // 2, e is about 2.718, forward 7.389 and reverse 0.368.
    const double e = std::exp(params[3] * u);
    const double forward = e * e;
    const double reverse = 1.0 / e;
    i = params[0] * (forward - reverse) + params[4] * u;
    dV2 = params[0] * params[1] * (forward + 0.5 * reverse) + params[4];
    dV1 = -dV2;
}
} // namespace Corvane
