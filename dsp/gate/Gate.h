#pragma once

#include "dsp/gate/BaseDynamicProcessor.h"

#include <cmath>

namespace Corvane
{
template <typename T>
class Gate;

/** Noise gate gain law: the gain moves towards 1 with the attack coefficient
    on every sample whose key exceeds the threshold, and towards 0 with the
    release coefficient on every other one. No hold, no hysteresis. */
template <>
class Gate<double> : public BaseDynamicProcessor<double>
{
public:
    Gate() = default;

    void reset() override
    {
        BaseDynamicProcessor<double>::reset();
        gain = 0.0;
    }

    virtual void processBlock(const double* in, double* out, int n)
    {
        for (int i = 0; i < n; ++i)
            out[i] = processSample(in[i]);
    }

    virtual double processSample(double x) { return processSample(x, x); }

    virtual double processSample(double key, double x)
    {
        // A key exactly at the threshold keeps the gate closing.
        const double target = getThresholdLinear() < std::abs(key) ? 1.0 : 0.0;
        const double c = target > gain ? attack.getCoefficient() : release.getCoefficient();
        gain += (target - gain) * c;
        lastGain = gain;
        return gain * x * wetGain + x * dryGain;
    }

    double getGain() const noexcept { return gain; }
    double getLastGain() const noexcept { return lastGain; }

private:
    double gain = 0.0;
    double lastGain = 1.0;
    double dryGain = 0.0;
    double wetGain = 1.0;
};
} // namespace Corvane
