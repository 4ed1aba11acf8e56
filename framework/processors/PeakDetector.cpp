/*
 * Follows a signal's level with instant attack and exponential release. The block methods and the
 * rectified variants all go through processSample, which keeps the level in the atomic value.
 * Changing the sample rate or release time recomputes the shared coefficient but leaves the level
 * alone.
 */
#include "framework/processors/PeakDetector.h"

#include <bit>
#include <cmath>
#include <cstdint>

namespace Corvane
{
namespace
{
// Clears the sign bit: -0 becomes 0 and a NaN stays a NaN.
float magnitude(float x) noexcept
{
    return std::bit_cast<float>(std::bit_cast<std::uint32_t>(x) & 0x7fffffffu);
}
} // namespace

PeakDetector<float>::PeakDetector()
{
    updateCoefficient();
}

void PeakDetector<float>::updateCoefficient() noexcept
{
    // After the release time the distance to a lower steady input has shrunk to 1/e, about 37 %.
    // At 44100 Hz and 1 ms the exponent is -0.0227 and the coefficient about 0.0224.
    releaseCoefficient = 1.0f - std::exp(-1000.0f / (sampleRate * releaseTime));
}

void PeakDetector<float>::setSampleRate(float rate)
{
    sampleRate = rate;
    updateCoefficient();
}

void PeakDetector<float>::setReleaseTime(float milliseconds)
{
    releaseTime = milliseconds;
    updateCoefficient();
}

// Same rule as processSample, but on the caller's state; the metered value is not touched.
void PeakDetector<float>::processSampleWithState(float x, float& state)
{
    if (x > state)
        state = x;
    else
        state += (x - state) * releaseCoefficient;
}

float PeakDetector<float>::processSample(float x)
{
    // Load and store are separate steps, so only one thread at a time may run the follower.
    float v = value.load(std::memory_order_relaxed);
    if (x > v)
        v = x;
    else
        v += (x - v) * releaseCoefficient;
    value.store(v, std::memory_order_relaxed);
    return v;
}

float PeakDetector<float>::processSampleRectified(float x)
{
    return processSample(magnitude(x));
}

void PeakDetector<float>::process(const float* input, float* output, int frames)
{
    for (int i = 0; i < frames; ++i)
        output[i] = processSample(input[i]);
}

void PeakDetector<float>::processRectified(const float* input, int frames)
{
    for (int i = 0; i < frames; ++i)
        processSample(magnitude(input[i]));
}

void PeakDetector<float>::processRectified(const float* input, float* output, int frames)
{
    for (int i = 0; i < frames; ++i)
        output[i] = processSample(magnitude(input[i]));
}

void PeakDetector<float>::reset()
{
    value.store(0.0f, std::memory_order_relaxed);
}

void PeakDetector<float>::setValue(float x)
{
    value.store(x, std::memory_order_relaxed);
}
} // namespace Corvane
