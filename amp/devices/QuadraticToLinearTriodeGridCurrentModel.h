#pragma once

#include "amp/devices/TriodeGridCurrentModel.h"
#include "amp/devices/TriodeRecords.h"

namespace Corvane
{
/** Grid current that rises as a parabola from 0 V up to a knee and linearly beyond it,
    so that a hard-driven grid clamps smoothly. */
class QuadraticToLinearTriodeGridCurrentModel : public TriodeGridCurrentModel
{
public:
    explicit QuadraticToLinearTriodeGridCurrentModel(const TriodeGridRecord& record) noexcept;

    /** a, b, c, Vt, then the derived slope s and knee current It. */
    const double* getParameters() const noexcept override { return params; }
    double current(double Vg, double Vk) const noexcept override;
    double dCurrentdVp(double Vg, double Vk) const noexcept override;
    double dCurrentdVg(double Vg, double Vk) const noexcept override;
    double dCurrentdVk(double Vg, double Vk) const noexcept override;
    void evaluate(double Vg, double Vk, double Vp, double& Ig, double& dVg, double& dVk,
                  double& dVp) const noexcept override;
    double solveGridVoltage(double& V, double Vk, double R, double G) const noexcept override;

private:
    double params[6];
};
} // namespace Corvane
