#pragma once

#include "amp/devices/AntiparallelDiodesCurrentModel.h"

namespace Corvane
{
/** Clipping stage of the overdrive pedal: a non-inverting op-amp whose feedback holds a
    resistor, a capacitor and an antiparallel diode pair, with a series RC leg to ground.
    Capacitors by the trapezoidal rule; the output voltage found by Newton's method. */
class OpAmpDiodeClipper
{
public:
    /** The diode pair is shared and must outlive the clipper. */
    OpAmpDiodeClipper(const AntiparallelDiodesCurrentModel& diodes, double feedbackResistance, double groundResistance,
                      double groundCapacitance, double feedbackCapacitance, double sampleRate) noexcept;

    void setSampleRate(double fs) noexcept;
    void setFeedbackResistance(double R1) noexcept;
    void setGroundResistance(double R2) noexcept;
    void setGroundCapacitance(double C1) noexcept;
    void reset() noexcept;

    /** One input sample in volts; returns the op-amp output voltage. */
    double processSample(double x) noexcept;

    /** Newton iteration on the output voltage V for the new node-C voltage vC. */
    void solve(double vCNew, double x, double& V) const noexcept;

private:
    void updateCoefficients() noexcept;

    const AntiparallelDiodesCurrentModel& diodes;
    double R1, invR1;
    double R2, invR2;
    double C1, C2;
    double fs;
    double vC = 0.0, Vin1 = 0.0, Vout1 = 0.0, i2 = 0.0, i1 = 0.0, Vout2 = 0.0;
    double g1 = 0.0, g2 = 0.0, kC = 0.0;
};
} // namespace Corvane
