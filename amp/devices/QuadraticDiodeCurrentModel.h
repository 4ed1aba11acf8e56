#pragma once

#include "amp/devices/DiodeCurrentModel.h"
#include "amp/devices/DiodeRecords.h"

namespace Corvane
{
/** Cheap diode of the pedal clippers: constant below its threshold, a parabola above. */
class QuadraticDiodeCurrentModel : public DiodeCurrentModel
{
public:
    explicit QuadraticDiodeCurrentModel(const QuadraticDiodeRecord& record) noexcept;

    const double* getParameters() const noexcept override { return params; }
    double current(double V1, double V2) const noexcept override;
    double dCurrentdV1(double V1, double V2) const noexcept override;
    double dCurrentdV2(double V1, double V2) const noexcept override;
    void evaluate(double V1, double V2, double& i, double& dV1, double& dV2) const noexcept override;

private:
    double params[4];
};
} // namespace Corvane
