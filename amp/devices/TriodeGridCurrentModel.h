#pragma once

namespace Corvane
{
/** Grid current of a triode (grid to cathode) and its partial derivatives. */
class TriodeGridCurrentModel
{
public:
    virtual ~TriodeGridCurrentModel() = default;

    virtual const double* getParameters() const noexcept = 0;
    virtual double current(double Vg, double Vk) const noexcept = 0;
    virtual double dCurrentdVp(double Vg, double Vk) const noexcept = 0;
    virtual double dCurrentdVg(double Vg, double Vk) const noexcept = 0;
    virtual double dCurrentdVk(double Vg, double Vk) const noexcept = 0;
    virtual void evaluate(double Vg, double Vk, double Vp, double& Ig, double& dVg, double& dVk,
                          double& dVp) const noexcept = 0;

    /** Grid voltage driven from a source through a series resistance R: on entry V holds
        the source voltage, on return the grid voltage; returns the grid current times G. */
    virtual double solveGridVoltage(double& V, double Vk, double R, double G) const noexcept = 0;
};
} // namespace Corvane
