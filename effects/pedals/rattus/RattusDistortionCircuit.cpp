#include "effects/pedals/rattus/RattusDistortionCircuit.h"

#include "amp/devices/DiodeTerms.h"
#include "effects/pedals/common/NewtonSolve.h"
#include "effects/pedals/rattus/RattusDistortionDiodes.h"

#include <algorithm>

namespace Corvane
{
namespace
{
constexpr double openLoopGain = 1e6;
constexpr double upperRail = 1.4;
constexpr double lowerRail = -1.0;
constexpr double nodeLimit = 2.0;
constexpr NewtonSettings settings {1e-4, false, 39};
enum { n, A, B, o, c, f };
} // namespace

RattusDistortionCircuit::RattusDistortionCircuit(double fs) noexcept
    : railDiode(&RattusDistortionDiodes::rail()), diodePair(&RattusDistortionDiodes::clipperPair()), sampleRate(fs)
{
}

void RattusDistortionCircuit::reset() noexcept
{
    for (int k = 0; k < 6; ++k)
        previous[k] = beforePrevious[k] = 0.0;
    historyFeedback = historyGroundA = historyGroundB = historyFilter = 0.0;
}

double RattusDistortionCircuit::process(double x) noexcept
{
    const double vin = x * inputGain;
    const double G1 = feedbackConductance;
    const double GA = groundConductanceA;
    const double GB = groundConductanceB;
    const double Gout = outputConductance;
    const double G5 = clipConductance;
    const double G6 = filterConductance;
    const double gC1 = 2.0 * groundCapacitanceA * sampleRate;
    const double gC2 = 2.0 * groundCapacitanceB * sampleRate;
    const double gC3 = 2.0 * feedbackCapacitance * sampleRate;
    const double gC4 = 2.0 * filterCapacitance * sampleRate;
    const double u3 = previous[o] - previous[n];
    const double u1 = previous[A];
    const double u2 = previous[B];
    const double u4 = previous[f];
    const double* rail = railDiode->getParameters();
    const double* pair = diodePair->getParameters();

    double v[6];
    for (int k = 0; k < 6; ++k)
        v[k] = 2.0 * previous[k] - beforePrevious[k];

    // The linear legs' pivots are fixed for the sample: divide by them once.
    const double nn = -G1 - gC3 - GA - GB;
    const double no = G1 + gC3;
    const double invAA = 1.0 / (-GA - gC1);
    const double invBB = 1.0 / (-GB - gC2);
    const double on = -Gout * openLoopGain + G1 + gC3;
    const double invff = 1.0 / (-G6 - gC4);
    const double nCore = nn - GA * GA * invAA - GB * GB * invBB;
    const double cLinear = -G5 - G6 - G6 * G6 * invff;

    const bool solved = newtonSolve(v, settings, [&](double (&x)[6], double (&d)[6]) {
        x[c] = std::clamp(x[c], -nodeLimit, nodeLimit);
        x[f] = std::clamp(x[f], -nodeLimit, nodeLimit);
        double iU, dUq, iL, dLp, iP, dPc;
        DiodeTerms::quadratic(rail, x[o] - upperRail, iU, dUq);
        DiodeTerms::quadratic(rail, lowerRail - x[o], iL, dLp);
        dLp = -dLp;
        DiodeTerms::shockleyPair(pair, x[c], iP, dPc);
        const double iC3 = gC3 * ((x[o] - x[n]) - u3) - historyFeedback;
        const double iC1 = gC1 * (x[A] - u1) - historyGroundA;
        const double iC2 = gC2 * (x[B] - u2) - historyGroundB;
        const double iC4 = gC4 * (x[f] - u4) - historyFilter;
        const double Fn = G1 * (x[o] - x[n]) + iC3 - GA * (x[n] - x[A]) - GB * (x[n] - x[B]);
        const double FA = GA * (x[n] - x[A]) - iC1;
        const double FB = GB * (x[n] - x[B]) - iC2;
        const double Fo = Gout * (openLoopGain * (vin - x[n]) - x[o]) - G1 * (x[o] - x[n]) - iC3 - iU + iL -
                          G5 * (x[o] - x[c]);
        const double Fc = G5 * (x[o] - x[c]) - iP - G6 * (x[c] - x[f]);
        const double Ff = G6 * (x[c] - x[f]) - iC4;

        const double oo = -Gout - G1 - gC3 - dUq + dLp - G5;
        // f follows c, c follows o, A and B follow n.
        const double cc = cLinear - dPc;
        if (!(cc != 0.0) || !std::isfinite(cc))
            return false;
        const double invcc = 1.0 / cc;
        const double Fce = Fc - G6 * Ff * invff;
        if (!solve2x2(nCore, no, on, oo - G5 * G5 * invcc, Fn - GA * FA * invAA - GB * FB * invBB,
                      Fo - G5 * Fce * invcc, d[n], d[o]))
            return false;
        d[A] = (FA - GA * d[n]) * invAA;
        d[B] = (FB - GB * d[n]) * invBB;
        d[c] = (Fce - G5 * d[o]) * invcc;
        d[f] = (Ff - G6 * d[c]) * invff;
        return true;
    });

    if (!solved)
    {
        reset();
        return 0.0;
    }
    historyFeedback = gC3 * ((v[o] - v[n]) - u3) - historyFeedback;
    historyGroundA = gC1 * (v[A] - u1) - historyGroundA;
    historyGroundB = gC2 * (v[B] - u2) - historyGroundB;
    historyFilter = gC4 * (v[f] - u4) - historyFilter;
    for (int k = 0; k < 6; ++k)
    {
        beforePrevious[k] = previous[k];
        previous[k] = v[k];
    }
    return v[f];
}
} // namespace Corvane
