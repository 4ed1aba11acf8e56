#pragma once

#include <atomic>

namespace Corvane
{

/** A fixed ring of plain records that any number of threads push into and one
    thread pops from, with no lock and no allocation: each cell's sequence
    number says whether it waits for a writer or for the reader. A push into a
    full ring fails at once instead of waiting. */
template <typename T, unsigned Capacity>
class MultiProducerQueue
{
    static_assert(Capacity >= 2 && (Capacity & (Capacity - 1)) == 0, "the capacity is a power of two");

public:
    MultiProducerQueue() noexcept
    {
        for (unsigned i = 0; i < Capacity; ++i)
            cells[i].sequence.store(i, std::memory_order_relaxed);
    }

    MultiProducerQueue(const MultiProducerQueue&) = delete;
    MultiProducerQueue& operator=(const MultiProducerQueue&) = delete;

    /** Any thread. */
    bool push(const T& value) noexcept
    {
        unsigned position = writePosition.load(std::memory_order_relaxed);
        for (;;)
        {
            Cell& cell = cells[position & (Capacity - 1)];
            const unsigned sequence = cell.sequence.load(std::memory_order_acquire);
            const int ahead = static_cast<int>(sequence - position);
            if (ahead == 0)
            {
                // On failure the position is reloaded and the cell looked at again.
                if (writePosition.compare_exchange_weak(position, position + 1, std::memory_order_relaxed))
                {
                    cell.value = value;
                    cell.sequence.store(position + 1, std::memory_order_release);
                    return true;
                }
            }
            else if (ahead < 0)
                return false; // the reader has not freed the cell yet: full
            else
                position = writePosition.load(std::memory_order_relaxed);
        }
    }

    /** The one reading thread. */
    bool pop(T& value) noexcept
    {
        Cell& cell = cells[readPosition & (Capacity - 1)];
        const unsigned sequence = cell.sequence.load(std::memory_order_acquire);
        if (static_cast<int>(sequence - (readPosition + 1)) < 0)
            return false;
        value = cell.value;
        cell.sequence.store(readPosition + Capacity, std::memory_order_release);
        ++readPosition;
        return true;
    }

private:
    struct Cell
    {
        std::atomic<unsigned> sequence { 0 };
        T value {};
    };

    Cell cells[Capacity];
    alignas(64) std::atomic<unsigned> writePosition { 0 };
    alignas(64) unsigned readPosition = 0;
};

} // namespace Corvane
