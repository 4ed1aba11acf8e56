#pragma once

#include "amp/devices/PentodePlateCurrentModel.h"
#include "amp/devices/PentodeRecords.h"

namespace Corvane
{
/** Koren's pentode plate law: a soft-plus of the effective grid drive raised to a power, times an arctangent knee in the plate voltage. */
class KorenPentodePlateCurrentModel : public PentodePlateCurrentModel
{
public:
    explicit KorenPentodePlateCurrentModel(const KorenPentodePlateRecord& record) noexcept;

    double getAmplificationFactor() const noexcept override { return p.mu; }
    double current(double Vg1, double Vk, double Vg2, double Vp) const noexcept override;
    double dCurrentdVp(double Vg1, double Vk, double Vg2, double Vp) const noexcept override;
    double dCurrentdVg2(double Vg1, double Vk, double Vg2, double Vp) const noexcept override;
    double dCurrentdVg1(double Vg1, double Vk, double Vg2, double Vp) const noexcept override;
    double dCurrentdVk(double Vg1, double Vk, double Vg2, double Vp) const noexcept override;
    void evaluate(double Vg1, double Vk, double Vp, double Vg2, double& I, double& dVg1, double& dVk, double& dVp,
                  double& dVg2) const noexcept override;

private:
    /** Current, then the slopes by Vg1, Vk, Vg2 and Vp. */
    struct Values
    {
        double I, dVg1, dVk, dVg2, dVp;
    };
    Values compute(double Vg1, double Vk, double Vg2, double Vp) const noexcept;

    KorenPentodePlateRecord p;
};
} // namespace Corvane
