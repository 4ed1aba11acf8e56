#pragma once

#include "amp/power/LoadRecord.h"
#include "cabinet/ir/Zenit.h"
#include "cabinet/manager/PraxelCabinetManager.h"
#include "cabinet/model/Azimut4.h"
#include "core/Result.h"
#include "core/values/Variant.h"
#include "framework/processors/AudioBlockEpoch.h"
#include "framework/processors/PublishedRecord.h"
#include "framework/processors/SpecializedAudioProcessorSplitterMerger.h"
#include "framework/processors/TemporaryBufferHolder.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

/** The top processor's cabinet section: two cabinets, each per channel an
    internal model or a user impulse response, mixed by balance or spread by
    their panning, in single precision between the amplifier and the equaliser.

    Parameter and metadata threads change the paths, gains and mode while
    blocks run; the audio thread takes them as one published record at the
    start of each block of `blockEpoch`. A processor enters a path prepared at
    the mergers' rate, block size and tempo, never while a block may be inside it. */
class PraxelCabinetSection
{
public:
    using Merger = Corvane::SpecializedAudioProcessorSplitterMerger<float, 2>;
    using Convolver = Corvane::Zenit<float, 1, 1>;
    using CabinetPath = Corvane::SpecializedAudioProcessor<float>;

    /** Each cabinet's parameters, in the order of the host parameters from its first. */
    static constexpr int numCabinetParameters = 20;
    static constexpr int numPeakBands = 3;

    /** The section's block of the top processor's parameters, from its first. */
    struct Parameter
    {
        enum Value
        {
            cabinet1First = 0,
            cabinet2First = cabinet1First + numCabinetParameters,
            balance = cabinet2First + numCabinetParameters,
            processingMode = balance + 1,
            cabinet1PeakStatus = processingMode + 1,
            cabinet2PeakStatus = cabinet1PeakStatus + numPeakBands,
            numParameters = cabinet2PeakStatus + numPeakBands
        };
    };

    static Corvane::LoadRecord transparentLoadRecord() noexcept;

    PraxelCabinetSection(PraxelCabinetManager& cabinetManager, const Corvane::AudioBlockEpoch& blockEpoch,
                         float sampleRate);

    // Settings, from any thread but the audio thread.
    /** Parameter `index` of the block; true when it changed what the
        amplifier's load follows in pan mode (the balance or the mode). */
    bool parameterChanged(int index, float value);
    /** The model of the cabinet manager by name; anything else, the default cabinet. */
    void setModel(int cabinet, const Corvane::Variant& name);
    Corvane::Result validateImpulseResponse(int cabinet, const Corvane::Variant& path);
    void setImpulseResponse(int cabinet, const Corvane::Variant& path);
    void setExternal(int cabinet, bool external);
    void setPathOverride(int cabinet, int channel, CabinetPath* processor);
    void setForcedProcessingMode(int mode);

    Merger& getMerger(int channel) noexcept { return channel == 0 ? mergerLeft : mergerRight; }
    Corvane::Azimut4& getModel(int cabinet, int channel) noexcept { return *models[cabinet][channel]; }
    Convolver& getConvolver(int cabinet, int channel) noexcept { return *convolvers[cabinet][channel]; }
    Corvane::LoadRecord getLoadRecord(int cabinet) const noexcept;
    bool isPanMode() const noexcept { return panMode.load(std::memory_order_acquire); }
    float getLatency() const { return mergerLeft.getLatency(); }

    // Preparation, with no block running.
    void setSampleRate(float rate);
    void setBlockSize(int frames);
    void setTempo(float bpm);
    void reset();
    /** With no block running: what was set takes effect before the next block. */
    void settle();
    /** Offline rendering: cabinet rebuilds run on the audio thread, between blocks. */
    void setRebuildsOnOwnerThread(bool onOwner);
    void runOwnRequestedRebuilds();
    /** The most frames one call of the block routines takes. */
    int getCapacity() const noexcept;

    // Audio thread, inside a block of the epoch.
    void beginBlock() noexcept;
    /** Pan mode as the running block read it. */
    bool isPanning() const noexcept { return block.pan; }
    void processMono(double* channel, int frames) noexcept;
    /** Pan mode on one chain: both cabinets' halves, each placed by its panning. */
    void processPanned(double* channel0, double* channel1, int frames) noexcept;
    void processStereo(double* channel0, double* channel1, int frames) noexcept;

private:
    /** Paths, gains and chain routine, replaced whole. */
    struct Settings
    {
        Merger::Routing routing[2];
        bool pan = false;
        std::uint64_t version = 0;
    };

    void setParameter(int cabinet, int offset, float value);
    void setPeakStatus(int cabinet, int band, float value);
    void updateGains();
    CabinetPath* path(int cabinet, int channel) const noexcept;
    void publish(bool prepareNewPaths);
    void preparePath(CabinetPath& path, const Merger& merger);
    void forEachProcessor(const std::function<void(CabinetPath&)>& visit);
    bool processes() const noexcept;
    void runMerger(Merger& merger, double* channel, int frames) noexcept;
    void runMergerToStereo(Merger& merger, const double* input, double* output0, double* output1,
                           int frames) noexcept;

    PraxelCabinetManager& cabinetManager;
    const Corvane::AudioBlockEpoch& blockEpoch;
    std::unique_ptr<Corvane::Azimut4> models[2][2];
    std::unique_ptr<Convolver> convolvers[2][2];
    std::atomic<double> loadRecords[2][Corvane::LoadRecord::numValues];
    Merger mergerLeft;
    Merger mergerRight;
    // The models' parameter indices that the cabinet parameters drive, found by name once.
    int modelTargets[numCabinetParameters] {};
    int modelPeakStatus[numPeakBands] {};

    // Type changes, path overrides and preparation; never taken on the audio thread.
    std::mutex lock;
    // The mergers' tempo, for paths that join them.
    std::atomic<float> tempo { 120.0f };

    // The settings as parameter and metadata threads leave them.
    std::atomic<bool> panMode { false };
    std::atomic<float> balance { 0.5f };
    std::atomic<bool> external[2] { false, false };
    std::atomic<CabinetPath*> overrides[2][2] {};
    std::atomic<std::uint64_t> version { 0 };
    Corvane::PublishedRecord<Settings> settings { blockEpoch };
    // Audio thread only: the settings the running block uses.
    Settings block;
    std::uint64_t appliedVersion = ~std::uint64_t(0);

    Corvane::TemporaryBufferHolder<double, 4, Corvane::StandardAllocator> panSumBuffers;
    Corvane::TemporaryBufferHolder<float, 3, Corvane::StandardAllocator> floatBuffers;
};
