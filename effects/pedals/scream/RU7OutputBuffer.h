#pragma once

#include "amp/devices/DiodeTerms.h"
#include "effects/pedals/scream/RU7JunctionStart.h"

#include <cmath>

namespace Corvane
{
/** The "Scream" output buffer: an emitter follower whose emitter drives the
    output through 470 Ohm and a 10 uF coupling capacitor into a 100 kOhm load. */
struct RU7OutputBuffer : RU7JunctionSolve<RU7OutputBuffer>
{
    // The junction voltage at rest: the static start value's at a 4.5 V base.
    static constexpr double restBaseEmitter = 4.5 - (((-0.001114 * 4.5 + 0.01836) * 4.5 + 0.8893) * 4.5 - 0.4114);

    static constexpr int maxSteps = 100;

    /** What stays fixed while one sample's emitter is iterated. */
    struct Sample
    {
        double u;
        // The output is linear in the emitter: r = rFixed + loadSlope e.
        double rFixed;
        double fixedCurrent;
    };

    explicit RU7OutputBuffer(double fs) noexcept;

    void reset() noexcept;
    /** Keeps the capacitor's voltage and current across the change. */
    void setSampleRate(double fs) noexcept;

    // One sample in pieces, as in the input buffer.
    Sample beginSample(double u) const noexcept
    {
        Sample s;
        s.u = u;
        s.rFixed = -loadCurrentGain * history;
        s.fixedCurrent = Is + GL * s.rFixed;
        return s;
    }

    static double baseOf(const Sample& s) noexcept { return s.u; }

    /** Stores the solved sample and returns the output; a non-finite last step
        or emitter returns the buffer to rest and gives 0. */
    double finishSample(const Sample& s, double emitter, double delta) noexcept
    {
        if (!std::isfinite(delta) || !std::isfinite(emitter))
        {
            reset();
            return 0.0;
        }
        previousBaseEmitter = baseEmitter;
        baseEmitter = s.u - emitter;
        r = s.rFixed + loadSlope * emitter;
        // The capacitor's current is the load's, GL r.
        history += twoGL * r;
        return r;
    }

    double Is = 6.7e-15;
    double k = 38.7596899;
    double C = 9.999999999999999e-6;
    double Re2 = 10000.0;
    double R6 = 470.0;
    double RL = 100000.0;
    double Ge2 = 1e-4;
    double G6 = 0.002127659574468085;
    double GL = 1e-5;
    double Kc = 0.0;
    double loadDenominator = 1.0;
    // r = loadSlope e - loadCurrentGain history; 2 GL; the emitter node's own
    // conductance.
    double loadSlope = 0.0;
    double loadCurrentGain = 0.0;
    double twoGL = 0.0;
    double emitterConductance = 0.0;
    double sampleRate;
    double r = 0.0;
    // The capacitor's trapezoidal history Kc v + i of the last sample, so that
    // its next current is Kc v' - history.
    double history = 0.0;
    // Base-emitter voltages of the last two samples, the start of the next solve.
    double baseEmitter = restBaseEmitter;
    double previousBaseEmitter = restBaseEmitter;

private:
    void updateCoefficients(double fs) noexcept;
};
} // namespace Corvane
