#pragma once

#include "framework/processors/SpecializedAudioProcessor.h"
#include "framework/processors/TemporaryBufferHolder.h"

#include <atomic>

namespace Corvane
{
template <typename T, int N>
class SpecializedAudioProcessorSplitterMerger;

/** Feeds one signal to two float processors and outputs gain 0 x the first plus
    gain 1 x the second. When one gain is 0 only the other path runs. The two
    processors are not owned; the owner sets both before any other call. */
template <>
class SpecializedAudioProcessorSplitterMerger<float, 2> : public SpecializedAudioProcessor<float>
{
public:
    explicit SpecializedAudioProcessorSplitterMerger(float sampleRate);
    ~SpecializedAudioProcessorSplitterMerger() override = default;

    void setProcessor(int index, SpecializedAudioProcessor<float>* processor);
    SpecializedAudioProcessor<float>* getProcessor(int index) const;

    /** Gains may change while blocks run: each block reads them once. */
    void setGain(int index, float gain);
    float getGain(int index) const;
    int getActiveIndex() const noexcept { return activeIndex.load(std::memory_order_relaxed); }

    void sampleRateChanged(float rate) override;
    void blockSizeChanged(int frames) override;
    void onReset() override;
    float getProcessingLatency() const override;
    void onTempoChanged(float bpm) override;

    using AudioProcessor::processActiveMono;
    using AudioProcessor::processActiveMonoToStereo;
    using AudioProcessor::processActiveMonoToDualMono;
    using AudioProcessor::processActiveStereo;
    using AudioProcessor::processActiveDualMono;
    void processActiveMono(const float* input, float* output, int frames) override;
    void processActiveMonoToStereo(const float* input, float* output0, float* output1, int frames) override;
    void processActiveMonoToDualMono(const float* input, float* output0, float* output1, int frames) override;
    void processActiveStereo(const float* input0, const float* input1, float* output0, float* output1,
                             int frames) override;
    void processActiveDualMono(const float* input0, const float* input1, float* output0, float* output1,
                               int frames) override;

private:
    struct Paths
    {
        bool single;
        int active;
        float gains[2];
    };

    Paths readPaths() const noexcept;
    template <typename Run>
    void runPaths(int numOutputs, float* output0, float* output1, int frames, Run&& run);
    template <typename Run>
    void runChunk(const Paths& paths, int numOutputs, float* output0, float* output1, int at, int frames, Run& run);

    SpecializedAudioProcessor<float>* processors[2] { nullptr, nullptr };
    std::atomic<float> gains[2] { 0.5f, 0.5f };
    std::atomic<int> activeIndex { 0 };
    std::atomic<bool> singlePath { false };
    TemporaryBufferHolder<float, 4, StandardAllocator> work;
};
} // namespace Corvane
