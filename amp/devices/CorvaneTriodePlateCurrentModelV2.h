#pragma once

#include "amp/devices/TriodePlateCurrentModel.h"
#include "amp/devices/TriodeRecords.h"

namespace Corvane
{
/** The product's triode plate law: a 3/2-power law in an effective voltage, shaped by
    the grid voltage and rolled off at low plate voltage. */
class CorvaneTriodePlateCurrentModelV2 : public TriodePlateCurrentModel
{
public:
    explicit CorvaneTriodePlateCurrentModelV2(const TriodePlateRecord& record) noexcept;

    const double* getParameters() const noexcept override { return params; }
    double current(double Vg, double Vk, double Vp) const noexcept override;
    double dCurrentdVp(double Vg, double Vk, double Vp) const noexcept override;
    double dCurrentdVg(double Vg, double Vk, double Vp) const noexcept override;
    double dCurrentdVk(double Vg, double Vk, double Vp) const noexcept override;
    void evaluate(double Vg, double Vk, double Vp, double& Ip, double& dVg, double& dVk,
                  double& dVp) const noexcept override;

private:
    double params[5];
};
} // namespace Corvane
