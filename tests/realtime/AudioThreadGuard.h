#pragma once

#include <cstdint>

namespace RealtimeTest
{
/** Counts what the calling thread does while it plays the audio thread:
    heap allocations and releases (operator new/delete in every form, and the
    C allocator through symbol interposition) and mutex or rwlock
    acquisitions. Other threads are never counted, so a parameter thread may
    allocate freely beside a guarded block. */
struct AudioThreadCounts
{
    std::uint64_t allocations = 0;
    std::uint64_t releases = 0;
    std::uint64_t locks = 0;
};

class AudioThreadGuard
{
public:
    AudioThreadGuard();
    ~AudioThreadGuard();
    AudioThreadGuard(const AudioThreadGuard&) = delete;
    AudioThreadGuard& operator=(const AudioThreadGuard&) = delete;

    AudioThreadCounts counts() const;

    /** False where a sanitizer owns the allocator and the counters stay idle. */
    static bool isActive() noexcept;
    /** Whether the C allocator functions are counted, not only operator new. */
    static bool countsCAllocator() noexcept;

private:
    AudioThreadCounts start;
};
} // namespace RealtimeTest
