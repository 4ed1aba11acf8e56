/*
 * Declares a diode model whose single getters each compute one value, while evaluate delivers the
 * current and both slopes in one call.
 */
#pragma once

#include "amp/devices/DiodeCurrentModel.h"
#include "amp/devices/DiodeRecords.h"

namespace Corvane
{
/** Single junction diode after Shockley, with a parallel leakage conductance. */
class ShockleyDiodeCurrentModel : public DiodeCurrentModel
{
public:
    explicit ShockleyDiodeCurrentModel(const ShockleyDiodeRecord& record) noexcept;

    const double* getParameters() const noexcept override { return params; }
    double current(double V1, double V2) const noexcept override;
    double dCurrentdV1(double V1, double V2) const noexcept override;
    double dCurrentdV2(double V1, double V2) const noexcept override;
    void evaluate(double V1, double V2, double& i, double& dV1, double& dV2) const noexcept override;

private:
    // Is, k and g in this order, which the indices in the formulas depend on.
    double params[3];
};
} // namespace Corvane
