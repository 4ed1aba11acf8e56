#pragma once

#include "amp/power/LoadRecord.h"
#include "app/modules/PraxelModule.h"
#include "app/processor/PraxelCabinetSection.h"
#include "cabinet/manager/PraxelCabinetManager.h"
#include "core/containers/PointersArray.h"
#include "dsp/oversampling/PolyphaseIIROversamplerWrapper.h"
#include "effects/eq/BrelanzaGEQ9.h"
#include "framework/components/ReaderGate.h"
#include "framework/processors/AudioBlockEpoch.h"
#include "framework/processors/ProgrammableSpecializedAudioProcessor.h"
#include "framework/processors/ProgrammableSpecializedAudioProcessorGraph.h"
#include "framework/processors/TemporaryBufferHolder.h"
#include "ui/catalogue/PraxelNumbers.h"

#include <atomic>
#include <memory>
#include <mutex>

/** The fixed rig around the module slots: modules before, inside and after the
    oversampler in slot order, the cabinet section (`PraxelCabinetSection`: per
    cabinet an internal model or a user impulse response, per channel) and the
    graphic equaliser.

    Slot changes run on the controller's thread while blocks run. Every graph
    exists twice: blocks run one set while the other is brought to the new
    routing, then the sets trade places, so a block sees the old or the new
    routing whole. A slot change returns only once no block can still be inside
    a processor that left, so the caller may then pool, reload or delete it. */
class PraxelAudioProcessor : public Corvane::ProgrammableSpecializedAudioProcessor<double>
{
public:
    using Graph = Corvane::ProgrammableSpecializedAudioProcessorGraph<double>;
    using Oversampler = Corvane::PolyphaseIIROversamplerWrapper<double, 1>;
    using Instance = PraxelModule::Instance;
    using ModuleProcessor = PraxelModule::Instance::Processor;

    struct Parameter
    {
        enum Value
        {
            stompsStatus = 0,
            amplifierStatus = 1,
            cabinetStatus = 2,
            effectsStatus = 3,
            // The cabinet section's block (PraxelCabinetSection::Parameter).
            cabinetFirst = 4,
            cabinet1First = cabinetFirst + PraxelCabinetSection::Parameter::cabinet1First,
            cabinet2First = cabinetFirst + PraxelCabinetSection::Parameter::cabinet2First,
            cabsBalance = cabinetFirst + PraxelCabinetSection::Parameter::balance,
            cabsProcessingMode = cabinetFirst + PraxelCabinetSection::Parameter::processingMode,
            cabinet1PeakStatus = cabinetFirst + PraxelCabinetSection::Parameter::cabinet1PeakStatus,
            cabinet2PeakStatus = cabinetFirst + PraxelCabinetSection::Parameter::cabinet2PeakStatus,
            cabinetEnd = cabinetFirst + PraxelCabinetSection::Parameter::numParameters,
            geqStatus = 52,
            geqLevel = 62,
            numParameters = 63
        };
    };
    // The host parameters are bound to these numbers.
    static_assert(Parameter::cabinet2First == 24 && Parameter::cabsBalance == 44 && Parameter::cabsProcessingMode == 45
                  && Parameter::cabinet1PeakStatus == 46 && Parameter::cabinet2PeakStatus == 49
                  && Parameter::cabinetEnd == Parameter::geqStatus);

    /** The seven places where module processors run. */
    struct Place
    {
        enum Value
        {
            preLeft,
            preRight,
            oversampledLeft,
            oversampledRight,
            postMono,
            postMonoToStereo,
            postStereo,
            numPlaces
        };
    };

    static constexpr int numSlots = 18;
    static constexpr int retainedNodes = 16;

    // Program metadata of cabinet 0 (the first) or 1, and the two type values.
    static const Corvane::String& modelKey(int cabinet);
    static const Corvane::String& irPathKey(int cabinet);
    static const Corvane::String& typeKey(int cabinet);
    static const Corvane::String& internalType();
    static const Corvane::String& externalType();

    PraxelAudioProcessor(PraxelCabinetManager& cabinetManager, float sampleRate);
    ~PraxelAudioProcessor() override;

    // Slot changes, on the controller's thread; see the class note.
    void setSlotModule(int slot, Instance* instance);
    void clearSlot(int slot);
    void moveSlotModule(int from, int to);
    void rebuildRouting();
    Instance* getSlotModule(int slot) const;
    int getFirstOversampledSlot() const;

    void applySectionSwitches();
    void applyAmplifierLoadRecords();

    /** The graph of a place in the routing that blocks now run. */
    const Graph& getGraph(int place) const;
    Oversampler& getOversampler() noexcept { return oversampler; }
    Corvane::BrelanzaGEQ9& getEqualiser(int channel) noexcept { return channel == 0 ? equaliserLeft : equaliserRight; }
    const Corvane::AudioBlockEpoch& getBlockEpoch() const noexcept { return blockEpoch; }
    /** The cabinet section, for tests and measurements. */
    PraxelCabinetSection& getCabinetSection() noexcept { return cabinets; }
    const PraxelCabinetSection& getCabinetSection() const noexcept { return cabinets; }

    /** With no block running (preparation, a state restore): what was set
        takes effect before the next block, which then asks for no cabinet rebuild. */
    void settleCabinets() { cabinets.settle(); }
    /** Offline rendering runs the cabinets' rebuilds on the audio thread
        between blocks (runCabinetRebuilds), so every render sounds the same. */
    void setCabinetRebuildsOnAudioThread(bool onAudioThread) { cabinets.setRebuildsOnOwnerThread(onAudioThread); }
    void runCabinetRebuilds() { cabinets.runOwnRequestedRebuilds(); }

    // Audio-processor side.
    Corvane::Result validateSampleRate(float rate) override;
    void sampleRateChanged(float rate) override;
    void blockSizeChanged(int frames) override;
    void onReset() override;
    float getProcessingLatency() const override;
    /** The chain's latency in samples at the base rate when blocks take the
        route (a Praxel::Routing value); any thread. */
    float getRouteLatency(int route) const;
    void onTempoChanged(float bpm) override;
    void onInputBlockInfoChanged(int input, const BlockInfo& info) override;

    using Corvane::ProgrammableSpecializedAudioProcessor<double>::processActiveMono;
    using Corvane::ProgrammableSpecializedAudioProcessor<double>::processActiveMonoToStereo;
    using Corvane::ProgrammableSpecializedAudioProcessor<double>::processActiveStereo;
    void processActiveMono(const double* input, double* output, int frames) override;
    void processActiveMonoToStereo(const double* input, double* output0, double* output1, int frames) override;
    void processActiveStereo(const double* input0, const double* input1, double* output0, double* output1,
                             int frames) override;

    // Component side.
    Corvane::Result validateMetadata(const Corvane::String& key, const Corvane::Variant& value) override;
    void parameterChanged(int index, float value) override;
    void metadataChanged(const Corvane::String& key, const Corvane::Variant& value) override;

private:
    /** Which of the two graph sets blocks run: `active` for the next block,
        `block` as the running block read it (audio thread only). */
    struct RoutingSelector
    {
        std::atomic<int> active { 0 };
        int block = 0;
    };

    /** One place's two graphs, run as the selector says. */
    class GraphPair : public Corvane::SpecializedAudioProcessor<double>
    {
    public:
        GraphPair(int numInputs, int numOutputs, float rate, const RoutingSelector& selector);

        Graph& get(int set) noexcept { return *graphs[set]; }
        const Graph& get(int set) const noexcept { return *graphs[set]; }

        void sampleRateChanged(float rate) override;
        void blockSizeChanged(int frames) override;
        void onReset() override;
        float getProcessingLatency() const override;
        void onTempoChanged(float bpm) override;
        void onInputBlockInfoChanged(int input, const BlockInfo& info) override;

        using Corvane::SpecializedAudioProcessor<double>::processActiveMono;
        using Corvane::SpecializedAudioProcessor<double>::processActiveMonoToStereo;
        using Corvane::SpecializedAudioProcessor<double>::processActiveStereo;
        using Corvane::SpecializedAudioProcessor<double>::processActiveDualMono;
        void processActiveMono(const double* input, double* output, int frames) override;
        void processActiveMonoToStereo(const double* input, double* output0, double* output1, int frames) override;
        void processActiveStereo(const double* input0, const double* input1, double* output0, double* output1,
                                 int frames) override;
        void processActiveDualMono(const double* input0, const double* input1, double* output0, double* output1,
                                   int frames) override;

    private:
        const RoutingSelector& selector;
        std::unique_ptr<Graph> graphs[2];
    };

    /** Where each place wants which processor, by slot. */
    struct Targets
    {
        ModuleProcessor* processors[Place::numPlaces][numSlots] {};
    };

    GraphPair& pair(int place) noexcept;
    const GraphPair& pair(int place) const noexcept;
    Targets computeTargets() const;
    bool removeDomainChanges(Targets& targets) const;
    bool isRunningIn(int set, const ModuleProcessor* processor, bool oversampled) const;
    void syncSet(int set, const Targets& targets, int runningSet);
    void applyRouting(const Targets& targets);
    void publishRouted();
    void applyPendingTempo();
    // With routingLock held.
    float measureLatency(int route) const;

    void setCabinetType(int cabinet, const Corvane::Variant& value);

    void beginBlock() noexcept;
    template <typename Chunk>
    void runBlock(int frames, Chunk&& chunk) noexcept;
    int chunkCapacity() const noexcept;
    void announceInputs(GraphPair& graph, int numInputs, int frames) noexcept;
    void monoChunk(const double* input, double* output, int frames) noexcept;
    void monoToStereoChunk(const double* input, double* output0, double* output1, int frames) noexcept;
    void stereoChunk(const double* input0, const double* input1, double* output0, double* output1,
                     int frames) noexcept;

    // Declared first: the graphs read the selector, the cabinet section the epoch.
    RoutingSelector selector;
    Corvane::AudioBlockEpoch blockEpoch;
    GraphPair preGraphLeft;
    GraphPair preGraphRight;
    GraphPair postGraphMono;
    GraphPair postGraphMonoToStereo;
    GraphPair postGraphStereo;
    Oversampler oversampler;
    GraphPair* oversampledGraphLeft = nullptr;  // owned by the oversampler
    GraphPair* oversampledGraphRight = nullptr; // owned by the oversampler
    PraxelCabinetSection cabinets;
    Corvane::BrelanzaGEQ9 equaliserLeft;
    Corvane::BrelanzaGEQ9 equaliserRight;
    Corvane::PointersArray<Instance> slots { numSlots };

    // The instances the routing holds, for the section switches and load
    // records, which may run on any thread; a slot change waits for readers.
    std::atomic<Instance*> routed[numSlots] {};
    mutable Corvane::ReaderGate routedReaders;

    // Slot changes and preparation; never taken on the audio thread.
    mutable std::mutex routingLock;
    std::atomic<float> pendingTempo { 120.0f };
    std::atomic<float> appliedTempo { 120.0f };
    mutable std::atomic<float> cachedLatency[Praxel::Routing::numModes] { 0.0f, 0.0f, 0.0f };

    // Copies of the section switches, which other threads read while one changes them.
    std::atomic<float> sectionSwitches[4] { 0.5f, 0.5f, 0.5f, 0.5f };

    Corvane::TemporaryBufferHolder<double, 2, Corvane::StandardAllocator> inputBlockBuffers;
    // The inputs announced for the host block, and how far into it the calls have come.
    BlockInfo announced[2];
    int announcedCopied[2] { 0, 0 };
    int announcedOffset = 0;
};
