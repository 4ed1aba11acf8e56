#pragma once

namespace Corvane
{
/** Plate current of a triode (plate to cathode) and its partial derivatives. */
class TriodePlateCurrentModel
{
public:
    virtual ~TriodePlateCurrentModel() = default;

    /** The parameter record; its first value is the amplification factor. */
    virtual const double* getParameters() const noexcept = 0;
    virtual double current(double Vg, double Vk, double Vp) const noexcept = 0;
    virtual double dCurrentdVp(double Vg, double Vk, double Vp) const noexcept = 0;
    virtual double dCurrentdVg(double Vg, double Vk, double Vp) const noexcept = 0;
    virtual double dCurrentdVk(double Vg, double Vk, double Vp) const noexcept = 0;
    virtual void evaluate(double Vg, double Vk, double Vp, double& Ip, double& dVg, double& dVk,
                          double& dVp) const noexcept = 0;
};
} // namespace Corvane
