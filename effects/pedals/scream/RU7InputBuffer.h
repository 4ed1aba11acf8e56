#pragma once

namespace Corvane
{
/** The "Scream" input buffer: an emitter follower biased at 4.5 V, with coupling
    capacitors at its input and output. Its output rests at 4.5 V. */
struct RU7InputBuffer
{
    // The junction voltage at rest: the static start value's at a 4.5 V base.
    static constexpr double restBaseEmitter = 4.5 - (((-0.001072 * 4.5 + 0.01882) * 4.5 + 0.8821) * 4.5 - 0.3925);

    explicit RU7InputBuffer(double fs) noexcept;

    double process(double x) noexcept;
    void reset() noexcept;
    void setSampleRate(double fs) noexcept;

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
};
} // namespace Corvane
