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
        double x;
        double vCin;
        double b;
        double mNew;
        double vCout;
        // The output node is linear in the emitter: o = oFixed + outputSlope e.
        double oFixed;
        double fixedCurrent;
    };

    explicit RU7InputBuffer(double fs) noexcept;

    void reset() noexcept;
    void setSampleRate(double fs) noexcept;

    // One sample in pieces, so that the pedal can interleave this solve with its
    // other stages': beginSample, from startEmitter a first step from
    // startExponent, then newtonStep until converged or maxSteps, then
    // finishSample with the last step.
    Sample beginSample(double x) const noexcept
    {
        Sample s;
        s.x = x;
        s.vCin = previousInput - m;
        s.b = (baseGain * (x - s.vCin) - baseCurrentGain * inputCapacitorCurrent) + baseOffset;
        s.mNew = mGain * s.b - mOffset;
        s.vCout = e - o;
        s.oFixed = (oOffset - outputSlope * s.vCout) - invOutputSum * outputCapacitorCurrent;
        s.fixedCurrent = Is + Gout * (s.oFixed - Vbias);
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
        inputCapacitorCurrent = Kin * ((s.x - s.mNew) - s.vCin) - inputCapacitorCurrent;
        outputCapacitorCurrent = Kout * ((emitter - oNew) - s.vCout) - outputCapacitorCurrent;
        previousInput = s.x;
        m = s.mNew;
        e = emitter;
        o = oNew;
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
    double m = 4.5;
    double e = 3.86075;
    double previousInput = 0.0;
    double o = 4.5;
    // Base-emitter voltages of the last two samples, the start of the next solve.
    double baseEmitter = restBaseEmitter;
    double previousBaseEmitter = restBaseEmitter;
    double inputCapacitorCurrent = 0.0;
    double outputCapacitorCurrent = 0.0;

    // From the component values and the rate.
    double Kin = 0.0;
    double Kout = 0.0;
    double baseDenominator = 1.0;
    double invOutputSum = 1.0;
    // The base b = baseGain (x - vCin) - baseCurrentGain iCin + baseOffset and
    // m = mGain b - mOffset; o = oOffset - outputSlope vCout - invOutputSum iCout
    // + outputSlope e; the emitter node's own conductance.
    double baseGain = 0.0;
    double baseCurrentGain = 0.0;
    double baseOffset = 0.0;
    double mGain = 0.0;
    double mOffset = 0.0;
    double oOffset = 0.0;
    double outputSlope = 0.0;
    double emitterConductance = 0.0;
};
} // namespace Corvane
