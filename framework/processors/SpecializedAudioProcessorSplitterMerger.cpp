#include "framework/processors/SpecializedAudioProcessorSplitterMerger.h"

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

void SpecializedAudioProcessorSplitterMerger<float, 2>::setProcessor(int index, SpecializedAudioProcessor<float>* p)
{
    assert(index == 0 || index == 1);
    processors[index] = p;
}

SpecializedAudioProcessor<float>* SpecializedAudioProcessorSplitterMerger<float, 2>::getProcessor(int index) const
{
    assert(index == 0 || index == 1);
    return processors[index];
}

void SpecializedAudioProcessorSplitterMerger<float, 2>::setGain(int index, float gain)
{
    assert(index == 0 || index == 1);
    gains[index].store(gain, std::memory_order_relaxed);
    const bool zero0 = gains[0].load(std::memory_order_relaxed) == 0.0f;
    const bool zero1 = gains[1].load(std::memory_order_relaxed) == 0.0f;
    if (zero0 != zero1)
        activeIndex.store(zero0 ? 1 : 0, std::memory_order_relaxed);
    singlePath.store(zero0 || zero1, std::memory_order_release);
}

float SpecializedAudioProcessorSplitterMerger<float, 2>::getGain(int index) const
{
    assert(index == 0 || index == 1);
    return gains[index].load(std::memory_order_relaxed);
}

void SpecializedAudioProcessorSplitterMerger<float, 2>::sampleRateChanged(float rate)
{
    processors[0]->setSampleRate(rate);
    processors[1]->setSampleRate(rate);
}

void SpecializedAudioProcessorSplitterMerger<float, 2>::blockSizeChanged(int frames)
{
    work.resize(frames);
    processors[0]->setBlockSize(frames);
    processors[1]->setBlockSize(frames);
}

void SpecializedAudioProcessorSplitterMerger<float, 2>::onReset()
{
    processors[0]->reset();
    processors[1]->reset();
}

float SpecializedAudioProcessorSplitterMerger<float, 2>::getProcessingLatency() const
{
    return processors[0]->getLatency();
}

void SpecializedAudioProcessorSplitterMerger<float, 2>::onTempoChanged(float bpm)
{
    processors[0]->setTempo(bpm);
    processors[1]->setTempo(bpm);
}

SpecializedAudioProcessorSplitterMerger<float, 2>::Paths
SpecializedAudioProcessorSplitterMerger<float, 2>::readPaths() const noexcept
{
    Paths paths;
    paths.single = singlePath.load(std::memory_order_acquire);
    paths.active = activeIndex.load(std::memory_order_relaxed);
    paths.gains[0] = gains[0].load(std::memory_order_relaxed);
    paths.gains[1] = gains[1].load(std::memory_order_relaxed);
    return paths;
}

// run(processor, offset, count, out0, out1) processes `count` frames of the
// block's inputs from `offset` on into the given outputs.
template <typename Run>
void SpecializedAudioProcessorSplitterMerger<float, 2>::runPaths(int numOutputs, float* output0, float* output1,
                                                                 int frames, Run&& run)
{
    const Paths paths = readPaths();
    // A block longer than the work buffers (a caller that broke its word) runs in pieces.
    const int chunk = work.getCapacity();
    for (int at = 0; at < frames; at += chunk)
    {
        const int count = std::min(chunk, frames - at);
        runChunk(paths, numOutputs, output0 + at, numOutputs == 2 ? output1 + at : nullptr, at, count, run);
    }
}

template <typename Run>
void SpecializedAudioProcessorSplitterMerger<float, 2>::runChunk(const Paths& paths, int numOutputs, float* output0,
                                                                 float* output1, int at, int frames, Run& run)
{
    if (paths.single)
    {
        run(*processors[paths.active], at, frames, output0, output1);
        scale(output0, paths.gains[paths.active], frames);
        if (numOutputs == 2)
            scale(output1, paths.gains[paths.active], frames);
        return;
    }

    // Both paths write into work buffers first, so the caller's buffers may be in place.
    float* first0 = work.getBuffer(2);
    float* first1 = work.getBuffer(3);
    float* second0 = work.getBuffer(0);
    float* second1 = work.getBuffer(1);
    run(*processors[0], at, frames, first0, first1);
    scale(first0, paths.gains[0], frames);
    if (numOutputs == 2)
        scale(first1, paths.gains[0], frames);
    run(*processors[1], at, frames, second0, second1);
    addScaled(first0, second0, paths.gains[1], frames);
    copy(first0, output0, frames);
    if (numOutputs == 2)
    {
        addScaled(first1, second1, paths.gains[1], frames);
        copy(first1, output1, frames);
    }
}

void SpecializedAudioProcessorSplitterMerger<float, 2>::processActiveMono(const float* input, float* output,
                                                                          int frames)
{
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
    runPaths(2, output0, output1, frames, [&](SpecializedAudioProcessor<float>& p, int at, int count, float* out0,
                                              float* out1) {
        p.processStereo(input0 + at, input1 + at, out0, out1, count);
    });
}

void SpecializedAudioProcessorSplitterMerger<float, 2>::processActiveDualMono(const float* input0,
                                                                              const float* input1, float* output0,
                                                                              float* output1, int frames)
{
    runPaths(2, output0, output1, frames, [&](SpecializedAudioProcessor<float>& p, int at, int count, float* out0,
                                              float* out1) {
        p.processDualMono(input0 + at, input1 + at, out0, out1, count);
    });
}
} // namespace Corvane
