#pragma once

namespace Corvane
{
/** A two-terminal device of a clipping circuit: current from terminal 2 to terminal 1
    and its partial derivatives, for u = V2 - V1. Stateless and shareable. */
class DiodeCurrentModel
{
public:
    virtual ~DiodeCurrentModel() = default;

    /** The model's parameter values in the order of its record. */
    virtual const double* getParameters() const noexcept = 0;
    virtual double current(double V1, double V2) const noexcept = 0;
    virtual double dCurrentdV1(double V1, double V2) const noexcept = 0;
    virtual double dCurrentdV2(double V1, double V2) const noexcept = 0;
    virtual void evaluate(double V1, double V2, double& i, double& dV1, double& dV2) const noexcept = 0;
};
} // namespace Corvane
