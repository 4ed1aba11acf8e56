#pragma once

#include "core/misc/IntTypes.h"

namespace Corvane
{
/** The single-sideband oscillators of one group of four bands. Each lane
    mixes its band's analytic pair as u cos(theta) + v sin(theta), where theta
    turns by the lane's signed shift: a downward shift simply turns the other
    way, so the output stays continuous when a shift changes sign. Within a
    block the oscillators run by recursive rotation; at the end of every
    block the phase is advanced exactly (in double) and the sine and cosine
    are recomputed, so their amplitude cannot drift. */
class FrequencyShifter
{
public:
    FrequencyShifter(const float* shifts, float sampleRate, int32 blockSize);

    /** Four shifts in Hz; the phases carry on. */
    void setShifts(const float* shifts) noexcept;
    void setSampleRate(float fs) noexcept;
    void setBlockSize(int32 n) noexcept { blockSize = n; }
    /** After a block of n samples run with the current sine and cosine. */
    void advance(int32 n) noexcept;

    float getShift(int32 lane) const noexcept { return shift[lane]; }
    float getSampleRate() const noexcept { return sampleRate; }
    double getPhase(int32 lane) const noexcept { return phase[lane]; }

    alignas(16) float sine[4] {};
    alignas(16) float cosine[4] {};
    alignas(16) float stepSine[4] {};
    alignas(16) float stepCosine[4] {};

private:
    void recompute() noexcept;

    float sampleRate;
    int32 blockSize;
    float shift[4] {};
    double increment[4] {};
    double phase[4] {};
};
} // namespace Corvane
