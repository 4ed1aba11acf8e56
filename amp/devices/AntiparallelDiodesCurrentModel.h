#pragma once

namespace Corvane
{
/** A clipping pair that can be evaluated in its symmetric or its asymmetric form. */
class AntiparallelDiodesCurrentModel
{
public:
    virtual ~AntiparallelDiodesCurrentModel() = default;

    virtual const double* getParameters() const noexcept = 0;
    virtual void evaluateSymmetric(double V1, double V2, double& i, double& dV1, double& dV2) const noexcept = 0;
    virtual void evaluateAsymmetric(double V1, double V2, double& i, double& dV1, double& dV2) const noexcept = 0;
};
} // namespace Corvane
