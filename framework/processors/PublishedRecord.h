#pragma once

#include "framework/processors/AudioBlockEpoch.h"

#include <atomic>
#include <cstdint>
#include <thread>

namespace Corvane
{
/** A small settings record that any thread replaces whole and the audio thread
    reads once per block, without a lock. Replaced records are reused only once
    the blocks of `epoch` that may still read them are over; a writer waits
    (yielding) only when N - 1 records were replaced during one running block. */
template <typename T, int N = 8>
class PublishedRecord
{
    static_assert(N >= 3, "the current record, one being replaced and one spare");

public:
    explicit PublishedRecord(const AudioBlockEpoch& blockEpoch, const T& initial = T {}) : epoch(blockEpoch)
    {
        records[0] = initial;
        claimed[0].store(true, std::memory_order_relaxed);
    }

    PublishedRecord(const PublishedRecord&) = delete;
    PublishedRecord& operator=(const PublishedRecord&) = delete;

    void publish(const T& value)
    {
        for (;;)
        {
            for (int i = 0; i < N; ++i)
            {
                if (claimed[i].load(std::memory_order_acquire) || !isReusable(i))
                    continue;
                bool expected = false;
                if (!claimed[i].compare_exchange_strong(expected, true, std::memory_order_acq_rel))
                    continue;
                // Released again since the test above, to a block that may still read it.
                if (!isReusable(i))
                {
                    claimed[i].store(false, std::memory_order_release);
                    continue;
                }
                records[i] = value;
                const int old = current.exchange(i, std::memory_order_seq_cst);
                const std::uint64_t ticket = epoch.getBlockTicket();
                latestTicket.store(ticket, std::memory_order_release);
                releasedAt[old].store(ticket, std::memory_order_release);
                claimed[old].store(false, std::memory_order_release);
                return;
            }
            std::this_thread::yield();
        }
    }

    /** Inside a block of the epoch only: the latest record, valid until the block ends. */
    const T& read() const noexcept { return records[current.load(std::memory_order_seq_cst)]; }

    /** True once no block that may have read a record replaced before now still runs. */
    bool isPastLatestChange() const noexcept
    {
        return epoch.isPastBlockBoundary(latestTicket.load(std::memory_order_acquire));
    }

    void waitForLatestChange() const noexcept
    {
        epoch.waitForAudioBlockBoundary(latestTicket.load(std::memory_order_acquire));
    }

private:
    bool isReusable(int i) const noexcept
    {
        return epoch.isPastBlockBoundary(releasedAt[i].load(std::memory_order_acquire));
    }

    const AudioBlockEpoch& epoch;
    T records[N] {};
    std::atomic<bool> claimed[N] {};
    std::atomic<std::uint64_t> releasedAt[N] {};
    std::atomic<int> current { 0 };
    std::atomic<std::uint64_t> latestTicket { 0 };
};
} // namespace Corvane
