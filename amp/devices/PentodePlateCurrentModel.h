/*
 * Interface through which a circuit can use a pentode plate law without knowing its formula,
 * either value by value or all at once through evaluate.
 */
#pragma once

namespace Corvane
{
/** Plate current of a pentode and its partial derivatives. */
class PentodePlateCurrentModel
{
public:
    virtual ~PentodePlateCurrentModel() = default;
    /** The amplification factor mu. */
    virtual double getAmplificationFactor() const noexcept = 0;
    virtual double current(double Vg1, double Vk, double Vg2, double Vp) const noexcept = 0;
    virtual double dCurrentdVp(double Vg1, double Vk, double Vg2, double Vp) const noexcept = 0;
    virtual double dCurrentdVg2(double Vg1, double Vk, double Vg2, double Vp) const noexcept = 0;
    virtual double dCurrentdVg1(double Vg1, double Vk, double Vg2, double Vp) const noexcept = 0;
    virtual double dCurrentdVk(double Vg1, double Vk, double Vg2, double Vp) const noexcept = 0;
    // Takes Vp before Vg2 and returns the slopes in that order too, unlike the methods above,
    // where Vg2 comes first.
    virtual void evaluate(double Vg1, double Vk, double Vp, double Vg2, double& I, double& dVg1, double& dVk, double& dVp,
                          double& dVg2) const noexcept = 0;
};
} // namespace Corvane
