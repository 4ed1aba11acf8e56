#pragma once

#include "framework/processors/AudioBlockEpoch.h"
#include "framework/processors/PublishedRecord.h"
#include "framework/processors/SpecializedAudioProcessor.h"
#include "framework/processors/TemporaryBufferHolder.h"

#include <atomic>
#include <cstdint>

namespace Corvane
{
template <typename T, int N>
class SpecializedAudioProcessorSplitterMerger;

/** Feeds one signal to two float processors and outputs gain 0 x the first plus
    gain 1 x the second. When one gain is 0 only the other path runs. The two
    processors are not owned; the owner sets both before any other call.

    Both paths and both gains form one routing, published whole from any
    thread and read once per block, so a block never runs one path's
    processor under the other's gain. */
template <>
class SpecializedAudioProcessorSplitterMerger<float, 2> : public SpecializedAudioProcessor<float>
{
public:
    explicit SpecializedAudioProcessorSplitterMerger(float sampleRate);
    ~SpecializedAudioProcessorSplitterMerger() override = default;

    using Processor = SpecializedAudioProcessor<float>;

    struct Routing
    {
        Processor* processors[2] { nullptr, nullptr };
        float gains[2] { 0.5f, 0.5f };
    };

    /** Publishes paths and gains together; a block sees the old or the new routing. */
    void setRouting(const Routing& routing);
    Routing getRouting() const noexcept;

    /** One path or gain changed, the rest kept; setting what is there does nothing. */
    void setProcessor(int index, Processor* processor);
    Processor* getProcessor(int index) const;
    void setGain(int index, float gain);
    float getGain(int index) const;
    int getActiveIndex() const noexcept;

    /** True once no block that may have run on a routing replaced before now still runs. */
    bool isPastLatestChange() const noexcept;
    /** Returns once isPastLatestChange holds (at once when no block runs). */
    void waitForLatestChange() const noexcept;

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
        Routing routing;
        bool single = false;
        int active = 0;
    };

    template <typename Run>
    void runPaths(int numOutputs, float* output0, float* output1, int frames, Run&& run);
    template <typename Run>
    void runChunk(const Paths& paths, int numOutputs, float* output0, float* output1, int at, int frames, Run& run);
    template <typename Visit>
    void forEachPath(Visit&& visit) const;

    AudioBlockEpoch blockEpoch;
    PublishedRecord<Paths> paths { blockEpoch };
    // The latest routing for the housekeeping calls, which may come from any thread.
    std::atomic<Processor*> latestPaths[2] { nullptr, nullptr };
    std::atomic<float> latestGains[2] { 0.5f, 0.5f };
    std::atomic<int> latestActive { 0 };
    TemporaryBufferHolder<float, 4, StandardAllocator> work;
};
} // namespace Corvane
