/*
 * Declares the common interface through which level followers are configured, fed and reset.
 * Samples can be followed singly or in blocks, as they are or rectified, with or without an output
 * buffer.
 */
#pragma once

namespace Corvane
{
template <typename T>
class EnvelopeDetector;

/** Interface of the single-precision level followers read by the meters. */
template <>
class EnvelopeDetector<float>
{
public:
    virtual ~EnvelopeDetector() = default;
    virtual void setSampleRate(float rate) = 0;
    virtual void process(const float* input, float* output, int frames) = 0;
    // Here the caller holds the follower's level in `state`, so one detector's settings can serve
    // several signals.
    virtual void processSampleWithState(float x, float& state) = 0;
    virtual float processSample(float x) = 0;
    virtual float processSampleRectified(float x) = 0;
    virtual void processRectified(const float* input, int frames) = 0;
    virtual void processRectified(const float* input, float* output, int frames) = 0;
    virtual void reset() = 0;
    virtual void setValue(float x) = 0;
};
} // namespace Corvane
