#pragma once

#include <atomic>
#include <bit>
#include <cstdint>
#include <thread>
#include <type_traits>

namespace Corvane
{

/** Mailbox for one value that producer threads publish and one consumer thread
    takes without locks; the latest published value wins.

    Every value lives in its own slot. A producer claims a free slot, fills it and
    swaps it in as the latest with one atomic exchange, so the consumer never sees a
    half-written value. The consumer swaps the latest slot out and keeps it as its
    current one until the next take. Up to SlotCount - 2 producers can publish at
    the same instant without waiting for each other.
*/
template <typename T, int SlotCount = 8>
class ConcurrentObject
{
    static_assert(std::is_trivially_copyable_v<T>, "values are copied between threads as plain records");
    static_assert(SlotCount >= 3 && SlotCount <= 32, "slots are tracked in a 32-bit mask");

public:
    explicit ConcurrentObject(const T& initial)
    {
        for (auto& slot : slots)
            slot = initial;
        freeSlots.store(allSlotsMask & ~1u, std::memory_order_relaxed);
    }

    ConcurrentObject(const ConcurrentObject&) = delete;
    ConcurrentObject& operator=(const ConcurrentObject&) = delete;

    /** Producer side: stores the value and makes it the latest. */
    void publish(const T& value) noexcept
    {
        const std::uint32_t slot = claimFreeSlot();
        slots[slot] = value;
        const std::uint32_t superseded = latest.exchange(slot, std::memory_order_acq_rel);
        if (superseded != noSlot)
            freeSlots.fetch_or(1u << superseded, std::memory_order_release);
    }

    /** Consumer side: when a value is pending, it becomes current and the result is true. */
    bool take() noexcept
    {
        if (latest.load(std::memory_order_relaxed) == noSlot)
            return false;
        const std::uint32_t slot = latest.exchange(noSlot, std::memory_order_acquire);
        if (slot == noSlot)
            return false;
        freeSlots.fetch_or(1u << current, std::memory_order_release);
        current = slot;
        return true;
    }

    /** Any side: a published value waits to be taken. */
    bool hasPending() const noexcept { return latest.load(std::memory_order_acquire) != noSlot; }

    /** Consumer side: the value last taken, or the initial value. */
    const T& get() const noexcept { return slots[current]; }

private:
    static constexpr std::uint32_t noSlot = 0xffffffffu;
    static constexpr std::uint32_t allSlotsMask =
        SlotCount == 32 ? 0xffffffffu : (1u << SlotCount) - 1u;

    std::uint32_t claimFreeSlot() noexcept
    {
        std::uint32_t mask = freeSlots.load(std::memory_order_relaxed);
        for (;;)
        {
            if (mask == 0)
            {
                // More producers mid-publish than spare slots: wait for one to finish.
                std::this_thread::yield();
                mask = freeSlots.load(std::memory_order_relaxed);
                continue;
            }
            const auto slot = static_cast<std::uint32_t>(std::countr_zero(mask));
            if (freeSlots.compare_exchange_weak(mask, mask & ~(1u << slot),
                                                std::memory_order_acquire, std::memory_order_relaxed))
                return slot;
        }
    }

    T slots[SlotCount];
    std::uint32_t current = 0;
    std::atomic<std::uint32_t> latest { noSlot };
    std::atomic<std::uint32_t> freeSlots { 0 };
};

} // namespace Corvane
