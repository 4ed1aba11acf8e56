#pragma once

#include "core/misc/Uncopyable.h"
#include "framework/midi/MidiDeferredEvent.h"

#include <atomic>

namespace Corvane
{
// A fixed ring of deferred MIDI work with one producer (the thread that
// delivers MIDI) and one consumer (the message thread); no lock, no allocation.
class MidiDeferredEventQueue : private Uncopyable
{
public:
    static constexpr int32 capacity = 256;

    // False when the ring is full: the event is dropped rather than waited for.
    bool push(const MidiDeferredEvent& event) noexcept
    {
        const uint32 head = writeIndex.load(std::memory_order_relaxed);
        if (head - readIndex.load(std::memory_order_acquire) >= static_cast<uint32>(capacity))
            return false;
        events[head % capacity] = event;
        writeIndex.store(head + 1, std::memory_order_release);
        return true;
    }

    bool pop(MidiDeferredEvent& event) noexcept
    {
        const uint32 tail = readIndex.load(std::memory_order_relaxed);
        if (tail == writeIndex.load(std::memory_order_acquire))
            return false;
        event = events[tail % capacity];
        readIndex.store(tail + 1, std::memory_order_release);
        return true;
    }

private:
    MidiDeferredEvent events[capacity];
    std::atomic<uint32> writeIndex { 0 };
    std::atomic<uint32> readIndex { 0 };
};
} // namespace Corvane
