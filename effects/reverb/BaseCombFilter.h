#pragma once

#include "dsp/delay/DelayLine.h"

namespace Corvane
{
template <typename T>
class BaseCombFilter;

/** One delay line with a coefficient: the base of the reverbs' all-pass
    filters. The delay keeps its length in ms across rate changes. */
template <>
class BaseCombFilter<double>
{
public:
    BaseCombFilter(float rate, int32 delaySamples, double g) : delayLine(rate, delaySamples), sampleRate(rate), gain(g)
    {
        delayLine.setDelaySamples(delaySamples);
    }

    virtual ~BaseCombFilter() = default;

    virtual void setSampleRate(float rate)
    {
        sampleRate = rate;
        delayLine.setSampleRate(rate);
    }

    virtual double getGain() const { return gain; }
    virtual double getSecondGain() const { return secondGain; }
    virtual void setGain(double g) { gain = g; }
    virtual void setSecondGain(double value) { secondGain = value; }
    virtual void reset() { delayLine.clear(); }

    /** Both filters must have the same capacity. */
    virtual void copyState(const BaseCombFilter& other) { delayLine.copyState(other.delayLine, true); }

    float getSampleRate() const noexcept { return sampleRate; }

    DelayLine<double> delayLine;

protected:
    float sampleRate;
    double gain;
    double secondGain = 1.0;
};
} // namespace Corvane
