#pragma once

#include "core/misc/Decibels.h"
#include "dsp/gate/EnvelopeDetector.h"

#include <cmath>

namespace Corvane
{
template <typename T>
class BaseDynamicProcessor;

/** What the gate and the compressor share: a threshold and the attack and
    release time constants of their gain law. */
template <>
class BaseDynamicProcessor<double>
{
public:
    BaseDynamicProcessor() = default;
    virtual ~BaseDynamicProcessor() = default;

    virtual void setAttackTime(double ms) { attack.setTime(ms); }
    virtual double getAttackTime() const { return attack.getTime(); }
    virtual void setReleaseTime(double ms) { release.setTime(ms); }
    virtual double getReleaseTime() const { return release.getTime(); }

    virtual void setTimes(double attackMs, double releaseMs)
    {
        setAttackTime(attackMs);
        setReleaseTime(releaseMs);
    }

    virtual void setThreshold(double dB)
    {
        thresholdDb = dB;
        thresholdLinear = Decibels::toGain(dB);
    }

    virtual double getThreshold() const { return thresholdDb; }

    virtual void setSampleRate(float fs)
    {
        attack.setSampleRate(fs);
        release.setSampleRate(fs);
    }

    virtual void reset()
    {
        attack.reset();
        release.reset();
    }

    double getThresholdLinear() const noexcept { return thresholdLinear; }
    const EnvelopeDetector<double>& getAttackDetector() const noexcept { return attack; }
    const EnvelopeDetector<double>& getReleaseDetector() const noexcept { return release; }

protected:
    double thresholdLinear = 1.0;
    double thresholdDb = 0.0;
    EnvelopeDetector<double> attack { 44100.0f, 10.0 };
    EnvelopeDetector<double> release { 44100.0f, 100.0 };
};
} // namespace Corvane
