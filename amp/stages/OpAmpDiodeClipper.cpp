#include "amp/stages/OpAmpDiodeClipper.h"

#include <cmath>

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
      fs(sampleRate)
{
    updateCoefficients();
}

void OpAmpDiodeClipper::updateCoefficients() noexcept
{
    g1 = 2.0 * fs * C1;
    g2 = 2.0 * fs * C2;
    kC = 1.0 / (g1 + invR2);
}

void OpAmpDiodeClipper::setSampleRate(double sampleRate) noexcept
{
    fs = sampleRate;
    updateCoefficients();
}

void OpAmpDiodeClipper::setFeedbackResistance(double R) noexcept
{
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
    vC = Vin1 = Vout1 = i2 = i1 = Vout2 = 0.0;
}

double OpAmpDiodeClipper::processSample(double x) noexcept
{
    const double vCNew = (x * invR2 + g1 * vC + i1) * kC;
    double V = 2.0 * Vout1 - Vout2;
    solve(vCNew, x, V);
    if (!std::isfinite(V))
    {
        reset();
        return 0.0;
    }
    i2 = g2 * ((V - x) - (Vout1 - Vin1)) - i2;
    i1 = g1 * (vCNew - vC) - i1;
    Vout2 = Vout1;
    vC = vCNew;
    Vin1 = x;
    Vout1 = V;
    return V;
}

void OpAmpDiodeClipper::solve(double vCNew, double x, double& V) const noexcept
{
    for (int evaluation = 0; evaluation < 100; ++evaluation)
    {
        double Id, dV1, dV2;
        diodes.evaluateSymmetric(x, V, Id, dV1, dV2);
        const double F = (vCNew - x) * invR2 + (V - x) * invR1 + g2 * ((V - x) - (Vout1 - Vin1)) - i2 + Id;
        const double slope = g2 + dV2 + invR1;
        const double step = F / slope;
        V -= step;
        if (!(std::abs(step) > 1e-6))
            break;
    }
}
} // namespace Corvane
