/*
 * Sends one input through one or two processors, scales each result by its path's gain and sums
 * them into the output. Control calls go through setRouting, which stores the settings in atomics
 * for the getters and for forEachPath, and then publishes a complete Paths value. The process
 * methods hand a small lambda to runPaths, which reads the published value once per block, cuts
 * the block to the work buffers' capacity and lets runChunk do the routing. Sample rate, block
 * size, tempo and resets go to the latest stored processors, whatever their gains are.
 */
#include "framework/processors/SpecializedAudioProcessorSplitterMerger.h"

#include "framework/processors/SampleRuns.h"

#include <algorithm>
#include <cassert>

namespace Corvane
{
namespace
{
void scale(float* samples, float gain, int frames) noexcept
{
    for (int i = 0; i < frames; ++i)
        samples[i] *= gain;
}

void addScaled(float* destination, const float* source, float gain, int frames) noexcept
{
    for (int i = 0; i < frames; ++i)
        destination[i] += gain * source[i];
}

void copy(const float* source, float* destination, int frames) noexcept
{
    for (int i = 0; i < frames; ++i)
        destination[i] = source[i];
}
} // namespace

SpecializedAudioProcessorSplitterMerger<float, 2>::SpecializedAudioProcessorSplitterMerger(float sampleRate)
    : SpecializedAudioProcessor<float>(2, 2, sampleRate)
{
}

// Works out once per change which paths have to run, so runChunk only looks at single and active.
// Only the processor pointers are stored: rate, block size and tempo are not passed on here, so a
// newly routed processor must already have been given them.
void SpecializedAudioProcessorSplitterMerger<float, 2>::setRouting(const Routing& routing)
{
    // The comparison is exact: -0.0f counts as zero, but a gain as small as 0.000001 still keeps
    // its path running.
    const bool zero0 = routing.gains[0] == 0.0f;
    const bool zero1 = routing.gains[1] == 0.0f;
    Paths next;
    next.routing = routing;
    // Gains 0 and 0.5 give single true and active 1. Gains 0.5 and 0.5 give single false, and the
    // old active index is carried along for a later change to 0 and 0.
    next.single = zero0 || zero1;
    // With both gains 0 the path that ran last stays selected (and outputs silence).
    next.active = zero0 != zero1 ? (zero0 ? 1 : 0) : latestActive.load(std::memory_order_relaxed);

    latestPaths[0].store(routing.processors[0], std::memory_order_relaxed);
    latestPaths[1].store(routing.processors[1], std::memory_order_relaxed);
    latestGains[0].store(routing.gains[0], std::memory_order_relaxed);
    latestGains[1].store(routing.gains[1], std::memory_order_relaxed);
    latestActive.store(next.active, std::memory_order_relaxed);
    paths.publish(next);
}

// Each field is loaded separately, so the result is one consistent routing only while no
// setRouting runs on another thread. setProcessor and setGain build on this result and carry its
// other fields over unchanged.
SpecializedAudioProcessorSplitterMerger<float, 2>::Routing
SpecializedAudioProcessorSplitterMerger<float, 2>::getRouting() const noexcept
{
    Routing routing;
    for (int i = 0; i < 2; ++i)
    {
        routing.processors[i] = latestPaths[i].load(std::memory_order_relaxed);
        routing.gains[i] = latestGains[i].load(std::memory_order_relaxed);
    }
    return routing;
}

void SpecializedAudioProcessorSplitterMerger<float, 2>::setProcessor(int index, Processor* p)
{
    assert(index == 0 || index == 1);
    Routing routing = getRouting();
    // Setting the same processor again publishes nothing, whereas setGain publishes on each call.
    if (routing.processors[index] == p)
        return;
    routing.processors[index] = p;
    setRouting(routing);
}

SpecializedAudioProcessorSplitterMerger<float, 2>::Processor*
SpecializedAudioProcessorSplitterMerger<float, 2>::getProcessor(int index) const
{
    assert(index == 0 || index == 1);
    return latestPaths[index].load(std::memory_order_relaxed);
}

void SpecializedAudioProcessorSplitterMerger<float, 2>::setGain(int index, float gain)
{
    assert(index == 0 || index == 1);
    Routing routing = getRouting();
    routing.gains[index] = gain;
    setRouting(routing);
}

float SpecializedAudioProcessorSplitterMerger<float, 2>::getGain(int index) const
{
    assert(index == 0 || index == 1);
    return latestGains[index].load(std::memory_order_relaxed);
}

int SpecializedAudioProcessorSplitterMerger<float, 2>::getActiveIndex() const noexcept
{
    return latestActive.load(std::memory_order_relaxed);
}

bool SpecializedAudioProcessorSplitterMerger<float, 2>::isPastLatestChange() const noexcept
{
    return paths.isPastLatestChange();
}

void SpecializedAudioProcessorSplitterMerger<float, 2>::waitForLatestChange() const noexcept
{
    paths.waitForLatestChange();
}

// Skips empty paths and visits a processor that serves both paths once, so that onReset, for
// example, does not reset it twice.
template <typename Visit>
void SpecializedAudioProcessorSplitterMerger<float, 2>::forEachPath(Visit&& visit) const
{
    Processor* first = latestPaths[0].load(std::memory_order_relaxed);
    Processor* second = latestPaths[1].load(std::memory_order_relaxed);
    if (first != nullptr)
        visit(*first);
    if (second != nullptr && second != first)
        visit(*second);
}

void SpecializedAudioProcessorSplitterMerger<float, 2>::sampleRateChanged(float rate)
{
    forEachPath([rate](Processor& p) { p.setSampleRate(rate); });
}

void SpecializedAudioProcessorSplitterMerger<float, 2>::blockSizeChanged(int frames)
{
    // The capacity of these buffers limits the pieces that runPaths passes on, so they are resized
    // along with the processors.
    work.resize(frames);
    forEachPath([frames](Processor& p) { p.setBlockSize(frames); });
}

void SpecializedAudioProcessorSplitterMerger<float, 2>::onReset()
{
    forEachPath([](Processor& p) { p.reset(); });
}

// Reports the latency of path 0, or 0 when that path is empty; the gains and the active index play
// no part.
float SpecializedAudioProcessorSplitterMerger<float, 2>::getProcessingLatency() const
{
    Processor* first = latestPaths[0].load(std::memory_order_relaxed);
    return first != nullptr ? first->getLatency() : 0.0f;
}

void SpecializedAudioProcessorSplitterMerger<float, 2>::onTempoChanged(float bpm)
{
    forEachPath([bpm](Processor& p) { p.setTempo(bpm); });
}

// run(processor, offset, count, out0, out1) processes `count` frames of the
// block's inputs from `offset` on into the given outputs.
template <typename Run>
void SpecializedAudioProcessorSplitterMerger<float, 2>::runPaths(int numOutputs, float* output0, float* output1,
                                                                 int frames, Run&& run)
{
    // Opened before the published paths are read and held until the method returns, so the scope
    // covers each use of the reference below.
    AudioBlockEpoch::Scope block(blockEpoch);
    const Paths& current = paths.read();
    // A block longer than the work buffers (a caller that broke its word) runs in pieces.
    const int chunk = work.getCapacity();
    // With a capacity of 512, a block of 1200 frames runs as 512, 512 and 176 frames at offsets 0,
    // 512 and 1024. All the pieces use the same routing, so a change published meanwhile waits for
    // a later block.
    for (int at = 0; at < frames; at += chunk)
    {
        const int count = std::min(chunk, frames - at);
        // The outputs are moved on here, while the inputs are moved on by the lambda using `at`.
        // For mono, output1 is null and must not be offset.
        runChunk(current, numOutputs, output0 + at, numOutputs == 2 ? output1 + at : nullptr, at, count, run);
    }
}

template <typename Run>
void SpecializedAudioProcessorSplitterMerger<float, 2>::runChunk(const Paths& paths, int numOutputs, float* output0,
                                                                 float* output1, int at, int frames, Run& run)
{
    const Routing& r = paths.routing;
    if (paths.single)
    {
        // The other path is not run at all, so its processor's state stands still, and it does no
        // harm if that path is empty.
        Processor* p = r.processors[paths.active];
        if (p == nullptr)
        {
            zeroSamples(output0, frames);
            if (numOutputs == 2)
                zeroSamples(output1, frames);
            return;
        }
        run(*p, at, frames, output0, output1);
        // With both gains 0 the selected processor has still run, so its state keeps moving while
        // its output is multiplied by 0.
        scale(output0, r.gains[paths.active], frames);
        if (numOutputs == 2)
            scale(output1, r.gains[paths.active], frames);
        return;
    }

    // Both paths write into work buffers first, so the caller's buffers may be in place.
    float* first0 = work.getBuffer(2);
    float* first1 = work.getBuffer(3);
    float* second0 = work.getBuffer(0);
    float* second1 = work.getBuffer(1);
    // When both gains are nonzero, one missing processor silences the whole output; the remaining
    // path is not played alone.
    if (r.processors[0] == nullptr || r.processors[1] == nullptr)
    {
        zeroSamples(output0, frames);
        if (numOutputs == 2)
            zeroSamples(output1, frames);
        return;
    }
    run(*r.processors[0], at, frames, first0, first1);
    scale(first0, r.gains[0], frames);
    if (numOutputs == 2)
        scale(first1, r.gains[0], frames);
    run(*r.processors[1], at, frames, second0, second1);
    // With gains 0.5 and 0.25 and path samples 0.8 and 0.4, first0 holds 0.4 after scaling and 0.5
    // after this sum.
    addScaled(first0, second0, r.gains[1], frames);
    copy(first0, output0, frames);
    if (numOutputs == 2)
    {
        addScaled(first1, second1, r.gains[1], frames);
        copy(first1, output1, frames);
    }
}

void SpecializedAudioProcessorSplitterMerger<float, 2>::processActiveMono(const float* input, float* output,
                                                                          int frames)
{
    // The lambda ignores its second output, which is null for a single path and an unused work
    // buffer when both paths run.
    runPaths(1, output, nullptr, frames,
             [&](SpecializedAudioProcessor<float>& p, int at, int count, float* out0, float*) {
                 p.processMono(input + at, out0, count);
             });
}

void SpecializedAudioProcessorSplitterMerger<float, 2>::processActiveMonoToStereo(const float* input, float* output0,
                                                                                  float* output1, int frames)
{
    runPaths(2, output0, output1, frames, [&](SpecializedAudioProcessor<float>& p, int at, int count, float* out0,
                                              float* out1) {
        p.processMonoToStereo(input + at, out0, out1, count);
    });
}

void SpecializedAudioProcessorSplitterMerger<float, 2>::processActiveMonoToDualMono(const float* input,
                                                                                    float* output0, float* output1,
                                                                                    int frames)
{
    runPaths(2, output0, output1, frames, [&](SpecializedAudioProcessor<float>& p, int at, int count, float* out0,
                                              float* out1) {
        p.processMonoToDualMono(input + at, out0, out1, count);
    });
}

void SpecializedAudioProcessorSplitterMerger<float, 2>::processActiveStereo(const float* input0, const float* input1,
                                                                            float* output0, float* output1,
                                                                            int frames)
{
    // A single path writes straight into the caller's outputs, so its processor must cope with
    // in-place buffers if the caller passes them.
    runPaths(2, output0, output1, frames, [&](SpecializedAudioProcessor<float>& p, int at, int count, float* out0,
                                              float* out1) {
        p.processStereo(input0 + at, input1 + at, out0, out1, count);
    });
}

void SpecializedAudioProcessorSplitterMerger<float, 2>::processActiveDualMono(const float* input0,
                                                                              const float* input1, float* output0,
                                                                              float* output1, int frames)
{
    // Both inputs take the same offset, which keeps the two channels aligned when a long block is
    // split.
    runPaths(2, output0, output1, frames, [&](SpecializedAudioProcessor<float>& p, int at, int count, float* out0,
                                              float* out1) {
        p.processDualMono(input0 + at, input1 + at, out0, out1, count);
    });
}
} // namespace Corvane
