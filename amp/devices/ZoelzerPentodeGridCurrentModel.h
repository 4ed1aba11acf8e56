#pragma once

#include "amp/devices/PentodeGridCurrentModel.h"
#include "amp/devices/PentodeRecords.h"

namespace Corvane
{
/** Control-grid current as a smooth soft-plus power, conducting once the grid goes positive. */
class ZoelzerPentodeGridCurrentModel : public PentodeGridCurrentModel
{
public:
    explicit ZoelzerPentodeGridCurrentModel(const ZoelzerPentodeGridRecord& record) noexcept;

    double current(double Vg1, double Vk, double Vg2, double Vp) const noexcept override;
    double dCurrentdVp(double Vg1, double Vk, double Vg2, double Vp) const noexcept override;
    double dCurrentdVg2(double Vg1, double Vk, double Vg2, double Vp) const noexcept override;
    double dCurrentdVg1(double Vg1, double Vk, double Vg2, double Vp) const noexcept override;
    double dCurrentdVk(double Vg1, double Vk, double Vg2, double Vp) const noexcept override;
    void evaluate(double Vg1, double Vk, double Vg2, double Vp, double& I, double& dVg1, double& dVk, double& dVg2,
                  double& dVp) const noexcept override;

private:
    /** Current, then the slopes by Vg1, Vk, Vg2 and Vp. */
    struct Values
    {
        double I, dVg1, dVk, dVg2, dVp;
    };
    Values compute(double Vg1, double Vk, double Vg2, double Vp) const noexcept;

    ZoelzerPentodeGridRecord p;
};
} // namespace Corvane
