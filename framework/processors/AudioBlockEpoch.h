#pragma once

#include <atomic>
#include <cstdint>
#include <thread>

namespace Corvane
{
/** Counts the audio thread's blocks so another thread can tell when a block that
    may have seen an object it unlinked has ended. The count is odd while a block
    runs: a ticket taken after the unlink is past once the count has moved on from
    it, or at once when it was even (no block was running). */
class AudioBlockEpoch
{
public:
    /** Marks the start and the end of one block on the audio thread. */
    class Scope
    {
    public:
        explicit Scope(AudioBlockEpoch& e) noexcept : epoch(e) { epoch.beginBlock(); }
        ~Scope() { epoch.endBlock(); }
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        AudioBlockEpoch& epoch;
    };

    void beginBlock() noexcept { count.fetch_add(1, std::memory_order_seq_cst); }
    void endBlock() noexcept { count.fetch_add(1, std::memory_order_seq_cst); }

    /** Marks the present moment: what was unlinked before it may still be in use by a running block. */
    std::uint64_t getBlockTicket() const noexcept { return count.load(std::memory_order_seq_cst); }

    /** True once no block that may have started before the ticket is still running. */
    bool isPastBlockBoundary(std::uint64_t ticket) const noexcept
    {
        return (ticket % 2) == 0 || count.load(std::memory_order_seq_cst) != ticket;
    }

    /** Returns once the ticket is past, yielding meanwhile; at once when no block ran at the ticket. */
    void waitForAudioBlockBoundary(std::uint64_t ticket) const noexcept
    {
        while (!isPastBlockBoundary(ticket))
            std::this_thread::yield();
    }

    bool isInsideBlock() const noexcept { return (count.load(std::memory_order_seq_cst) % 2) != 0; }

private:
    std::atomic<std::uint64_t> count { 0 };
};
} // namespace Corvane
