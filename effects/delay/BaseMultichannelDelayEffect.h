#pragma once

#include "core/text/String.h"
#include "dsp/delay/DelayLine.h"
#include "framework/components/ParameterRange.h"
#include "framework/processors/ProcessingMode.h"
#include "framework/processors/ProgrammableSpecializedAudioProcessor.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace Corvane
{
/** Base of the delays: two lines, the tempo divisions, the common parameters
    (status, time, tempo, sync, feedback, dry, wet, tail spillover), the rule
    from a time or a division to samples, and the tail on bypass.

    Parameter changes arrive on any thread. The handler only records the value;
    the audio thread applies recorded values (and requested resets) at the start
    of its next block, so no setting, filter or line changes under it. The lines
    are sized for the longest delay when the rate is set and never reallocated
    by a parameter, tempo or sync change: longer delays are clamped. */
template <typename T, int N, template <typename> class Line>
class BaseMultichannelDelayEffect : public ProgrammableSpecializedAudioProcessor<T>
{
    static_assert(N == 2, "the delays of this family are stereo");

public:
    enum Parameters
    {
        statusParameter,
        delayTimeParameter,
        delayTempoParameter,
        bpmSyncParameter,
        feedbackParameter,
        dryLevelParameter,
        wetLevelParameter,
        tailSpilloverParameter,
        numBaseParameters
    };

    static constexpr int maximumParameters = 64;
    static constexpr int numDivisions = 21;
    // The stereo offset a subclass may add on top of the longest time.
    static constexpr double maximumDeviationMs = 15.0;

    /** Without withLines the lines start released: an engine that is made idle. */
    BaseMultichannelDelayEffect(const String& name, int numParameters, double minimumDelayMs, double maximumDelayMs,
                                float rate, bool withLines = true)
        : ProgrammableSpecializedAudioProcessor<T>(2, 2, rate, name, numParameters),
          maximumLineMs(3.0 * maximumDelayMs + maximumDeviationMs),
          maximumLineDelay(DelayLine<T>::samplesFor(static_cast<double>(rate) * maximumLineMs / 1000.0)),
          lines {Line<T>(44100.0f, initialLineDelay(rate, 3.0 * maximumDelayMs + maximumDeviationMs), withLines),
                 Line<T>(44100.0f, initialLineDelay(rate, 3.0 * maximumDelayMs + maximumDeviationMs), withLines)}
    {
        CORVANE_ASSERT(numParameters >= numBaseParameters && numParameters <= maximumParameters);
        const int32 maxSamples = DelayLine<T>::samplesFor(static_cast<double>(rate) * maximumDelayMs / 1000.0);
        for (auto& line : lines)
            line.changeDelay(std::min(maxSamples, line.getCapacity() - 1));

        static constexpr float divisions[numDivisions] = {
            1.0f / 48.0f, 1.0f / 32.0f, 3.0f / 64.0f, 1.0f / 24.0f, 1.0f / 16.0f, 3.0f / 32.0f, 1.0f / 12.0f,
            1.0f / 8.0f,  3.0f / 16.0f, 1.0f / 6.0f,  1.0f / 4.0f,  3.0f / 8.0f,  1.0f / 3.0f,  1.0f / 2.0f,
            3.0f / 4.0f,  2.0f / 3.0f,  1.0f,         3.0f / 2.0f,  4.0f / 3.0f,  2.0f,         3.0f};
        std::memcpy(divisionTable, divisions, sizeof(divisions));
        for (auto& v : pendingValues)
            v.store(0.0f, std::memory_order_relaxed);

        const ParameterRange unit(0.0f, 1.0f);
        declare(statusParameter, "Status", 1.0f, unit);
        declare(delayTimeParameter, "Delay Time", 0.5f,
                ParameterRange(static_cast<float>(minimumDelayMs), static_cast<float>(maximumDelayMs)));
        declare(delayTempoParameter, "Delay Tempo", 0.5f, unit);
        declare(bpmSyncParameter, "BPM Sync", 0.0f, unit);
        declare(feedbackParameter, "Feedback", static_cast<float>(feedbackGain), unit);
        declare(dryLevelParameter, "Dry Level", static_cast<float>(dryGain), unit);
        declare(wetLevelParameter, "Wet Level", static_cast<float>(wetGain), unit);
        declare(tailSpilloverParameter, "Tail Spillover", 0.0f, unit);
        this->applyAll();
        applyPendingChanges();
    }

    ~BaseMultichannelDelayEffect() override = default;

    /** Runs on the audio thread before each block: a requested reset, then the
        recorded parameter values in index order. Also safe wherever no block runs. */
    void applyPendingChanges()
    {
        const bool wasReset = resetPending.exchange(false, std::memory_order_acquire);
        if (wasReset)
            resetNow();
        std::uint64_t mask = dirty.exchange(0, std::memory_order_acq_rel);
        while (mask != 0)
        {
            const int index = std::countr_zero(mask);
            mask &= mask - 1;
            applyParameter(index, pendingValues[index].load(std::memory_order_relaxed));
        }
        if (wasReset)
            settleAfterReset();
    }

    bool hasPendingChanges() const noexcept
    {
        return dirty.load(std::memory_order_relaxed) != 0 || resetPending.load(std::memory_order_relaxed);
    }

    const Line<T>& getLine(int channel) const noexcept { return lines[channel]; }
    float getDivision(int index) const noexcept { return divisionTable[index]; }
    int getDivisionCount() const noexcept { return divisionCount; }
    double getFeedbackGain() const noexcept { return feedbackGain; }
    double getWetGain() const noexcept { return wetGain; }
    double getDryGain() const noexcept { return dryGain; }
    bool isBpmSync() const noexcept { return bpmSync; }

    /** The longest delay a line holds at the current rate, in samples. */
    int32 getMaximumLineDelay() const noexcept
    {
        return std::min(maximumLineDelay, lines[0].getCapacity() - 1);
    }

    /** The division selected by a normalised "Delay Tempo": v = 1 is the last. */
    static int divisionIndex(float v) noexcept
    {
        int idx = static_cast<int>(static_cast<float>(numDivisions) * v);
        idx = std::clamp(idx, 0, numDivisions);
        return idx >= numDivisions ? numDivisions - 1 : idx;
    }

    /** ceilf(x), 0 outside 1 .. 2^31 - 1. */
    static int32 countFromFloat(float x) noexcept
    {
        const float n = std::ceil(x);
        return (n >= 1.0f && n <= 2147483647.0f) ? static_cast<int32>(n) : 0;
    }

protected:
    virtual void applyDelaySamples(int32 samples)
    {
        const int32 d = std::clamp<int32>(samples, 0, getMaximumLineDelay());
        for (auto& line : lines)
            line.changeDelay(d);
        updateTailLength();
        onDelaySamplesChanged(samples);
    }

    /** The tail: the left delay times the repeats until the wet level falls below -120 dB, times 4. */
    virtual void updateTailLength()
    {
        const float f = pendingValue(feedbackParameter);
        float w = static_cast<float>(wetGain);
        int repeats = 1;
        if (w > 1e-6f)
        {
            do
            {
                w = w * f * 0.99f;
                ++repeats;
            } while (w > 1e-6f);
        }
        setTailFromRepeats(repeats);
    }

    virtual bool interceptParameterChange(int, float) { return false; }
    virtual void onDelaySamplesChanged(int32) {}

    /** Records the value for the audio thread; "Status" acts at once, as the
        processing mode is the framework's and thread-safe. */
    void parameterChanged(int index, float value) override
    {
        if (interceptParameterChange(index, value))
            return;
        if (index < 0 || index >= maximumParameters)
            return;
        pendingValues[index].store(value, std::memory_order_relaxed);
        if (index == statusParameter)
        {
            applyStatus(value);
            return;
        }
        markDirty(index);
    }

    /** What a recorded value does, on the audio thread. */
    virtual void applyParameter(int index, float v)
    {
        switch (index)
        {
            case delayTimeParameter:
                if (!bpmSync)
                    applyDelaySamples(samplesForTime(v));
                break;
            case delayTempoParameter:
                if (bpmSync)
                    applyDelaySamples(samplesForTempo(v));
                break;
            case bpmSyncParameter:
                bpmSync = v >= 0.5f;
                if (bpmSync)
                    applyDelaySamples(samplesForTempo(pendingValue(delayTempoParameter)));
                else
                    applyDelaySamples(samplesForTime(pendingValue(delayTimeParameter)));
                break;
            case feedbackParameter:
                feedbackGain = realValue(feedbackParameter, v);
                updateTailLength();
                break;
            case dryLevelParameter:
                dryGain = realValue(dryLevelParameter, v);
                break;
            case wetLevelParameter:
                wetGain = realValue(wetLevelParameter, v);
                updateTailLength();
                break;
            default:
                break;
        }
    }

    /** Returns the signal state to rest; runs on the audio thread. */
    virtual void resetNow()
    {
        for (auto& line : lines)
            line.clear();
    }

    /** After a reset and the values that came with it: smoothers start at their targets. */
    virtual void settleAfterReset() {}

    /** Re-derives the delays from the requested times (so rate round trips do not drift). */
    virtual void reapplyDelays() { applyParameter(bpmSyncParameter, pendingValue(bpmSyncParameter)); }

    void onReset() override { resetPending.store(true, std::memory_order_release); }

    void onTempoChanged(float bpm) override
    {
        tempo.store(bpm, std::memory_order_relaxed);
        markDirty(delayTempoParameter);
    }

    void sampleRateChanged(float rate) override
    {
        const int32 needed = DelayLine<T>::samplesFor(static_cast<double>(rate) * maximumLineMs / 1000.0);
        maximumLineDelay = needed;
        // Exactly the room the longest line needs at this rate, as at
        // construction: doubling would hold up to twice that.
        for (auto& line : lines)
            if (needed >= line.getCapacity())
                line.growTo(2 * (needed / 2 + 1));
        reapplyDelays();
    }

    void onForcedProcessingModeChanging(int newMode, bool immediate) override
    {
        if (newMode != ProcessingMode::Bypass)
            return;
        if (pendingValue(tailSpilloverParameter) < 0.5f || immediate)
            this->reset();
        else if (this->getProcessingMode() != ProcessingMode::TailOut)
            this->setProcessingMode(ProcessingMode::TailOut);
    }

    /** How a state copy takes the other effect's lines. */
    enum class LineCopy
    {
        withPositions, // an exact copy
        continuing     // the other's samples and write position, read at this effect's own delay
    };

    void onCopyState(const AudioComponent& other) override { copyLinesFrom(other, LineCopy::withPositions); }
    // A crossfade's incoming engine must write where the outgoing one writes: at
    // its own positions it would join two moments of the signal one delay later.
    void onCopyStateForCrossfade(const AudioComponent& other) override { copyLinesFrom(other, LineCopy::continuing); }

    /** Copies the samples both lines hold, never past the receiving line's
        capacity. Positions are carried only between lines of one length: on a
        ring of another length they would point at other samples. */
    static void copyLine(DelayLine<T>& into, const DelayLine<T>& from, LineCopy mode)
    {
        if (into.getCapacity() == from.getCapacity())
        {
            if (mode == LineCopy::continuing)
                into.continueFrom(from);
            else
                into.copyState(from, true);
            return;
        }
        const int32 n = std::min(into.getCapacity(), from.getCapacity());
        std::memcpy(into.getBuffer(), from.getBuffer(), static_cast<std::size_t>(n) * sizeof(T));
    }

    void setTailFromRepeats(int repeats)
    {
        const double rate = static_cast<double>(this->getSampleRate());
        const double delayMs =
            rate > 0.0 ? std::max(0.0, static_cast<double>(lines[0].getDelayInSamples()) / rate * 1000.0) : 0.0;
        const double tailMs = std::min(120000.0, delayMs * static_cast<double>(repeats) * 4.0);
        this->setTransition(static_cast<float>(tailMs), ProcessingMode::Bypass, false);
    }

    int32 samplesForTime(float v) const noexcept
    {
        const float ms = realValue(delayTimeParameter, v);
        return countFromFloat(ms * this->getSampleRate() / 1000.0f);
    }

    int32 samplesForTempo(float v) const noexcept
    {
        const float wholeNote = 60000.0f / tempo.load(std::memory_order_relaxed) * 4.0f;
        const double n = std::ceil(static_cast<double>(this->getSampleRate()) * static_cast<double>(wholeNote) *
                                   static_cast<double>(divisionTable[divisionIndex(v)]) / 1000.0);
        return (n >= 1.0 && n <= 2147483647.0) ? static_cast<int32>(n) : 0;
    }

    float realValue(int index, float v) const noexcept { return ranges[index].normalisedToReal(v); }
    float pendingValue(int index) const noexcept { return pendingValues[index].load(std::memory_order_relaxed); }
    float currentTempo() const noexcept { return tempo.load(std::memory_order_relaxed); }

    void markDirty(int index) noexcept
    {
        dirty.fetch_or(std::uint64_t {1} << index, std::memory_order_acq_rel);
    }

    void declare(int index, const char* parameterName, float defaultValue, const ParameterRange& range)
    {
        ranges[index] = range;
        pendingValues[index].store(defaultValue, std::memory_order_relaxed);
        this->declareParameter(index, String(parameterName), defaultValue, range);
    }

    void applyStatus(float v)
    {
        if (v >= 0.5f)
            this->setProcessingMode(ProcessingMode::Process);
        else if (pendingValue(tailSpilloverParameter) >= 0.5f)
            this->setProcessingMode(ProcessingMode::TailOut);
        else
        {
            this->setProcessingMode(ProcessingMode::Bypass);
            this->reset();
        }
    }

    const double maximumLineMs;
    // The longest delay at the current rate; the lines hold at least this much.
    int32 maximumLineDelay;
    Line<T> lines[N];
    alignas(16) float divisionTable[numDivisions] = {};
    int divisionCount = numDivisions;
    double feedbackGain = 0.5;
    double wetGain = 0.5;
    double dryGain = 1.0;
    bool bpmSync = false;

private:
    static int32 initialLineDelay(float rate, double ms) noexcept
    {
        return DelayLine<T>::samplesFor(static_cast<double>(rate) * ms / 1000.0) / 2 + 1;
    }

    void copyLinesFrom(const AudioComponent& other, LineCopy mode)
    {
        const auto* source = dynamic_cast<const BaseMultichannelDelayEffect*>(&other);
        if (source == nullptr)
            return;
        // A reset still waiting for the next block would otherwise wipe the copy.
        if (resetPending.exchange(false, std::memory_order_acquire))
            resetNow();
        for (int c = 0; c < N; ++c)
            copyLine(lines[c], source->lines[c], mode);
    }

    ParameterRange ranges[maximumParameters];
    std::atomic<float> pendingValues[maximumParameters];
    std::atomic<std::uint64_t> dirty {0};
    std::atomic<bool> resetPending {false};
    std::atomic<float> tempo {120.0f};
};
} // namespace Corvane
