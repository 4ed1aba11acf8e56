#pragma once

#include "framework/processors/EnvelopeDetector.h"

#include <cmath>

namespace Corvane
{
/** One-pole smoother with one time constant: a level follower for the
    compressor, and the holder of the attack and release coefficients of the
    gate. After the time constant it has covered about 63 % of a step. */
template <>
class EnvelopeDetector<double>
{
public:
    EnvelopeDetector(float sampleRate, double timeMs) : sampleRate(sampleRate), time(timeMs)
    {
        updateCoefficient();
    }

    virtual ~EnvelopeDetector() = default;

    virtual void setSampleRate(float fs)
    {
        sampleRate = fs;
        updateCoefficient();
    }

    virtual void processBlock(const double* in, double* out, int n)
    {
        for (int i = 0; i < n; ++i)
            out[i] = processSample(in[i]);
    }

    virtual void processStep(double x, double& externalState) { externalState += (x - externalState) * coefficient; }

    virtual double processSample(double x)
    {
        state += (x - state) * coefficient;
        return state;
    }

    virtual double processSampleAbs(double x) { return processSample(std::abs(x)); }

    virtual void feedBlockAbs(const double* in, int n)
    {
        for (int i = 0; i < n; ++i)
            processSample(std::abs(in[i]));
    }

    virtual void processBlockAbs(const double* in, double* out, int n)
    {
        for (int i = 0; i < n; ++i)
            out[i] = processSample(std::abs(in[i]));
    }

    virtual void reset() { state = 0.0; }
    virtual void setState(double v) { state = v; }

    void setTime(double ms)
    {
        time = ms;
        updateCoefficient();
    }

    double getTime() const noexcept { return time; }
    double getCoefficient() const noexcept { return coefficient; }
    double getState() const noexcept { return state; }
    float getSampleRate() const noexcept { return sampleRate; }

    /** 1 - exp(-1000 / (fs * T)): a time of 0 ms jumps to the target at once. */
    static double coefficientFor(float fs, double timeMs)
    {
        return 1.0 - std::exp(-1000.0 / (static_cast<double>(fs) * timeMs));
    }

private:
    void updateCoefficient() { coefficient = coefficientFor(sampleRate, time); }

    float sampleRate;
    double time;
    double coefficient = 0.0;
    double state = 0.0;
};
} // namespace Corvane
