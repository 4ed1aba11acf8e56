#pragma once

#include "amp/devices/DiodeTerms.h"
#include "effects/pedals/scream/RU7JunctionStart.h"

#include <cmath>

namespace Corvane
{
/** The "Scream" input buffer: an emitter follower biased at 4.5 V, with coupling
    capacitors at its input and output. Its output rests at 4.5 V. */
struct RU7InputBuffer : RU7JunctionSolve<RU7InputBuffer>
{
    // The junction voltage at rest: the static start value's at a 4.5 V base.
    static constexpr double restBaseEmitter = 4.5 - (((-0.001072 * 4.5 + 0.01882) * 4.5 + 0.8821) * 4.5 - 0.3925);

    static constexpr int maxSteps = 100;

    /** What stays fixed while one sample's emitter is iterated. */
    struct Sample
    {
        double b;
        // The output node is linear in the emitter: o = oFixed + outputSlope e.
        double oFixed;
        double fixedCurrent;
    };

    explicit RU7InputBuffer(double fs) noexcept;

    void reset() noexcept;
    /** Keeps the capacitors' voltages and currents across the change. */
    void setSampleRate(double fs) noexcept;

    // One sample in pieces, so that the pedal can interleave this solve with its
    // other stages': beginSample, from startEmitter a first step from
    // startExponent, then newtonStep until converged or maxSteps, then
    // finishSample with the last step.
    Sample beginSample(double x) const noexcept
    {
        Sample s;
        s.b = (baseInputGain * x - baseHistoryGain * inputHistory) + baseOffset;
        s.oFixed = oOffset - invOutputSum * outputHistory;
        s.fixedCurrent = fixedCurrentOffset - fixedCurrentGain * outputHistory;
        return s;
    }

    static double baseOf(const Sample& s) noexcept { return s.b; }

    /** Stores the solved sample and returns the output node; a non-finite last
        step or emitter returns the buffer to rest and gives its rest output. */
    double finishSample(const Sample& s, double emitter, double delta) noexcept
    {
        if (!std::isfinite(delta) || !std::isfinite(emitter))
        {
            reset();
            return 4.5;
        }
        const double oNew = s.oFixed + outputSlope * emitter;
        // Each capacitor's current is the one through the resistor it feeds
        // (no base current): Gb (b - Vbias) and Gout (o - Vbias).
        inputHistory += twoGb * s.b - twoGbBias;
        outputHistory += twoGout * oNew - twoGoutBias;
        e = emitter;
        previousBaseEmitter = baseEmitter;
        baseEmitter = s.b - emitter;
        return oNew;
    }

    double Is = 6.7e-15;
    double k = 38.7596899;
    double Vbias = 4.5;
    double Cin = 2.7e-8;
    double Cout = 1e-6;
    double Rs = 1000.0;
    double Rb = 510000.0;
    double Re = 10000.0;
    double Ro = 10000.0;
    double Gs = 0.001;
    double Gb = 1.96078431372549e-6;
    double Ge = 1e-4;
    double Gout = 1e-4;
    double sampleRate;
    double e = 3.86075;
    // Base-emitter voltages of the last two samples, the start of the next solve.
    double baseEmitter = restBaseEmitter;
    double previousBaseEmitter = restBaseEmitter;
    // Each capacitor's trapezoidal history K v + i of the last sample, so that
    // its next current is K v' - history.
    double inputHistory = 0.0;
    double outputHistory = 0.0;

    // From the component values and the rate.
    double Kin = 0.0;
    double Kout = 0.0;
    double invOutputSum = 1.0;
    // b = baseInputGain x - baseHistoryGain inputHistory + baseOffset;
    // o = oOffset - invOutputSum outputHistory + outputSlope e, and the
    // emitter's fixed current Is + Gout (o - Vbias) without the outputSlope e
    // part; the emitter node's own conductance; 2 Gb, 2 Gb Vbias, 2 Gout, 2 Gout Vbias.
    double baseInputGain = 0.0;
    double baseHistoryGain = 0.0;
    double baseOffset = 0.0;
    double oOffset = 0.0;
    double outputSlope = 0.0;
    double fixedCurrentOffset = 0.0;
    double fixedCurrentGain = 0.0;
    double emitterConductance = 0.0;
    double twoGb = 0.0;
    double twoGbBias = 0.0;
    double twoGout = 0.0;
    double twoGoutBias = 0.0;

private:
    void updateCoefficients(double fs) noexcept;
};
} // namespace Corvane
