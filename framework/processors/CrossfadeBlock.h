#pragma once

namespace Corvane
{
/** Gain of the incoming signal at fade position a (0 to 1) for the fade curves
    0 to 7; any other curve is linear. */
template <typename T>
T crossfadeGain(T a, int curveType) noexcept;

/** Mixes `in` (incoming) into `out` (outgoing) over n frames:
    out = g x in + (1 - g) x out, with g the curve's gain at a position that
    starts at `start`, grows by `step` per frame and is held at 1. */
template <typename T>
void crossfadeBlock(T* out, const T* in, int n, T step, int curveType, T start) noexcept;
} // namespace Corvane
