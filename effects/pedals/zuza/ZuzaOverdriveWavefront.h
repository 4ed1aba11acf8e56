#pragma once

#include "effects/pedals/common/PedalIsa.h"

namespace Corvane
{
class ZuzaOverdrive;

/** Runs the circuits of one channel, or of two channels in series, over a block as a
    wavefront: the stages of both channels are lanes of one solver, and in each step stage k
    takes the sample that stage k - 1 finished one step before. Every stage computes what it
    would sample by sample, and nothing is delayed: the wave fills at the start of the block
    and drains at its end. */
class ZuzaOverdriveWavefront
{
public:
    /** channels[0] into channels[1] (when count is 2), input to output; both may be one array. */
    static void run(ZuzaOverdrive* const* channels, int count, const double* input, double* output, int frames) noexcept;
    /** The same in the build given, which this processor must run (pedalIsaSupported). */
    static void run(PedalIsa isa, ZuzaOverdrive* const* channels, int count, const double* input, double* output,
                    int frames) noexcept;
};
} // namespace Corvane
