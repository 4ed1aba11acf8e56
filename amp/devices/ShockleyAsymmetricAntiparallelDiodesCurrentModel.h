#pragma once

#include "amp/devices/DiodeCurrentModel.h"
#include "amp/devices/DiodeRecords.h"

namespace Corvane
{
/** Antiparallel pair whose reverse branch conducts half as steeply: the even-harmonic
    variant of the clipping pair. */
class ShockleyAsymmetricAntiparallelDiodesCurrentModel : public DiodeCurrentModel
{
public:
    explicit ShockleyAsymmetricAntiparallelDiodesCurrentModel(const ShockleyDiodeRecord& record) noexcept;

    /** Is, k, g, then the derived kr = k / 2 and gs = 1.5 g. */
    const double* getParameters() const noexcept override { return params; }
    double current(double V1, double V2) const noexcept override;
    double dCurrentdV1(double V1, double V2) const noexcept override;
    double dCurrentdV2(double V1, double V2) const noexcept override;
    void evaluate(double V1, double V2, double& i, double& dV1, double& dV2) const noexcept override;

private:
    double params[5];
};
} // namespace Corvane
