#pragma once

#include "effects/reverb/BaseCombFilter.h"

namespace Corvane
{
template <typename T>
class AllPassFilter;

/** Schroeder all-pass H(z) = (g + k z^-D) / (1 + g z^-D), an all-pass for
    k = 1: spreads a reverb's echoes in time without colouring them. */
template <>
class AllPassFilter<double> : public BaseCombFilter<double>
{
public:
    AllPassFilter(float rate = 44100.0f, int32 delaySamples = 1, double g = 0.5) : BaseCombFilter<double>(rate, delaySamples, g) {}

    virtual void processBlock(const double* input, double* output, int numSamples)
    {
        for (int i = 0; i < numSamples; ++i)
            output[i] = processSample(input[i]);
    }

    virtual double processSample(double x) { return tick(x); }

    /** The filter's sample without a virtual call, for owners that know its type. */
    double tick(double x) noexcept
    {
        const double v = x - gain * delayLine.read();
        // The read after the write: the delayed sample, or v itself for a delay of 0.
        const double d = delayLine.processSample(v);
        return gain * v + delayedGain * d;
    }

    double delayedGain = 1.0;
};
} // namespace Corvane
