/*
 * Puts both forms of the clipping pair behind one object, so that a caller picks the form by
 * method name. The object holds the two concrete models by value, and its evaluation methods leave
 * it unchanged.
 */
#pragma once

#include "amp/devices/AntiparallelDiodesCurrentModel.h"
#include "amp/devices/ShockleyAsymmetricAntiparallelDiodesCurrentModel.h"
#include "amp/devices/ShockleySymmetricAntiparallelDiodesCurrentModel.h"

namespace Corvane
{
/** Shockley clipping pair offering both forms, built from one diode record. */
class ShockleyAntiparallelDiodesCurrentModel : public AntiparallelDiodesCurrentModel
{
public:
    explicit ShockleyAntiparallelDiodesCurrentModel(const ShockleyDiodeRecord& record) noexcept;

    const double* getParameters() const noexcept override { return params; }
    void evaluateSymmetric(double V1, double V2, double& i, double& dV1, double& dV2) const noexcept override;
    void evaluateAsymmetric(double V1, double V2, double& i, double& dV1, double& dV2) const noexcept override;

private:
    // Only the raw record, in the order Is, k, g; the two models below keep parameters of their
    // own.
    double params[3];
    ShockleySymmetricAntiparallelDiodesCurrentModel symmetric;
    ShockleyAsymmetricAntiparallelDiodesCurrentModel asymmetric;
};
} // namespace Corvane
