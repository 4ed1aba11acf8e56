/*
 * Replaces the C allocation functions of the executable with ones that forward to glibc's own and
 * keep a running total of heap bytes. Each allocation raises the total and, if needed, the peak;
 * each release lowers the total. PeakGrowth resets the shared peak to the current level, so
 * measurements must not overlap, and allocations of other threads count too.
 */
#include "CountingAllocator.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <malloc.h>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define COUNTING_ALLOCATOR_OFF 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(leak_sanitizer)
#define COUNTING_ALLOCATOR_OFF 1
#endif
#endif

namespace
{
// Constant-initialised, so allocations made before any static constructor runs are already
// counted.
std::atomic<std::size_t> live {0};
std::atomic<std::size_t> peak {0};
} // namespace

#ifndef COUNTING_ALLOCATOR_OFF
namespace
{
// A block's share of the heap: what it holds and the allocator's header.
std::size_t footprint(void* p) noexcept
{
    // On 64-bit glibc malloc(24) has 24 usable bytes and counts as 32; null counts as 0, which
    // makes free(nullptr) harmless to the total.
    return p != nullptr ? malloc_usable_size(p) + sizeof(std::size_t) : 0;
}

void raise(std::size_t level) noexcept
{
    std::size_t seen = peak.load(std::memory_order_relaxed);
    // A failed exchange reloads seen, so the loop ends once another thread has stored a higher
    // peak.
    while (level > seen && ! peak.compare_exchange_weak(seen, level, std::memory_order_relaxed))
    {
    }
}

void* counted(void* p) noexcept
{
    // fetch_add returns the total before the addition, hence the second footprint.
    if (p != nullptr)
        raise(live.fetch_add(footprint(p), std::memory_order_relaxed) + footprint(p));
    return p;
}
} // namespace

extern "C"
{
void* __libc_malloc(std::size_t);
void* __libc_calloc(std::size_t, std::size_t);
void* __libc_realloc(void*, std::size_t);
void* __libc_memalign(std::size_t, std::size_t);
void __libc_free(void*);

void* malloc(std::size_t size) { return counted(__libc_malloc(size)); }
void* calloc(std::size_t n, std::size_t size) { return counted(__libc_calloc(n, size)); }
void free(void* p)
{
    // The size must be read while the block still exists.
    live.fetch_sub(footprint(p), std::memory_order_relaxed);
    __libc_free(p);
}
void* realloc(void* p, std::size_t size)
{
    // Taken first, because p may be gone after the call.
    const std::size_t old = footprint(p);
    void* moved = __libc_realloc(p, size);
    if (moved == nullptr)
    {
        // A size of zero frees the block; a failure leaves it as it was.
        if (size == 0)
            live.fetch_sub(old, std::memory_order_relaxed);
        return nullptr;
    }
    // A block that moved was held twice for a moment.
    const std::size_t now = live.fetch_add(footprint(moved), std::memory_order_relaxed) + footprint(moved);
    raise(now);
    live.fetch_sub(old, std::memory_order_relaxed);
    return moved;
}
void* memalign(std::size_t alignment, std::size_t size) { return counted(__libc_memalign(alignment, size)); }
void* aligned_alloc(std::size_t alignment, std::size_t size) { return memalign(alignment, size); }
int posix_memalign(void** out, std::size_t alignment, std::size_t size)
{
    void* p = memalign(alignment, size);
    if (p == nullptr)
        return ENOMEM;
    *out = p;
    return 0;
}
void* valloc(std::size_t size) { return memalign(4096, size); }
// Rounds up to whole pages: 5000 becomes 8192.
void* pvalloc(std::size_t size) { return memalign(4096, (size + 4095) / 4096 * 4096); }
}
#endif

namespace CountingAllocator
{
bool counts()
{
#ifdef COUNTING_ALLOCATOR_OFF
    return false;
#else
    return true;
#endif
}

PeakGrowth::PeakGrowth() : start(live.load())
{
    peak.store(start);
}

std::size_t PeakGrowth::bytes() const
{
    const std::size_t top = peak.load();
    // A later PeakGrowth can set the peak below this start; the result is then 0 instead of a
    // wrapped subtraction.
    return top > start ? top - start : 0;
}
} // namespace CountingAllocator
