#pragma once

#include "core/containers/Array.h"
#include "core/containers/OwnedPointersArray.h"
#include "core/memory/AlignedMemory.h"
#include "core/threads/ConcurrentObject.h"
#include "framework/processors/CrossfadeBlock.h"
#include "framework/processors/ProgrammableSpecializedAudioProcessor.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <memory>
#include <mutex>

namespace Corvane
{
/** Two instances of one processor shown as one, so that parameters that cannot
    change inside a running instance without a jump (a delay time, a microphone
    position) change by crossfading: the standby instance takes the new values
    and the output fades over to it, after which the two swap roles.

    Changes of registered parameters are only published on the changing thread
    (editor, MIDI or automation, several at once); the audio thread takes them at
    the start of a block in which no fade runs, so several changes made before one
    block share one fade. Every other change reaches both instances at once.

    Between fades the standby instance may hold no storage (a delay's lines):
    a change of a registered parameter gives it back on the changing thread
    before it is published, and releaseIdleStorage takes it again, on the
    message thread, once a fade has ended and nothing waits. A pair that waits
    unused (releaseProcessingStorage) gives back the active instance's storage
    too, until restoreProcessingStorage. */
template <typename T>
class SpecializedAudioProcessorCrossfader : public ProgrammableSpecializedAudioProcessor<T>
{
public:
    using Instance = ProgrammableSpecializedAudioProcessor<T>;

    /** A change of one registered parameter, handed to the audio thread. */
    struct ParameterChange
    {
        int parameterIndex;
        float value;
    };

    SpecializedAudioProcessorCrossfader(std::unique_ptr<Instance> first, std::unique_ptr<Instance> second,
                                        float fadeMilliseconds, int curve)
        : Instance(first->getNumInputs(), first->getNumOutputs(), first->getSampleRate(), first->getName(),
                   first->getNumParameters()),
          instances { std::move(first), std::move(second) },
          curveType(curve),
          fadeDuration(fadeMilliseconds)
    {
        Instance& source = *instances[0];
        fadeLength = lengthOf(fadeMilliseconds, source.getSampleRate());
        fadeStep = T(1) / static_cast<T>(fadeLength);
        this->setForcedProcessingMode(source.getForcedProcessingMode(), true);
        this->setProcessingMode(source.getProcessingMode());
        this->setChannelLayout(source.getChannelLayout());
        for (int i = 0; i < source.getNumParameters(); ++i)
            this->declareParameter(i, source.getParameterName(i), source.getParameterDefaultValue(i),
                                   source.getParameterRange(i));
        for (const auto& entry : source.getProgram().getMetadata())
            this->declareMetadata(entry.key, entry.value.value);
        this->applyAll();
        standbyReleasable = getStandbyProcessor().releaseProcessingStorage();
        if (standbyReleasable)
            storage.store(Storage::released, std::memory_order_seq_cst);
    }

    ~SpecializedAudioProcessorCrossfader() override
    {
        instances[1 - active()].reset();
        instances[active()].reset();
        freeAligned(standbyOutput[0]);
        freeAligned(standbyOutput[1]);
    }

    /** Registers a parameter for crossfading; set-up only, before audio runs. */
    void addCrossfadedParameter(int parameterIndex)
    {
        if (crossfadedIndices.contains(parameterIndex))
            return;
        crossfadedIndices.add(parameterIndex);
        pendingChanges.add(new ConcurrentObject<ParameterChange>({ parameterIndex, -1.0f }));
    }

    Instance& getActiveProcessor() const noexcept { return *instances[active()]; }
    Instance& getStandbyProcessor() const noexcept { return *instances[1 - active()]; }
    bool isCrossfading() const noexcept { return crossfading; }
    int getFadeLength() const noexcept { return fadeLength; }
    int getFadePosition() const noexcept { return fadePosition.load(std::memory_order_relaxed); }
    int getNumCrossfadedParameters() const noexcept { return pendingChanges.size(); }
    // The registered parameters in the order they were added.
    int getCrossfadedParameterIndex(int slot) const noexcept { return crossfadedIndices[slot]; }
    int getCurveType() const noexcept { return curveType; }
    /** The standby instance holds its storage (always, for one that has none to give back). */
    bool standbyHoldsStorage() const noexcept
    {
        return storage.load(std::memory_order_acquire) != Storage::released;
    }

    /** Message thread: a standby that no fade needs gives back its storage. */
    void releaseIdleStorage() override
    {
        getActiveProcessor().releaseIdleStorage();
        if (!standbyReleasable)
            return;
        const std::lock_guard<std::mutex> lock(storageMutex);
        releaseIdleStandby();
    }

    /** A pair that is not processed for a while (an instance waiting in a pool):
        the active instance gives back its storage, and so does the standby
        unless a fade or a change waiting for one needs it. */
    bool releaseProcessingStorage() override
    {
        const std::lock_guard<std::mutex> lock(storageMutex);
        const bool released = getActiveProcessor().releaseProcessingStorage();
        return (standbyReleasable && releaseIdleStandby()) || released;
    }

    /** The active instance's storage back, cleared; the standby takes its own
        when a change will fade into it, as between fades. */
    void restoreProcessingStorage() override
    {
        const std::lock_guard<std::mutex> lock(storageMutex);
        getActiveProcessor().restoreProcessingStorage();
    }

    /** No block running (preparation, a state restore), or the audio thread
        in a reset: changes waiting for the audio thread reach both instances
        now and a fade under way ends, so the next block starts from what was
        set instead of fading to it. */
    void settle()
    {
        Instance& current = getActiveProcessor();
        Instance& standby = getStandbyProcessor();
        // The standby is claimed as a block claims it (a reset runs on the audio
        // thread), so it keeps its storage while it takes the values; a fade
        // holds the claim already. A standby that gave its storage back has
        // nothing waiting for it.
        int expected = Storage::idle;
        if (!crossfading && !storage.compare_exchange_strong(expected, Storage::claimed, std::memory_order_seq_cst))
            return;
        // The active instance keeps its role and takes what the fade led to:
        // settling twice sounds as settling once.
        if (crossfading)
        {
            copyCrossfadedValues(standby, current);
            crossfading = false;
            fadePosition.store(0, std::memory_order_relaxed);
        }
        for (int i = 0; i < pendingChanges.size(); ++i)
        {
            auto* slot = pendingChanges[i];
            if (!slot->take())
                continue;
            const ParameterChange change = slot->get();
            if (differs(change.value, current.getParameterValue(change.parameterIndex)))
                current.setParameterValue(change.parameterIndex, change.value);
            if (differs(change.value, standby.getParameterValue(change.parameterIndex)))
                standby.setParameterValue(change.parameterIndex, change.value);
        }
        storage.store(Storage::idle, std::memory_order_seq_cst);
    }

    /** When a fade starts, the standby instance first copies the active one's processing state. */
    bool copyStateOnFade = false;

    // ---- processor side

    void sampleRateChanged(float newRate) override
    {
        const float oldRate = getActiveProcessor().getSampleRate();
        if (oldRate > 0.0f)
            fadeDuration = std::max(0.0f, static_cast<float>(fadeLength) / oldRate * 1000.0f);
        fadeLength = lengthOf(fadeDuration, newRate);
        fadeStep = T(1) / static_cast<T>(fadeLength);
        fadePosition.store(0, std::memory_order_relaxed);
        getActiveProcessor().setSampleRate(newRate);
        getStandbyProcessor().setSampleRate(newRate);
    }

    void blockSizeChanged(int frames) override
    {
        getActiveProcessor().setBlockSize(frames);
        getStandbyProcessor().setBlockSize(frames);
        int capacity = 1;
        while (capacity < frames && capacity < (1 << 30))
            capacity <<= 1;
        if (capacity <= standbyOutputCapacity)
            return;
        for (auto*& buffer : standbyOutput)
        {
            freeAligned(buffer);
            buffer = allocateAligned<T>(static_cast<std::size_t>(capacity));
        }
        standbyOutputCapacity = capacity;
    }

    void onReset() override
    {
        // A fade under way ends at its target, as endFade would take it there:
        // a reset instance plays what was set, as a fresh one does.
        settle();
        getActiveProcessor().reset();
        getStandbyProcessor().reset();
        fadePosition.store(0, std::memory_order_relaxed);
    }

    bool isChannelLayoutSupported(int layout) const override
    {
        return getActiveProcessor().isChannelLayoutSupported(layout);
    }

    float getProcessingLatency() const override { return 0.0f; }
    float getBypassLatency() const override { return 0.0f; }

    void onTempoChanged(float bpm) override
    {
        getActiveProcessor().setTempo(bpm);
        getStandbyProcessor().setTempo(bpm);
    }

    void onForcedProcessingModeChanged(int mode) override
    {
        getActiveProcessor().setForcedProcessingMode(mode, true);
        getStandbyProcessor().setForcedProcessingMode(mode, true);
    }

    void onProcessingModeChanged(int mode) override
    {
        getActiveProcessor().setProcessingMode(mode);
        getStandbyProcessor().setProcessingMode(mode);
    }

    void onChannelLayoutChanged(int layout) override
    {
        getActiveProcessor().setChannelLayout(layout);
        getStandbyProcessor().setChannelLayout(layout);
    }

    using AudioProcessor::processActiveMono;
    using AudioProcessor::processActiveMonoToStereo;
    using AudioProcessor::processActiveMonoToDualMono;
    using AudioProcessor::processActiveStereo;
    using AudioProcessor::processActiveDualMono;

    void processActiveMono(const T* input, T* output, int frames) override
    {
        processBlock(1, output, nullptr, frames,
                     [&](Instance& p, int at, int count, T* out0, T*) { p.processMono(input + at, out0, count); });
    }

    void processActiveMonoToStereo(const T* input, T* output0, T* output1, int frames) override
    {
        processBlock(2, output0, output1, frames, [&](Instance& p, int at, int count, T* out0, T* out1) {
            p.processMonoToStereo(input + at, out0, out1, count);
        });
    }

    void processActiveMonoToDualMono(const T* input, T* output0, T* output1, int frames) override
    {
        processBlock(2, output0, output1, frames, [&](Instance& p, int at, int count, T* out0, T* out1) {
            p.processMonoToDualMono(input + at, out0, out1, count);
        });
    }

    void processActiveStereo(const T* input0, const T* input1, T* output0, T* output1, int frames) override
    {
        processBlock(2, output0, output1, frames, [&](Instance& p, int at, int count, T* out0, T* out1) {
            p.processStereo(input0 + at, input1 + at, out0, out1, count);
        });
    }

    void processActiveDualMono(const T* input0, const T* input1, T* output0, T* output1, int frames) override
    {
        processBlock(2, output0, output1, frames, [&](Instance& p, int at, int count, T* out0, T* out1) {
            p.processDualMono(input0 + at, input1 + at, out0, out1, count);
        });
    }

    // ---- component side

    bool validateParameter(int index, float value) override
    {
        return getActiveProcessor().validateParameter(index, value);
    }

    Result validateMetadata(const String& key, const Variant& value) override
    {
        return getActiveProcessor().validateMetadata(key, value);
    }

    void parameterChanged(int index, float value) override
    {
        const int slot = crossfadedIndices.indexOf(index);
        if (slot >= 0)
        {
            publishing.fetch_add(1, std::memory_order_seq_cst);
            if (storage.load(std::memory_order_seq_cst) == Storage::released)
            {
                const std::lock_guard<std::mutex> lock(storageMutex);
                // No fade runs while the standby holds nothing, so the roles stay put
                // and nothing waits: a value the active instance has would be dropped.
                if (storage.load(std::memory_order_seq_cst) == Storage::released)
                {
                    if (!differs(value, getActiveProcessor().getParameterValue(index)))
                    {
                        publishing.fetch_sub(1, std::memory_order_seq_cst);
                        return;
                    }
                    getStandbyProcessor().restoreProcessingStorage();
                    storage.store(Storage::idle, std::memory_order_seq_cst);
                }
            }
            pendingChanges[slot]->publish({ index, value });
            publishing.fetch_sub(1, std::memory_order_seq_cst);
            return;
        }
        getActiveProcessor().setParameterValue(index, value);
        getStandbyProcessor().setParameterValue(index, value);
    }

    void parameterDefaultChanged(int index, float value) override
    {
        getActiveProcessor().setParameterDefaultValue(index, value);
        getStandbyProcessor().setParameterDefaultValue(index, value);
    }

    void parameterRangeChanged(int index, const ParameterRange& range) override
    {
        getActiveProcessor().setParameterRange(index, range);
        getStandbyProcessor().setParameterRange(index, range);
    }

    void parameterFlagsChanged(int index, uint64 flags) override
    {
        getActiveProcessor().addParameterFlags(index, flags);
        getStandbyProcessor().addParameterFlags(index, flags);
    }

    void defaultsStored() override
    {
        getActiveProcessor().storeCurrentAsDefault();
        getStandbyProcessor().storeCurrentAsDefault();
    }

    void metadataChanged(const String& key, const Variant& value) override
    {
        getActiveProcessor().setMetadataValue(key, value);
        getStandbyProcessor().setMetadataValue(key, value);
    }

    void metadataFlagsChanged(const String& key, uint64 flags) override
    {
        getActiveProcessor().addMetadataFlags(key, flags);
        getStandbyProcessor().addMetadataFlags(key, flags);
    }

private:
    // ceil in single precision; a length outside 1 .. INT_MAX becomes 1, so the step stays defined.
    static int lengthOf(float milliseconds, float rate) noexcept
    {
        const float frames = std::ceil(milliseconds * rate / 1000.0f);
        if (!(frames >= 1.0f) || frames > 2147483520.0f)
            return 1;
        return static_cast<int>(frames);
    }

    int active() const noexcept { return activeIndex.load(std::memory_order_acquire); }

    static bool differs(float a, float b) noexcept { return !(a == b); }

    // With storageMutex held: true when the standby gave its storage back now.
    bool releaseIdleStandby()
    {
        int expected = Storage::idle;
        if (!storage.compare_exchange_strong(expected, Storage::released, std::memory_order_seq_cst))
            return false;
        // A change on its way to a slot, or waiting in one, will fade into the standby.
        bool waiting = publishing.load(std::memory_order_seq_cst) != 0;
        for (int i = 0; i < pendingChanges.size() && !waiting; ++i)
            waiting = pendingChanges[i]->hasPending();
        if (waiting || !getStandbyProcessor().releaseProcessingStorage())
        {
            storage.store(Storage::idle, std::memory_order_seq_cst);
            return false;
        }
        return true;
    }

    void takePendingChanges()
    {
        // The standby is claimed first, so that its storage stays while it may be faded in.
        int expected = Storage::idle;
        if (!storage.compare_exchange_strong(expected, Storage::claimed, std::memory_order_seq_cst))
            return;
        takeClaimedChanges();
        if (!crossfading)
            storage.store(Storage::idle, std::memory_order_seq_cst);
    }

    void takeClaimedChanges()
    {
        Instance& current = getActiveProcessor();
        Instance& standby = getStandbyProcessor();
        for (int i = 0; i < pendingChanges.size(); ++i)
        {
            auto* slot = pendingChanges[i];
            if (!slot->take())
                continue;
            const ParameterChange change = slot->get();
            if (differs(change.value, current.getParameterValue(change.parameterIndex)))
            {
                standby.setParameterValue(change.parameterIndex, change.value);
                crossfading = true;
            }
        }
        if (crossfading && copyStateOnFade)
            standby.copyStateForCrossfade(current);
    }

    // The crossfaded parameters' values of one instance, where the other's differ.
    void copyCrossfadedValues(Instance& from, Instance& to)
    {
        for (int i = 0; i < pendingChanges.size(); ++i)
        {
            const int index = crossfadedIndices[i];
            const float value = from.getParameterValue(index);
            if (differs(to.getParameterValue(index), value))
                to.setParameterValue(index, value);
        }
    }

    void endFade()
    {
        Instance& outgoing = getActiveProcessor();
        Instance& incoming = getStandbyProcessor();
        copyCrossfadedValues(incoming, outgoing);
        activeIndex.store(1 - active(), std::memory_order_release);
        outgoing.reset();
        crossfading = false;
        fadePosition.store(0, std::memory_order_relaxed);
        storage.store(Storage::idle, std::memory_order_seq_cst);
    }

    // run(instance, offset, count, out0, out1) processes `count` frames of the
    // caller's input from `offset` on into the given outputs. A block longer than
    // the standby buffers (a caller that broke its word) runs in pieces.
    template <typename Run>
    void processBlock(int numOutputs, T* output0, T* output1, int frames, Run&& run)
    {
        const int chunk = standbyOutputCapacity > 0 ? standbyOutputCapacity : frames;
        for (int at = 0; at < frames; at += chunk)
        {
            const int count = std::min(chunk, frames - at);
            processChunk(numOutputs, output0 + at, numOutputs == 2 ? output1 + at : nullptr, at, count, run);
        }
    }

    template <typename Run>
    void processChunk(int numOutputs, T* output0, T* output1, int at, int frames, Run& run)
    {
        // Without standby buffers (no block size set yet) changes wait in their slots.
        if (!crossfading && standbyOutputCapacity > 0)
            takePendingChanges();
        if (!crossfading)
        {
            run(getActiveProcessor(), at, frames, output0, output1);
            return;
        }

        run(getStandbyProcessor(), at, frames, standbyOutput[0], standbyOutput[1]);
        run(getActiveProcessor(), at, frames, output0, output1);
        const int position = fadePosition.load(std::memory_order_relaxed);
        const T start = static_cast<T>(position) * fadeStep;
        crossfadeBlock(output0, standbyOutput[0], frames, fadeStep, curveType, start);
        if (numOutputs == 2)
            crossfadeBlock(output1, standbyOutput[1], frames, fadeStep, curveType, start);

        const int advanced = position + frames;
        fadePosition.store(advanced, std::memory_order_relaxed);
        if (advanced >= fadeLength)
            endFade();
    }

    std::unique_ptr<Instance> instances[2];
    std::atomic<int> activeIndex { 0 };
    OwnedPointersArray<ConcurrentObject<ParameterChange>> pendingChanges { 16 };
    // The parameter of each slot, fixed at registration; producers find their slot here.
    Array<int> crossfadedIndices { 16 };
    bool crossfading = false;
    int curveType;
    float fadeDuration;
    int fadeLength = 1;
    std::atomic<int> fadePosition { 0 };
    T fadeStep = T(1);
    T* standbyOutput[2] { nullptr, nullptr };
    int standbyOutputCapacity = 0;

    // Whether the standby holds its storage: released (none; no fade can start),
    // idle (held, between fades) or claimed (the audio thread takes changes or fades).
    struct Storage
    {
        enum Value : int
        {
            released,
            idle,
            claimed
        };
    };
    std::atomic<int> storage { Storage::idle };
    std::atomic<int> publishing { 0 };
    bool standbyReleasable = false;
    // Serialises giving back and taking storage; the audio thread never takes it.
    std::mutex storageMutex;
};
} // namespace Corvane
