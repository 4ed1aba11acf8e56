#pragma once

#include "amp/devices/DiodeTerms.h"

#include <algorithm>
#include <cmath>

namespace Corvane
{
/** Start of a buffer transistor's Newton solve: its base-emitter voltage
    extrapolated from the last two samples, kept within 0.1 V of the rest value.
    Near the rest value the exponential is tame, so a start there converges in a
    few steps even when the junction cuts off or comes back into conduction; an
    extrapolation far into forward bias would instead crawl back at about 26 mV
    a step. */
inline double startBaseEmitter(double last, double beforeLast, double rest) noexcept
{
    return std::clamp(2.0 * last - beforeLast, rest - 0.1, rest + 0.1);
}

/** The Newton solve both buffers run on their emitter voltage, for a Buffer
    with Is, k, emitterConductance, its last two base-emitter voltages, its
    restBaseEmitter and a Sample whose base voltage baseOf gives. */
template <typename Buffer>
struct RU7JunctionSolve
{
    /** One sample: from the start a first step, then steps until converged or
        Buffer::maxSteps, then the buffer stores the solution. */
    double process(double input) noexcept
    {
        Buffer& b = static_cast<Buffer&>(*this);
        const auto s = b.beginSample(input);
        double emitter = startEmitter(s);
        double delta = newtonStepFrom(s, emitter, junctionExp(startExponent()));
        emitter -= delta;
        for (int step = 1; step < Buffer::maxSteps && !converged(delta); ++step)
        {
            delta = newtonStep(s, emitter);
            emitter -= delta;
        }
        return b.finishSample(s, emitter, delta);
    }

    /** The extrapolated junction voltage is a closer start than a static fit:
        it moves little and smoothly from one sample to the next. */
    template <typename Sample>
    double startEmitter(const Sample& s) const noexcept
    {
        return Buffer::baseOf(s) - startJunction();
    }

    /** The junction's exponent at the start, k times the start's junction
        voltage taken straight from it rather than through the start emitter
        (equal up to rounding, two operations shorter); the first step is
        newtonStepFrom with its exponential. */
    double startExponent() const noexcept { return self().k * startJunction(); }

    /** The Newton step at the emitter voltage: the next iterate is it minus the step. */
    template <typename Sample>
    double newtonStep(const Sample& s, double emitter) const noexcept
    {
        return newtonStepFrom(s, emitter, junctionExp(self().k * (Buffer::baseOf(s) - emitter)));
    }

    /** The step from the junction's exponential at the emitter voltage. */
    template <typename Sample>
    double newtonStepFrom(const Sample& s, double emitter, double exponential) const noexcept
    {
        const Buffer& b = self();
        const double ex = b.Is * exponential;
        const double f = ex - s.fixedCurrent - b.emitterConductance * emitter;
        const double slope = -b.k * ex - b.emitterConductance;
        return f / slope;
    }

    static bool converged(double delta) noexcept { return std::abs(delta) <= 1e-6; }

private:
    const Buffer& self() const noexcept { return static_cast<const Buffer&>(*this); }

    double startJunction() const noexcept
    {
        return startBaseEmitter(self().baseEmitter, self().previousBaseEmitter, Buffer::restBaseEmitter);
    }
};
} // namespace Corvane
