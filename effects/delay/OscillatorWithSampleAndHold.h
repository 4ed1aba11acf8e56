#pragma once

#include "dsp/delay/DelayLine.h"
#include "dsp/filters/MatchedBiquad.h"
#include "effects/modulation/Oscillator.h"

namespace Corvane
{
/** Oscillator whose value is held for a number of samples and then smoothed:
    the delay's flutter, a random value drawn every hold time and glided to by
    a low-pass. While holding the oscillator keeps running, so the held values
    are every holdSamples-th value of its sequence. */
template <typename T>
class OscillatorWithSampleAndHold : public Oscillator<T>
{
public:
    OscillatorWithSampleAndHold(int32 waveformCode = Oscillator<T>::Random, double hz = 1.0, float rate = 44100.0f,
                                double amplitudeValue = 1.0, double offsetValue = 0.0)
        : Oscillator<T>(waveformCode, hz, rate, amplitudeValue, offsetValue)
    {
        holdSmoothing.type = MatchedBiquad::Type::lowPass;
        holdSmoothing.q = 0.70710677f;
        holdSmoothing.sampleRate = rate;
        holdSmoothing.frequency = 1000.0f;
        holdSmoothing.mix = 1.0f;
        MatchedBiquad::computeCoefficients<double>(holdSmoothing);
        OscillatorWithSampleAndHold::reset();
    }

    void setSampleRate(float rate) override
    {
        Oscillator<T>::setSampleRate(rate);
        holdSmoothing.sampleRate = rate;
        MatchedBiquad::computeCoefficients<double>(holdSmoothing);
        holdSamples = DelayLine<double>::samplesFor(static_cast<double>(rate) * holdMs / 1000.0);
    }

    /** Restarts the sequence and draws at the next call. */
    void reset() override
    {
        Oscillator<T>::reset();
        MatchedBiquad::reset(holdSmoothing);
        holdCounter = holdSamples + 1;
        heldValue = 0.0;
    }

    double getNextValue() override { return nextHeldValue(); }

    double nextHeldValue() noexcept
    {
        if (holdCounter >= holdSamples)
        {
            holdCounter = 0;
            heldValue = this->nextValue();
        }
        else if (advanceWhileHolding)
        {
            this->nextValue();
        }
        ++holdCounter;
        return MatchedBiquad::processSample<double>(holdSmoothing, heldValue);
    }

    /** A new hold time in ms; restarts, so the next call draws. */
    void setHoldTime(double ms)
    {
        holdMs = ms;
        holdSamples = DelayLine<double>::samplesFor(static_cast<double>(this->sampleRate) * ms / 1000.0);
        reset();
    }

    void setSmoothingFrequency(float hz)
    {
        holdSmoothing.frequency = hz;
        MatchedBiquad::computeCoefficients<double>(holdSmoothing);
    }

    void setAdvanceWhileHolding(bool shouldAdvance) noexcept { advanceWhileHolding = shouldAdvance; }

    int32 getHoldSamples() const noexcept { return holdSamples; }
    double getHoldMs() const noexcept { return holdMs; }
    double getHeldValue() const noexcept { return heldValue; }
    const MatchedBiquad& getHoldSmoothing() const noexcept { return holdSmoothing; }

protected:
    int32 holdSamples = 45;
    double holdMs = 1.0;
    int32 holdCounter = 0;
    bool advanceWhileHolding = true;
    MatchedBiquad holdSmoothing;
    double heldValue = 0.0;
};
} // namespace Corvane
