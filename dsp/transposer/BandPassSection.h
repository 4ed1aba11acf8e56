#pragma once

#include "core/misc/IntTypes.h"

namespace Corvane
{
/** One second-order band-pass section for four bands side by side, in
    direct form II: w = x - a1 w1 - a2 w2, y = b0 (w - w2). The numerator is
    always b0 (1 - z^-2), so b1 = 0 and b2 = -b0 are not stored. */
struct BandPassSection
{
    /** Designs lane `lane` for the band from lo to hi Hz. */
    void design(int32 lane, float lo, float hi, float fs) noexcept;
    /** Recomputes every lane for fs from its stored centre and bandwidth. */
    void setSampleRate(float fs) noexcept;
    void reset() noexcept;

    float sampleRate = 44100.0f;
    alignas(16) float centre[4] {};
    alignas(16) float bandwidth[4] {};
    alignas(16) float b0[4] {};
    alignas(16) float a1[4] {};
    alignas(16) float a2[4] {};
    alignas(16) float w1[4] {};
    alignas(16) float w2[4] {};

private:
    void computeLane(int32 lane) noexcept;
};
} // namespace Corvane
