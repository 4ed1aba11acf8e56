#pragma once

namespace Corvane
{
/** The "Scream" output buffer: an emitter follower whose emitter drives the
    output through 470 Ohm and a 10 uF coupling capacitor into a 100 kOhm load. */
struct RU7OutputBuffer
{
    // The junction voltage at rest: the static start value's at a 4.5 V base.
    static constexpr double restBaseEmitter = 4.5 - (((-0.001114 * 4.5 + 0.01836) * 4.5 + 0.8893) * 4.5 - 0.4114);

    explicit RU7OutputBuffer(double fs) noexcept;

    double process(double u) noexcept;
    void reset() noexcept;
    void setSampleRate(double fs) noexcept;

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
    double invLoadDenominator = 1.0;
    double sampleRate;
    double p = 3.86075;
    double r = 0.0;
    double capacitorCurrent = 0.0;
    // Base-emitter voltages of the last two samples, the start of the next solve.
    double baseEmitter = restBaseEmitter;
    double previousBaseEmitter = restBaseEmitter;
};
} // namespace Corvane
