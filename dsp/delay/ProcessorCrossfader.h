#pragma once

#include "core/containers/OwnedPointersArray.h"
#include "core/memory/AlignedMemory.h"
#include "core/misc/IntTypes.h"
#include "core/misc/Uncopyable.h"
#include "core/threads/ConcurrentObject.h"
#include "framework/processors/CrossfadeBlock.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace Corvane
{

/** Two instances of a delay processor P (a DelayMixer), one heard and one on
    standby, so that a delay can change while audio runs without a click.

    Changes of a type with a hand-over slot may come from any thread: the
    latest per type is taken at the start of the next block, applied to the
    standby, and the output crossfades from the running instance to it, after
    which the two swap. The standby starts each fade from the running line's
    history, so the new delay fades in from the same signal rather than from
    silence. Changes of a type without a slot go straight to both instances.

    Both lines are sized ahead (construction, rate and block-size changes) for
    the longest delay the owner reserves; the audio thread never grows them. */
template <typename P, typename T>
class ProcessorCrossfader : private Uncopyable
{
public:
    struct ParameterChange
    {
        int32 type;
        float value;
    };

    /** Takes ownership of both instances. Reserves twice the running instance's delay. */
    ProcessorCrossfader(P* running, P* standby, float fadeMs, int32 curveType)
        : running(running), standby(standby), curveType(curveType)
    {
        setFadeLength(fadeSamples(static_cast<double>(fadeMs) * static_cast<double>(running->getSampleRate()) / 1000.0));
        reservedDelayMs = static_cast<float>(2.0 * running->getDelayInMs());
        reserveDelay();
    }

    virtual ~ProcessorCrossfader()
    {
        delete running;
        delete standby;
        freeAligned(work[0]);
        freeAligned(work[1]);
    }

    /** Adds a hand-over slot for a parameter type, unless one exists. Owner's thread, before audio runs. */
    void addParameterSlot(int32 type)
    {
        if (findSlot(type) == nullptr)
            slots.add(new Slot(type));
    }

    /** Any thread: queued when enabled and the type has a slot, otherwise set on both instances at once. */
    void setParameter(int32 type, float value)
    {
        if (enabled)
        {
            if (Slot* slot = findSlot(type))
            {
                slot->change.publish({ type, value });
                return;
            }
        }
        running->setParameter(type, value);
        standby->setParameter(type, value);
    }

    /** Audio thread. in and out may be the same buffer. */
    void process(const T* in, T* out, int32 n)
    {
        if (workSize == 0)
        {
            for (int32 i = 0; i < n; ++i)
                out[i] = running->process(in[i]);
            return;
        }
        for (int32 done = 0; done < n; done += workSize)
            processChunk(in + done, out + done, std::min(workSize, n - done));
    }

    /** Audio thread, or no block running: empties both lines and leaves them as
        settle does, so a reset line plays as a new one that was given the same
        settings, with no fade under way. */
    void reset()
    {
        settle();
        running->clear();
        standby->clear();
    }

    /** Audio thread, or no block running: a fade in progress ends at its target
        and what is queued takes effect at once on both lines, without a fade. */
    void settle()
    {
        if (fading)
        {
            fadePosition = fadeLength;
            completeCrossfade();
        }
        if (!enabled)
            return;
        forEachChange([this](const ParameterChange& change) {
            running->setParameterInPlace(change.type, change.value);
            standby->setParameterInPlace(change.type, change.value);
        });
    }

    /** Owner's preparation: each line keeps its delay in ms, the fade its duration. */
    void setSampleRate(float fs)
    {
        const float previousRate = running->getSampleRate();
        for (P* instance : { running, standby })
            if (instance->getSampleRate() != fs)
                instance->setSampleRate(fs);
        const double fadeMs = std::max(0.0, static_cast<double>(fadeLength) * 1000.0 / static_cast<double>(previousRate));
        setFadeLength(fadeSamples(fadeMs * static_cast<double>(fs) / 1000.0));
        fadePosition = 0;
        reserveDelay();
    }

    /** Owner's preparation: work buffers for blocks up to n (a power of two at least n; never shrinks). */
    void setMaximumBlockSize(int32 n)
    {
        int32 size = 1;
        while (size < n)
            size *= 2;
        if (size > workSize)
        {
            for (T*& buffer : work)
            {
                freeAligned(buffer);
                buffer = allocateAligned<T>(static_cast<std::size_t>(size));
            }
            workSize = size;
        }
        reserveDelay();
    }

    /** Owner's preparation, before audio runs: both lines read delay times between whole samples. */
    void setFractional(bool on) noexcept
    {
        running->setFractional(on);
        standby->setFractional(on);
    }

    /** Owner's preparation: the longest delay, in ms, that queued changes may ask for. */
    void setMaximumDelayTime(float ms)
    {
        reservedDelayMs = std::max(0.0f, ms);
        reserveDelay();
    }

    bool isFading() const noexcept { return fading; }
    int32 getFadeLength() const noexcept { return fadeLength; }
    int32 getFadePosition() const noexcept { return fadePosition; }
    int32 getWorkSize() const noexcept { return workSize; }
    const P& getRunning() const noexcept { return *running; }
    const P& getStandby() const noexcept { return *standby; }

private:
    struct Slot
    {
        explicit Slot(int32 type) : type(type), change(ParameterChange { type, -1.0f }) {}
        const int32 type;
        ConcurrentObject<ParameterChange> change;
    };

    static int32 fadeSamples(double x) noexcept
    {
        const double n = std::ceil(x);
        return (n >= 1.0 && n <= 2147483647.0) ? static_cast<int32>(n) : 0;
    }

    // A fade of at least one sample, so that the step stays finite.
    void setFadeLength(int32 samples) noexcept
    {
        fadeLength = std::max<int32>(1, samples);
        fadeStep = T(1) / static_cast<T>(fadeLength);
    }

    Slot* findSlot(int32 type) const noexcept
    {
        for (Slot* slot : slots)
            if (slot->type == type)
                return slot;
        return nullptr;
    }

    void reserveDelay()
    {
        for (P* instance : { running, standby })
            instance->setMaximumDelay(P::samplesFor(static_cast<double>(reservedDelayMs) * static_cast<double>(instance->getSampleRate()) / 1000.0));
    }

    // Each change a slot queued that the running line does not play yet, taken from its slot.
    template <typename Apply>
    void forEachChange(Apply&& apply)
    {
        for (Slot* slot : slots)
        {
            if (!slot->change.take())
                continue;
            const ParameterChange change = slot->change.get();
            if (change.value != running->currentValue(change.type))
                apply(change);
        }
    }

    void applyPendingChanges()
    {
        if (!enabled || fading)
            return;
        forEachChange([this](const ParameterChange& change) {
            if (!fading)
                startFade();
            standby->setParameterInPlace(change.type, change.value);
        });
    }

    void startFade()
    {
        fading = true;
        if (standby->getCapacity() == running->getCapacity())
        {
            standby->copyState(*running, true);
            standby->setDelay(standby->getDelayInSamples());
        }
    }

    void processChunk(const T* in, T* out, int32 n)
    {
        applyPendingChanges();
        if (!fading)
        {
            for (int32 i = 0; i < n; ++i)
                out[i] = running->process(in[i]);
            return;
        }
        // The standby goes first, so that it still reads the input when in is out.
        T* incoming = work[0];
        for (int32 i = 0; i < n; ++i)
            incoming[i] = standby->process(in[i]);
        for (int32 i = 0; i < n; ++i)
            out[i] = running->process(in[i]);
        crossfadeBlock<T>(out, incoming, n, fadeStep, curveType, static_cast<T>(fadePosition) * fadeStep);
        fadePosition += n;
        completeCrossfade();
    }

    void completeCrossfade()
    {
        if (fadePosition < fadeLength)
            return;
        // The outgoing instance takes the new settings, so both agree after the swap.
        for (Slot* slot : slots)
        {
            const int32 type = slot->type;
            if (standby->currentValue(type) == running->currentValue(type))
                continue;
            if (type == P::delayTimeMs || type == P::delaySamples)
                running->matchDelay(*standby);
            else
                running->setParameterInPlace(type, standby->currentValue(type));
        }
        std::swap(running, standby);
        standby->clear();
        fading = false;
        fadePosition = 0;
    }

    P* running;
    P* standby;
    OwnedPointersArray<Slot> slots;
    bool enabled = true;
    bool fading = false;
    int32 curveType;
    int32 fadeLength = 1;
    int32 fadePosition = 0;
    T fadeStep = T(1);
    T* work[2] = { nullptr, nullptr };
    int32 workSize = 0;
    float reservedDelayMs = 0.0f;
};

} // namespace Corvane
