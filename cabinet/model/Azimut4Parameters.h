#pragma once

#include "framework/components/ProgrammableComponent.h"

namespace Corvane
{
// The 25 parameters that the internal cabinet model and each of its
// processing instances declare, in this order.
struct Azimut4Parameters
{
    enum Index
    {
        status = 0,
        x = 1,
        y = 2,
        z = 3,
        w = 4,
        resonance = 5,
        hpf = 6,
        peak1Status = 7,
        peak1Freq = 8,
        peak1Gain = 9,
        peak1Q = 10,
        peak2Status = 11,
        peak3Status = 15,
        lpf = 19,
        delay = 20,
        phase = 21,
        level = 22,
        panning = 23,
        lateReflections = 24,
        count = 25
    };

    // Band b (0..2) of the peaking bands: status, frequency, gain, Q follow.
    static constexpr int peakBase(int band) noexcept { return peak1Status + 4 * band; }

    static void declare(ProgrammableComponent& component);
};
} // namespace Corvane
