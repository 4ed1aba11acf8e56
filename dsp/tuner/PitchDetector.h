#pragma once

#include "dsp/fft/OouraFFTProcessor.h"

namespace Corvane
{
template <typename T>
class PitchDetector;

/** Estimates the fundamental of one window: an FFT autocorrelation turned into
    a difference function weighted against the shrinking overlap, normalised by
    its cumulative mean, searched for its first deep dip and refined with a
    parabola. A window without a clear period (silence, noise, a period beyond
    the search range) gives 0, "no pitch". */
template <>
class PitchDetector<double>
{
public:
    /** Above this normalised dip depth a window counts as aperiodic. Noise stays
        near 1; a string's period dips well below 0.1. */
    static constexpr double aperiodicityLimit = 0.35;

    /** windowSize is a power of two, at least 4. */
    PitchDetector(int windowSize, float sampleRate);
    ~PitchDetector();

    PitchDetector(const PitchDetector&) = delete;
    PitchDetector& operator=(const PitchDetector&) = delete;

    /** Analyses windowSize samples; result is f / fs in cycles per sample, or 0. */
    void detect(const double* window, double& result);

    /** The linear autocorrelation r(t) = sum x[j] x[j + t] of a window for
        t < windowSize / 2, in a buffer of the detector valid until its next use. */
    const double* autocorrelate(const double* window);

    void setSampleRate(float rate) noexcept { sampleRate = rate; }
    float getSampleRate() const noexcept { return sampleRate; }
    int getWindowSize() const noexcept { return windowLength; }

private:
    OouraFFTProcessor transform;
    float sampleRate;
    int windowLength;
    double* work;
    double* firstPartEnergies;
    double* lastPartEnergies;
};
} // namespace Corvane
