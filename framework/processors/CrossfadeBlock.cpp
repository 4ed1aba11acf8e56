/*
 * Mixes an incoming signal into an outgoing one along a selectable fade curve. crossfadeBlock
 * holds the fade position at 1, asks crossfadeGain for the gain at that position, and weights the
 * two signals by g and 1 - g for each frame. Nothing is kept between calls, so a fade longer than
 * one block needs its next start position from the caller.
 */
#include "framework/processors/CrossfadeBlock.h"

namespace Corvane
{
namespace
{
// Stays below a between the end points 0 and 1: 0.5 gives 0.5 / 5 = 0.1. fastStart is its inverse,
// so 0.1 there gives 0.9 / 1.8 = 0.5.
template <typename T>
T slowStart(T a) noexcept
{
    return a / (T(9) - T(8) * a);
}

template <typename T>
T fastStart(T a) noexcept
{
    return T(9) * a / (T(8) * a + T(1));
}
} // namespace

template <typename T>
T crossfadeGain(T a, int curveType) noexcept
{
    // The breakpoints of the two broken lines are single-precision values in
    // both sample types, and the stepped curve is computed in single precision.
    const T tenth = static_cast<T>(0.1f);
    const T half = static_cast<T>(0.5f);
    switch (curveType)
    {
        case 1:
            return slowStart(a);
        case 2:
            return fastStart(a);
        case 3:
            // Each half of the fade uses its own curve scaled to half height, and both meet at
            // 0.5.
            return a < half ? half * slowStart(T(2) * a) : half * (T(1) + fastStart(T(2) * a - T(1)));
        case 4:
            return a < half ? half * fastStart(T(2) * a) : half * (T(1) + slowStart(T(2) * a - T(1)));
        case 5:
            // The segments meet at 0.1 for a = 0.5, and the second ends at 0.1 + 1.8 x 0.5 = 1.
            return a <= half ? T(0.2) * a : tenth + T(1.8) * (a - half);
        case 6:
            return a <= tenth ? T(5) * a : (half * a + T(0.4)) / T(0.9);
        case 7:
        {
            int step = static_cast<int>(9.0f * static_cast<float>(a));
            // At a = 1 the product is 9, which would add a tenth step. The nine gains run from
            // 1/18 to 17/18, so this curve never reaches 0 or 1.
            if (step >= 9)
                step = 8;
            return static_cast<T>(static_cast<float>(step) / 9.0f + 1.0f / 18.0f);
        }
        default:
            return a;
    }
}

template <typename T>
void crossfadeBlock(T* out, const T* in, int n, T step, int curveType, T start) noexcept
{
    T position = start;
    for (int k = 0; k < n; ++k)
    {
        const T a = position < T(1) ? position : T(1);
        const T g = crossfadeGain(a, curveType);
        out[k] = g * in[k] + (T(1) - g) * out[k];
        // Advancing from the held value keeps the position from growing past 1 + step in a long
        // block.
        position = a + step;
    }
}

template float crossfadeGain<float>(float, int) noexcept;
template double crossfadeGain<double>(double, int) noexcept;
template void crossfadeBlock<float>(float*, const float*, int, float, int, float) noexcept;
template void crossfadeBlock<double>(double*, const double*, int, double, int, double) noexcept;
} // namespace Corvane
