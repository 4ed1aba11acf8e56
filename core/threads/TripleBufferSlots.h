#pragma once

#include <atomic>

namespace Corvane
{

/** Slot indices of a triple buffer for objects too large to copy on the audio
    thread: the one reader owns the front slot, the latest published slot
    waits in the middle, and writers (serialised among themselves) prepare
    into the back. The reader never locks or waits, and no writer touches a
    slot that runs or is about to be adopted. */
class TripleBufferSlots
{
public:
    /** Reader, at a block start: takes the waiting slot when one was
        published since, and returns the slot to run. */
    unsigned adopt() noexcept
    {
        if ((middle.load(std::memory_order_relaxed) & freshBit) != 0)
            front = middle.exchange(front, std::memory_order_acq_rel) & indexMask;
        return front;
    }

    /** Reader, or while no block runs: the slot last adopted. */
    unsigned getFront() const noexcept { return front; }

    /** Writer: the slot to prepare. */
    unsigned getBack() const noexcept { return back; }

    /** Writer: hands the prepared slot over; the next preparation goes into
        the one it replaces. */
    void publish() noexcept { back = middle.exchange(back | freshBit, std::memory_order_acq_rel) & indexMask; }

private:
    static constexpr unsigned freshBit = 4u;
    static constexpr unsigned indexMask = 3u;

    unsigned front = 0;
    std::atomic<unsigned> middle { 1u };
    unsigned back = 2;
};

} // namespace Corvane
