#pragma once

#include <algorithm>

namespace Corvane
{
/** Start of a buffer transistor's Newton solve: its base-emitter voltage
    extrapolated from the last two samples, kept within 0.1 V of the rest value.
    Near the rest value the exponential is tame, so a start there converges in a
    few steps even when the junction cuts off or comes back into conduction; an
    extrapolation far into forward bias would instead crawl back at about 26 mV
    a step. */
inline double startBaseEmitter(double last, double beforeLast, double rest) noexcept
{
    return std::clamp(2.0 * last - beforeLast, rest - 0.1, rest + 0.1);
}
} // namespace Corvane
