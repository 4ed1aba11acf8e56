/*
 * Runs the inner processors at a power-of-two multiple of the outer sample rate, through a chain
 * of 2x stages. Each stage upsamples into its own buffer, hands that to the next stage or, at the
 * top rate, to the inner processors, and downsamples the result on the way back. Rate, block size
 * and factor changes are passed on to the inner processors in scaled form. Above factor 1 a block
 * size has to be set before any sound comes out, because that is what allocates the stage buffers.
 */
#include "dsp/oversampling/PolyphaseIIROversamplerWrapper.h"

#include "core/memory/AlignedMemory.h"
#include "core/misc/Assert.h"
#include "dsp/oversampling/PolyphaseIIRDesign.h"
#include "framework/processors/ChannelPairProcessor.h"

#include <algorithm>
#include <cstring>

namespace Corvane
{

namespace
{
void replaceBuffer(Array<double*>& buffers, int32 stage, std::size_t samples)
{
    // Old contents are dropped, not copied: the buffers hold nothing that must last from one block
    // to the next.
    freeAligned(buffers[stage]);
    buffers[stage] = allocateAligned<double>(samples);
}
} // namespace

PolyphaseIIROversamplerWrapper<double, 1>::PolyphaseIIROversamplerWrapper(
    const Array<PolyphaseIIRPrototype<double>>& prototypes, float sampleRate)
    : SpecializedAudioProcessor<double>(2, 2, sampleRate), numStages(prototypes.size())
{
    // Three prototypes allow factors up to 8, and the wrapper starts at that maximum.
    maximumFactor = 1 << numStages;
    factor = maximumFactor;
    for (int32 i = 0; i < numStages; ++i)
    {
        Array<double> chainA, chainB;
        PolyphaseIIRDesign::designChains(prototypes[i], chainA, chainB);
        upsamplers.add(new Upsampler(chainA.begin(), chainB.begin(), chainA.size()));
        downsamplers.add(new Downsampler(chainA.begin(), chainB.begin(), chainA.size()));
        // Buffers stay null until the first block size arrives; blockCapacity of 0 marks that
        // state.
        upsampledLeft.add(nullptr);
        upsampledRight.add(nullptr);
        processedLeft.add(nullptr);
        processedRight.add(nullptr);
    }
}

PolyphaseIIROversamplerWrapper<double, 1>::~PolyphaseIIROversamplerWrapper()
{
    for (int32 i = 0; i < numStages; ++i)
    {
        freeAligned(upsampledLeft[i]);
        freeAligned(upsampledRight[i]);
        freeAligned(processedLeft[i]);
        freeAligned(processedRight[i]);
    }
}

void PolyphaseIIROversamplerWrapper<double, 1>::setOversamplingFactor(int32 newFactor)
{
    // Beyond the stages there are no buffers to run in: hold the factor to a power of two that has them.
    newFactor = std::clamp(newFactor, 1, maximumFactor);
    // Each pass clears the lowest set bit until one is left, which rounds down to a power of two:
    // 7 becomes 6, then 4.
    while ((newFactor & (newFactor - 1)) != 0)
        newFactor &= newFactor - 1;
    // An unchanged factor returns here, so repeated calls do not clear the filters in the middle
    // of a signal.
    if (newFactor == factor)
        return;
    factor = newFactor;
    for (AudioProcessor* inner : innerProcessors)
    {
        inner->setSampleRate(getSampleRate() * static_cast<float>(factor));
        // With no block size yet there is nothing to scale; blockSizeChanged() passes it on later.
        // The stage buffers need no change, as they are allocated for all stages whatever the
        // factor.
        if (getBlockSize() > 0)
            inner->setBlockSize(getBlockSize() * factor);
    }
    // A stage unused at the old factor may still hold history from earlier audio, which would
    // otherwise sound when it comes back into use.
    for (int32 i = 0; i < numStages; ++i)
    {
        upsamplers[i]->reset();
        downsamplers[i]->reset();
    }
}

void PolyphaseIIROversamplerWrapper<double, 1>::sampleRateChanged(float newRate)
{
    for (AudioProcessor* inner : innerProcessors)
        inner->setSampleRate(static_cast<float>(factor) * newRate);
}

void PolyphaseIIROversamplerWrapper<double, 1>::blockSizeChanged(int newFrames)
{
    // Buffers only grow, so a smaller block size keeps the memory and the larger capacity.
    if (newFrames > blockCapacity)
    {
        for (int32 i = 0; i < numStages; ++i)
        {
            // Stage i outputs 2^(i + 1) samples per outer frame: 512 frames need 1024 samples at
            // stage 0, 2048 at stage 1 and 4096 at stage 2.
            const auto samples = static_cast<std::size_t>(newFrames) << (i + 1);
            replaceBuffer(upsampledLeft, i, samples);
            replaceBuffer(upsampledRight, i, samples);
            replaceBuffer(processedLeft, i, samples);
            replaceBuffer(processedRight, i, samples);
        }
        blockCapacity = newFrames;
    }
    for (int32 i = 0; i < numStages; ++i)
    {
        // Stages are told the frame count on their low-rate side, half of what their buffers hold.
        upsamplers[i]->setBlockSize(newFrames << i);
        downsamplers[i]->setBlockSize(newFrames << i);
    }
    for (AudioProcessor* inner : innerProcessors)
        inner->setBlockSize(newFrames * factor);
}

void PolyphaseIIROversamplerWrapper<double, 1>::onReset()
{
    for (int32 i = 0; i < numStages; ++i)
    {
        upsamplers[i]->reset();
        downsamplers[i]->reset();
    }
    for (AudioProcessor* inner : innerProcessors)
        inner->reset();
}

float PolyphaseIIROversamplerWrapper<double, 1>::getProcessingLatency() const
{
    float latency = 0.0f;
    // Stage i runs at 2 << i times the outer rate, so its delay is divided by that, and stages
    // above the current factor are skipped. At factor 4, stage delays summing to 12 and 8 add 12/2
    // + 8/4 = 8 outer samples.
    for (int32 i = 0; i < numStages && (2 << i) <= factor; ++i)
        latency += (upsamplers[i]->getLatency() + downsamplers[i]->getLatency()) / static_cast<float>(2 << i);
    // Only the first inner processor is counted, so the second is taken to have the same latency.
    if (innerProcessors.size() > 0)
        latency += innerProcessors[0]->getLatency() / static_cast<float>(factor);
    return latency;
}

void PolyphaseIIROversamplerWrapper<double, 1>::onTempoChanged(float bpm)
{
    // Beats per minute do not depend on the sample rate, so the tempo is passed on unscaled.
    for (AudioProcessor* inner : innerProcessors)
        inner->setTempo(bpm);
}

void PolyphaseIIROversamplerWrapper<double, 1>::onTransportPositionChanged(std::uint64_t position)
{
    for (AudioProcessor* inner : innerProcessors)
        inner->setTransportPosition(position);
}

void PolyphaseIIROversamplerWrapper<double, 1>::processActiveMono(const double* input, double* output, int frames)
{
    CORVANE_ASSERT(innerProcessors.size() >= 1);
    // Factor 1 needs neither stages nor buffers, so it is handled before the capacity check. The
    // recursion below also depends on this, as it ends at a stage factor of 2 and would miss that
    // end if started from 1.
    if (factor == 1)
    {
        innerProcessors[0]->processMono(input, output, frames);
        return;
    }
    if (blockCapacity == 0)
    {
        // Gives silence while there are no buffers. A zero capacity would also keep the loop below
        // from advancing. The max keeps a negative frame count from putting the end of the range
        // before its start.
        std::fill(output, output + std::max(frames, 0), 0.0);
        return;
    }
    // Blocks longer than the buffers were sized for run in pieces rather than overrun them.
    for (int32 done = 0; done < frames; done += blockCapacity)
    {
        // With a capacity of 512, 1200 frames run as 512, 512 and 176. The stages keep their
        // states between pieces, so the filtering continues across the joins.
        const int32 chunk = std::min(blockCapacity, frames - done);
        processMonoAt(input + done, output + done, chunk, factor, 0);
    }
}

void PolyphaseIIROversamplerWrapper<double, 1>::processActiveStereo(const double* input0, const double* input1,
                                                                   double* output0, double* output1, int frames)
{
    // Stereo needs one inner processor per channel, whereas mono uses only the first.
    CORVANE_ASSERT(innerProcessors.size() >= 2);
    if (factor == 1)
    {
        processMonoPair(*innerProcessors[0], *innerProcessors[1], input0, input1, output0, output1, frames);
        return;
    }
    if (blockCapacity == 0)
    {
        std::fill(output0, output0 + std::max(frames, 0), 0.0);
        std::fill(output1, output1 + std::max(frames, 0), 0.0);
        return;
    }
    for (int32 done = 0; done < frames; done += blockCapacity)
    {
        const int32 chunk = std::min(blockCapacity, frames - done);
        processStereoAt(input0 + done, input1 + done, output0 + done, output1 + done, chunk, factor, 0);
    }
}

void PolyphaseIIROversamplerWrapper<double, 1>::processMonoAt(const double* input, double* output, int32 frames,
                                                             int32 stageFactor, int32 stage)
{
    // Each stage has its own pair of buffers because up is still being read as input while the
    // deeper stages write theirs.
    double* up = upsampledLeft[stage];
    double* processed = processedLeft[stage];
    upsamplers[stage]->process(input, up, frames, Upsampler::left);
    // At factor 4, 64 frames become 128 after stage 0 and 256 after stage 1, where the stage
    // factor has dropped to 2 and the inner processor runs. The returns then downsample 256 to 128
    // and 128 to 64.
    if (stageFactor == 2)
        innerProcessors[0]->processMono(up, processed, 2 * frames);
    else
        processMonoAt(up, processed, 2 * frames, stageFactor / 2, stage + 1);
    // Mono uses the left states in both directions, the same ones the stereo path uses for its
    // left channel.
    downsamplers[stage]->process(processed, output, frames, Downsampler::left);
}

void PolyphaseIIROversamplerWrapper<double, 1>::processStereoAt(const double* input0, const double* input1,
                                                               double* output0, double* output1, int32 frames,
                                                               int32 stageFactor, int32 stage)
{
    double* upL = upsampledLeft[stage];
    double* upR = upsampledRight[stage];
    double* processedL = processedLeft[stage];
    double* processedR = processedRight[stage];
    upsamplers[stage]->processStereo(input0, input1, upL, upR, frames);
    // Same recursion as in processMonoAt(), with both channels moving through each stage together,
    // so the two inner processors get equally long blocks at the top rate.
    if (stageFactor == 2)
        processMonoPair(*innerProcessors[0], *innerProcessors[1], upL, upR, processedL, processedR, 2 * frames);
    else
        processStereoAt(upL, upR, processedL, processedR, 2 * frames, stageFactor / 2, stage + 1);
    downsamplers[stage]->processStereo(processedL, processedR, output0, output1, frames);
}

} // namespace Corvane
