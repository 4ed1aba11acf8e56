#pragma once

#include "dsp/tuner/BufferedAccumulator.h"
#include "dsp/tuner/PitchDetector.h"

#include <atomic>

namespace Corvane
{
template <typename T>
class PitchAccumulator;

/** The buffered accumulator of the tuner: every hop it runs the pitch
    detector on the window and keeps the estimate, f / fs, 0 for no pitch. */
template <>
class PitchAccumulator<double> : public BufferedAccumulator<double, double>
{
public:
    PitchAccumulator(int windowSize, float sampleRate, int hop)
        : BufferedAccumulator<double, double>(windowSize, hop), detector(windowSize, sampleRate)
    {
    }

    void getResult(double& result) const override { result = lastEstimate.load(std::memory_order_relaxed); }

    /** The estimate read by another thread; a stale read shows an older one. */
    double getLastEstimate() const noexcept { return lastEstimate.load(std::memory_order_relaxed); }

protected:
    void analyse(const double* window, int n) override
    {
        double estimate = 0.0;
        detector.detect(window, estimate);
        lastEstimate.store(estimate, std::memory_order_relaxed);
    }

    void onReset() override { lastEstimate.store(0.0, std::memory_order_relaxed); }

private:
    PitchDetector<double> detector;
    // Read by the display thread: a relaxed atomic costs the audio thread nothing.
    std::atomic<double> lastEstimate { 0.0 };
};
} // namespace Corvane
