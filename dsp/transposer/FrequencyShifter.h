#pragma once

#include "core/misc/IntTypes.h"

namespace Corvane
{
/** The single-sideband oscillators of one group of four bands.

    Each lane mixes its band's analytic pair as u cos(theta) + v sin(theta),
    where theta turns by the lane's signed shift: a downward shift simply
    turns the other way, so the output stays continuous when a shift changes
    sign. The oscillators run by recursive rotation in single precision; every
    few hundred samples the phase is advanced exactly (in double) and the sine
    and cosine recomputed, so their amplitude cannot drift.

    A fixed shift of (ratio - 1) x centre would put a partial at f on
    f + (ratio - 1) x centre, off by up to (ratio - 1) x half a band. Each
    lane therefore tracks the frequency its band carries (the phase advance
    of the analytic pair, averaged over about 10 ms) and shifts by
    (ratio - 1) times that, so a partial lands on ratio x f. */
class FrequencyShifter
{
public:
    /** lows and highs: the four bands' edges in Hz. */
    FrequencyShifter(const float* centres, const float* lows, const float* highs, float ratio, float sampleRate,
                     int32 blockSize);

    void setRatio(float ratio) noexcept;
    void setSampleRate(float fs) noexcept;
    void setBlockSize(int32 n) noexcept { blockSize = n; }
    /** Clears the tracking state; the phases carry on. */
    void reset() noexcept;
    /** After the kernel ran n samples: the exact phase catches up, the
        oscillators are recomputed and the shifts follow the tracked frequencies. */
    void renormalise() noexcept;

    float getShift(int32 lane) const noexcept { return shift[lane]; }
    float getTrackedFrequency(int32 lane) const noexcept { return tracked[lane]; }
    float getSampleRate() const noexcept { return sampleRate; }
    /** The highest shift tracking can give a lane at the current ratio. */
    float getHighestShift(int32 lane) const noexcept;

    /** Exact phase and per-sample increment of a lane, as of the last renormalisation. */
    double getPhase(int32 lane) const noexcept { return phase[lane]; }
    double getIncrement(int32 lane) const noexcept { return increment[lane]; }
    /** How much a lane's band carries: the tracking accumulator's size. */
    float getLevel(int32 lane) const noexcept;
    /** Runs a lane at another increment until the next renormalisation. */
    void steer(int32 lane, double newIncrement) noexcept;

    // The kernel's running state, read and written back around each run.
    alignas(16) float sine[4] {};
    alignas(16) float cosine[4] {};
    alignas(16) float stepSine[4] {};
    alignas(16) float stepCosine[4] {};
    alignas(16) float previousU[4] {};
    alignas(16) float previousV[4] {};
    alignas(16) float crossRe[4] {};
    alignas(16) float crossIm[4] {};
    float trackingDecay = 0.0f; // per sample
    int32 pending = 0;          // samples run since the phase was last exact

private:
    void settlePhase() noexcept;
    void updateShifts() noexcept;
    void recompute() noexcept;
    void setStep(int32 lane, double wanted) noexcept;

    float sampleRate;
    int32 blockSize;
    float ratio;
    float centre[4] {};
    float lowest[4] {};  // the range tracking keeps to
    float highest[4] {};
    float tracked[4] {};
    float shift[4] {};
    double increment[4] {};
    double phase[4] {};
};
} // namespace Corvane
