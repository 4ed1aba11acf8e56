/*
 * Interface for screen-current laws, giving the current and slopes singly or together.
 */
#pragma once

namespace Corvane
{
/** Screen-grid current of a pentode and its partial derivatives. */
class PentodeScreenCurrentModel
{
public:
    virtual ~PentodeScreenCurrentModel() = default;
    virtual double current(double Vg1, double Vk, double Vg2, double Vp) const noexcept = 0;
    virtual double dCurrentdVp(double Vg1, double Vk, double Vg2, double Vp) const noexcept = 0;
    virtual double dCurrentdVg2(double Vg1, double Vk, double Vg2, double Vp) const noexcept = 0;
    virtual double dCurrentdVk(double Vg1, double Vk, double Vg2, double Vp) const noexcept = 0;
    virtual double dCurrentdVg1(double Vg1, double Vk, double Vg2, double Vp) const noexcept = 0;
    // Vg2 comes before Vp here, in the inputs and in the slopes; evaluate of
    // PentodePlateCurrentModel has them the other way round, so argument lists cannot be copied
    // between the two.
    virtual void evaluate(double Vg1, double Vk, double Vg2, double Vp, double& I, double& dVg1, double& dVk, double& dVg2,
                          double& dVp) const noexcept = 0;
};
} // namespace Corvane
