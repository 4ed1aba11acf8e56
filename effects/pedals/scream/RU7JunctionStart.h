#pragma once

#include "amp/devices/DiodeTerms.h"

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

/** A buffer junction's exponential as junctionExpPair gives it: the value the
    pedal's block loop takes for it from the lanes it shares with the clipper. */
inline double bufferJunctionExp(double x) noexcept
{
    double plus, minus;
    junctionExpPair(x, 1.0, plus, minus);
    return plus;
}
} // namespace Corvane
