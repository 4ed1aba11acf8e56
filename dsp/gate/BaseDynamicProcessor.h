/*
 * Holds a threshold, kept both in decibels and as a linear gain, and two envelope detectors, one
 * for attack and one for release. Times, sample rate and resets are forwarded to the detectors,
 * while the threshold pair is written together by setThreshold and read through atomics. Derived
 * classes reach all four as protected members.
 */
#pragma once

#include "core/misc/Decibels.h"
#include "dsp/gate/EnvelopeDetector.h"

#include <atomic>
#include <cmath>

namespace Corvane
{
// Declared without a body, so a processor of any type without its own specialisation fails to
// compile.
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

    // std::atomic cannot be copied, which rules out the default copy, so the values are loaded one
    // by one. A new field has to be added both here and in the assignment.
    BaseDynamicProcessor(const BaseDynamicProcessor& other)
        : thresholdLinear(other.getThresholdLinear()),
          thresholdDb(other.getThreshold()),
          attack(other.attack),
          release(other.release)
    {
    }

    BaseDynamicProcessor& operator=(const BaseDynamicProcessor& other)
    {
        thresholdLinear.store(other.getThresholdLinear(), std::memory_order_relaxed);
        thresholdDb.store(other.getThreshold(), std::memory_order_relaxed);
        attack = other.attack;
        release = other.release;
        return *this;
    }

    virtual void setAttackTime(double ms) { attack.setTime(ms); }
    virtual double getAttackTime() const { return attack.getTime(); }
    virtual void setReleaseTime(double ms) { release.setTime(ms); }
    virtual double getReleaseTime() const { return release.getTime(); }

    virtual void setTimes(double attackMs, double releaseMs)
    {
        // Goes through the virtual setters, so an override of either one applies here too.
        setAttackTime(attackMs);
        setReleaseTime(releaseMs);
    }

    virtual void setThreshold(double dB)
    {
        // The conversion is done once here, so readers of the linear value need none. The two
        // stores are separate: a reader between them sees the new decibels with the old gain.
        thresholdDb.store(dB, std::memory_order_relaxed);
        thresholdLinear.store(Decibels::toGain(dB), std::memory_order_relaxed);
    }

    virtual double getThreshold() const { return thresholdDb.load(std::memory_order_relaxed); }

    virtual void setSampleRate(float fs)
    {
        attack.setSampleRate(fs);
        release.setSampleRate(fs);
    }

    virtual void reset()
    {
        // The threshold is a setting and is left as it is.
        attack.reset();
        release.reset();
    }

    double getThresholdLinear() const noexcept { return thresholdLinear.load(std::memory_order_relaxed); }
    const EnvelopeDetector<double>& getAttackDetector() const noexcept { return attack; }
    const EnvelopeDetector<double>& getReleaseDetector() const noexcept { return release; }

protected:
    // Host automation sets the threshold from its own thread while blocks run.
    std::atomic<double> thresholdLinear { 1.0 };
    // Matches the linear 1.0 above, as 0 dB is unity gain; the two defaults must change together.
    std::atomic<double> thresholdDb { 0.0 };
    EnvelopeDetector<double> attack { 44100.0f, 10.0 };
    EnvelopeDetector<double> release { 44100.0f, 100.0 };
};
} // namespace Corvane
