/*
 * Keeps the coefficients and capacitor state of a diode clipper consistent while its parameters
 * change. Each setter stores its value, with the reciprocal for a resistance, and then calls
 * updateCoefficients, which rebuilds everything derived from it.
 */
#include "amp/stages/OpAmpDiodeClipper.h"

#include "amp/devices/ShockleyAntiparallelDiodesCurrentModel.h"

#include <typeinfo>

namespace Corvane
{
OpAmpDiodeClipper::OpAmpDiodeClipper(const AntiparallelDiodesCurrentModel& d, double feedbackResistance,
                                     double groundResistance, double groundCapacitance, double feedbackCapacitance,
                                     double sampleRate) noexcept
    : diodes(d),
      R1(feedbackResistance),
      invR1(1.0 / feedbackResistance),
      R2(groundResistance),
      invR2(1.0 / groundResistance),
      C1(groundCapacitance),
      C2(feedbackCapacitance),
      fs(sampleRate),
      // Only the exact type: a subclass may evaluate the pair differently.
      inlineShockleyPair(typeid(d) == typeid(ShockleyAntiparallelDiodesCurrentModel))
{
    // Must precede updateCoefficients, which adds diodeG into conductanceWithPair.
    if (inlineShockleyPair)
    {
        const double* p = d.getParameters();
        diodeIs = p[0];
        diodeK = p[1];
        diodeG = p[2];
        twoK = 2.0 * diodeK;
        kSteps = diodeK * junctionExpSteps;
        twoKSteps = 2.0 * kSteps;
    }
    updateCoefficients();
}

void OpAmpDiodeClipper::updateCoefficients() noexcept
{
    // The capacitors keep their voltages and currents across the change.
    const double groundCurrent = groundHistory - g1 * vC;
    // A history is g * voltage + current, so the currents must be extracted with the old g1 and g2
    // before these are overwritten. With g1 0.001, vC 0.5 and history 0.0006 the current is
    // 0.0001; doubling fs gives g1 0.002 and history 0.0011.
    const double feedbackCurrent = feedbackHistory - g2 * (Vout1 - Vin1);
    g1 = 2.0 * fs * C1;
    g2 = 2.0 * fs * C2;
    twoG1 = 2.0 * g1;
    twoG2 = 2.0 * g2;
    groundHistory = g1 * vC + groundCurrent;
    feedbackHistory = g2 * (Vout1 - Vin1) + feedbackCurrent;
    kC = 1.0 / (g1 + invR2);
    linearConductance = invR1 + g2;
    conductanceWithPair = linearConductance + 2.0 * diodeG;
}

void OpAmpDiodeClipper::setSampleRate(double sampleRate) noexcept
{
    fs = sampleRate;
    updateCoefficients();
}

void OpAmpDiodeClipper::setFeedbackResistance(double R) noexcept
{
    // R must not be zero, since its reciprocal enters linearConductance.
    R1 = R;
    invR1 = 1.0 / R;
    updateCoefficients();
}

void OpAmpDiodeClipper::setGroundResistance(double R) noexcept
{
    R2 = R;
    invR2 = 1.0 / R;
    updateCoefficients();
}

void OpAmpDiodeClipper::setGroundCapacitance(double C) noexcept
{
    C1 = C;
    updateCoefficients();
}

void OpAmpDiodeClipper::reset() noexcept
{
    // Voltages and histories are cleared together to agree with each other; the coefficients stay
    // valid.
    vC = Vin1 = Vout1 = Vout2 = groundHistory = feedbackHistory = 0.0;
}
} // namespace Corvane
