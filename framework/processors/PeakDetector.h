#pragma once

#include "framework/processors/EnvelopeDetector.h"

#include <atomic>

namespace Corvane
{
template <typename T>
class PeakDetector;

/** Level follower of the meters: rises at once to a louder sample and falls back
    exponentially with the release time. The audio thread writes the value, the
    user interface reads it at leisure. */
template <>
class PeakDetector<float> : public EnvelopeDetector<float>
{
public:
    PeakDetector();

    void setSampleRate(float rate) override;
    void process(const float* input, float* output, int frames) override;
    void processSampleWithState(float x, float& state) override;
    float processSample(float x) override;
    float processSampleRectified(float x) override;
    void processRectified(const float* input, int frames) override;
    void processRectified(const float* input, float* output, int frames) override;
    void reset() override;
    void setValue(float x) override;

    void setReleaseTime(float milliseconds);

    float getValue() const noexcept { return value.load(std::memory_order_relaxed); }
    float getSampleRate() const noexcept { return sampleRate; }
    float getReleaseTime() const noexcept { return releaseTime; }
    float getReleaseCoefficient() const noexcept { return releaseCoefficient; }

private:
    void updateCoefficient() noexcept;

    float sampleRate = 44100.0f;
    float releaseTime = 1.0f;
    float releaseCoefficient = 0.0f;
    // One aligned 32-bit float: a reader on another thread sees the old or the new value.
    std::atomic<float> value { 0.0f };
};
} // namespace Corvane
