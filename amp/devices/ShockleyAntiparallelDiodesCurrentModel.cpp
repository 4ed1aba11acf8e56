/*
 * Hands each evaluation to one of two member models, the symmetric or the asymmetric pair. Both
 * are built from the same record in the constructor, so the choice of form lies in the method
 * called and needs no stored switch.
 */
#include "amp/devices/ShockleyAntiparallelDiodesCurrentModel.h"

namespace Corvane
{
ShockleyAntiparallelDiodesCurrentModel::ShockleyAntiparallelDiodesCurrentModel(const ShockleyDiodeRecord& record) noexcept
    : params { record.Is, record.k, record.g }, symmetric(record), asymmetric(record)
{
}

void ShockleyAntiparallelDiodesCurrentModel::evaluateSymmetric(double V1, double V2, double& i, double& dV1,
                                                               double& dV2) const noexcept
{
    symmetric.evaluate(V1, V2, i, dV1, dV2);
}

void ShockleyAntiparallelDiodesCurrentModel::evaluateAsymmetric(double V1, double V2, double& i, double& dV1,
                                                                double& dV2) const noexcept
{
    asymmetric.evaluate(V1, V2, i, dV1, dV2);
}
} // namespace Corvane
