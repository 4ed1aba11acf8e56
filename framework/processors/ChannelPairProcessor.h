#pragma once

#include "framework/processors/AudioProcessor.h"

namespace Corvane
{
/** A processor that runs two instances of its kind on the two channels of one block in one
    pass, cheaper than one after the other. */
class ChannelPairProcessor
{
public:
    virtual ~ChannelPairProcessor() = default;

    /** Does what processMono of this instance on channel 0 and of other on channel 1 would;
        returns false, having processed nothing, when other is not of this kind. */
    virtual bool processPairedMono(AudioProcessor& other, const double* input0, const double* input1,
                                   double* output0, double* output1, int frames) = 0;
};

/** Runs first on channel 0 and second on channel 1: in one pass where they allow it, each
    through its mono entry otherwise. */
inline void processMonoPair(AudioProcessor& first, AudioProcessor& second, const double* input0,
                            const double* input1, double* output0, double* output1, int frames)
{
    auto* pair = dynamic_cast<ChannelPairProcessor*>(&first);
    if (pair != nullptr && pair->processPairedMono(second, input0, input1, output0, output1, frames))
        return;
    first.processMono(input0, output0, frames);
    second.processMono(input1, output1, frames);
}
} // namespace Corvane
