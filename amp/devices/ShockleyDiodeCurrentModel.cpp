/*
 * Gives the current of one junction and its slopes as functions of V2 - V1, which makes the V1
 * slope the negated V2 slope. evaluate leaves current and V2 slope to the shared DiodeTerms
 * helper.
 */
#include "amp/devices/ShockleyDiodeCurrentModel.h"

#include "amp/devices/DiodeTerms.h"

namespace Corvane
{
ShockleyDiodeCurrentModel::ShockleyDiodeCurrentModel(const ShockleyDiodeRecord& record) noexcept
    : params { record.Is, record.k, record.g }
{
}

double ShockleyDiodeCurrentModel::current(double V1, double V2) const noexcept
{
    const double u = V2 - V1;
    // Subtracting 1 makes the current exactly zero at u = 0.
    return params[0] * (std::exp(params[1] * u) - 1.0) + params[2] * u;
}

double ShockleyDiodeCurrentModel::dCurrentdV1(double V1, double V2) const noexcept
{
    return -dCurrentdV2(V1, V2);
}

double ShockleyDiodeCurrentModel::dCurrentdV2(double V1, double V2) const noexcept
{
    const double u = V2 - V1;
    return params[0] * params[1] * std::exp(params[1] * u) + params[2];
}

void ShockleyDiodeCurrentModel::evaluate(double V1, double V2, double& i, double& dV1, double& dV2) const noexcept
{
    DiodeTerms::shockley(params, V2 - V1, i, dV2);
    dV1 = -dV2;
}
} // namespace Corvane
