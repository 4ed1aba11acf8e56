#include "effects/pedals/zuza/ZuzaOverdriveGainStage.h"

#include "effects/pedals/common/NewtonSolve.h"
#include "effects/pedals/zuza/ZuzaOverdriveDiodes.h"

namespace Corvane
{
namespace
{
constexpr double openLoopGain = 1e6;
constexpr double clampReference = 2.0;
constexpr NewtonSettings settings {1e-4, true, 199};
enum { n, o, A, B };
} // namespace

ZuzaOverdriveGainStage::ZuzaOverdriveGainStage(double fs) noexcept
    : clampDiode(&ZuzaOverdriveDiodes::clamp()), sampleRate(fs)
{
}

void ZuzaOverdriveGainStage::reset() noexcept
{
    for (int k = 0; k < 4; ++k)
        previous[k] = beforePrevious[k] = 0.0;
    historyFeedback = historySeries = historyGround = 0.0;
}

double ZuzaOverdriveGainStage::process(double vin) noexcept
{
    const double G1 = feedbackConductance;
    const double G2 = groundConductanceB;
    const double G3 = groundConductanceA;
    const double Gout = outputConductance;
    const double gC3 = 2.0 * feedbackCapacitance * sampleRate;
    const double gC2 = 2.0 * seriesCapacitance * sampleRate;
    const double gC1 = 2.0 * groundCapacitance * sampleRate;
    const double u3 = previous[o] - previous[n];
    const double u2 = previous[A] - previous[B];
    const double u1 = previous[B];
    const ShockleyDiodeCurrentModel& clamp = *clampDiode;

    double x[4];
    for (int k = 0; k < 4; ++k)
        x[k] = 2.0 * previous[k] - beforePrevious[k];

    const bool solved = newtonSolve(x, settings, [&](const double (&v)[4], SmallLinearSystem<4>& s) {
        double iU, dUp, dUq, iL, dLp, dLq;
        clamp.evaluate(clampReference, v[o], iU, dUp, dUq);
        clamp.evaluate(v[o], -clampReference, iL, dLp, dLq);
        const double iC3 = gC3 * ((v[o] - v[n]) - u3) - historyFeedback;
        const double iC2 = gC2 * ((v[A] - v[B]) - u2) - historySeries;
        const double iC1 = gC1 * (v[B] - u1) - historyGround;

        s.b[n] = G1 * (v[o] - v[n]) + iC3 - G2 * (v[n] - v[B]) - G3 * (v[n] - v[A]);
        s.a[n][n] = -G1 - gC3 - G2 - G3;
        s.a[n][o] = G1 + gC3;
        s.a[n][A] = G3;
        s.a[n][B] = G2;

        s.b[o] = Gout * (openLoopGain * (vin - v[n]) - v[o]) - G1 * (v[o] - v[n]) - iC3 - iU + iL;
        s.a[o][n] = -Gout * openLoopGain + G1 + gC3;
        s.a[o][o] = -Gout - G1 - gC3 - dUq + dLp;
        s.a[o][A] = 0.0;
        s.a[o][B] = 0.0;

        s.b[A] = G3 * (v[n] - v[A]) - iC2;
        s.a[A][n] = G3;
        s.a[A][o] = 0.0;
        s.a[A][A] = -G3 - gC2;
        s.a[A][B] = gC2;

        s.b[B] = G2 * (v[n] - v[B]) + iC2 - iC1;
        s.a[B][n] = G2;
        s.a[B][o] = 0.0;
        s.a[B][A] = gC2;
        s.a[B][B] = -G2 - gC2 - gC1;
    });

    if (!solved)
    {
        reset();
        return 0.0;
    }
    historyFeedback = gC3 * ((x[o] - x[n]) - u3) - historyFeedback;
    historySeries = gC2 * ((x[A] - x[B]) - u2) - historySeries;
    historyGround = gC1 * (x[B] - u1) - historyGround;
    for (int k = 0; k < 4; ++k)
    {
        beforePrevious[k] = previous[k];
        previous[k] = x[k];
    }
    return x[o];
}
} // namespace Corvane
