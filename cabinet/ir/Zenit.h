#pragma once

#include "cabinet/ir/ConvolverHandOver.h"
#include "cabinet/ir/IRCabinetDualChannelProcessor.h"
#include "cabinet/ir/UserImpulseResponse.h"
#include "core/threads/CriticalSection.h"
#include "framework/processors/ProgrammableSpecializedAudioProcessor.h"
#include "framework/processors/TemporaryBufferHolder.h"

#include <atomic>

namespace Corvane
{

/** The cabinet that plays an impulse-response file chosen by the user.

    The direct chain runs the signal through two IR cabinet channels
    (resonance, delay, input level and polarity, convolution, high-pass and
    low-pass, output level). The file named by the metadata "IRPath0" is read
    whole when it is set, checked, kept in memory and resampled to the
    processing rate, normalised in level and polarity. "Consolidate" freezes
    the whole chain into one rendered response, which then runs alone.

    Every setting arrives on the setting thread and is serialised there; the
    audio thread only adopts prepared convolvers and reads single values. */
template <typename T, int NumIRs, int Flavour>
class Zenit : public ProgrammableSpecializedAudioProcessor<float>
{
    static_assert(sizeof(T) == sizeof(float) && NumIRs == 1 && Flavour == 1, "the one-IR float cabinet only");

public:
    using DualChannel = IRCabinetDualChannelProcessor<float, 1>;
    using ConvolverSlot = ConvolverHandOver;

    /** Parameter positions within an IR's ten; "Consolidate" follows the last IR's. */
    struct Parameter
    {
        enum Value
        {
            status = 0,
            inputLevel = 1,
            resonance = 2,
            hpfFrequency = 3,
            lpfFrequency = 4,
            delay = 5,
            panning = 6,
            outputLevel = 7,
            phase = 8,
            solo = 9,
            consolidate = 10
        };
    };

    static constexpr int parametersPerIR = 10;
    static constexpr int numParameters = NumIRs * parametersPerIR + 1;

    /** The rendered chain with its four convolver slots: 0 and 1 for the
        mono, mono-to-stereo and dual-mono layouts, 2 and 3 for stereo. */
    struct ConsolidationSet
    {
        explicit ConsolidationSet(float sampleRate) : processor(sampleRate, false) {}
        DualChannel processor;
        ConvolverSlot slots[4];
        int blockSize = 64;
    };

    Zenit(const String& name, float sampleRate);
    ~Zenit() override;

    static String metadataKey(int irIndex);
    /** The IR index named by a metadata key, or -1. */
    static int irIndexOf(const String& key);

    Result validateMetadata(const String& key, const Variant& value) override;
    void parameterChanged(int index, float value) override;
    void metadataChanged(const String& key, const Variant& value) override;

    void sampleRateChanged(float newRate) override;
    void blockSizeChanged(int newFrames) override;
    void onReset() override;

    using AudioProcessor::processActiveMono;
    using AudioProcessor::processActiveMonoToStereo;
    using AudioProcessor::processActiveStereo;
    using AudioProcessor::processActiveDualMono;
    void processActiveMono(const float* input, float* output, int frames) override;
    void processActiveMonoToStereo(const float* input, float* output0, float* output1, int frames) override;
    void processActiveStereo(const float* input0, const float* input1, float* output0, float* output1,
                             int frames) override;
    void processActiveDualMono(const float* input0, const float* input1, float* output0, float* output1,
                               int frames) override;

    bool isConsolidated() const noexcept { return consolidated.load(std::memory_order_relaxed); }
    const DualChannel& getDirect() const noexcept { return direct; }
    DualChannel& getDirect() noexcept { return direct; }
    ConsolidationSet& getConsolidation() noexcept { return consolidation; }
    /** The response at the processing rate that the channels were last given (empty: none). */
    std::vector<float> getLoadedResponse() const;

private:
    template <typename Visit>
    void forEachChannel(Visit&& visit);
    void applyProcessingMode();
    void applyResponse();
    void render();
    int chunkFrames() const noexcept;
    void processTwoInputs(bool dualMono, const float* input0, const float* input1, float* output0, float* output1,
                          int frames);

    DualChannel direct;
    TemporaryBufferHolder<float, 2, StandardAllocator> inputScratch;
    TemporaryBufferHolder<float, 1, StandardAllocator> chainOutA;
    TemporaryBufferHolder<float, 1, StandardAllocator> chainOutB;
    ConsolidationSet consolidation;
    std::atomic<bool> consolidated { false };
    bool status[NumIRs] = { true };
    bool solo[NumIRs] = { false };

    // Writer side: every setting, load and render holds it; the audio thread never does.
    CriticalSection settingsLock;
    UserImpulseResponse source;
    UserImpulseResponse validated;
    std::vector<float> loadedResponse;
};

extern template class Zenit<float, 1, 1>;

} // namespace Corvane
