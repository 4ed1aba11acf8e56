/*
 * Replaces the C allocation functions for the whole process and keeps a running total and a
 * high-water mark of heap bytes. Each replacement looks up the real functions on first use,
 * forwards the call and adjusts the totals by the block's usable size. Allocations made during
 * that lookup come from a small static buffer, which is left out of the totals. The HeapCounter
 * functions read the totals and restart the peak.
 */
#include "HeapCounter.h"

#include <atomic>
#include <cstddef>
#include <cstring>
#include <dlfcn.h>
#include <malloc.h>

// Counts the bytes the process holds on the heap by standing in for the C
// allocator and forwarding to the next one found (glibc's, or a heap
// profiler's when one is preloaded, so both can run at once).

namespace
{
// Relaxed ordering is enough, as these are plain statistics and no other data is published through
// them.
std::atomic<long long> current{0};
std::atomic<long long> peak{0};

using MallocFn = void* (*) (size_t);
using FreeFn = void (*)(void*);
using CallocFn = void* (*) (size_t, size_t);
using ReallocFn = void* (*) (void*, size_t);
using MemalignFn = void* (*) (size_t, size_t);
using PosixMemalignFn = int (*)(void**, size_t, size_t);
using AlignedAllocFn = void* (*) (size_t, size_t);

// Null until looked up. This pointer also marks the lookup as done, which is why resolve() sets it
// last.
MallocFn nextMalloc = nullptr;
FreeFn nextFree = nullptr;
CallocFn nextCalloc = nullptr;
ReallocFn nextRealloc = nullptr;
MemalignFn nextMemalign = nullptr;
PosixMemalignFn nextPosixMemalign = nullptr;
AlignedAllocFn nextAlignedAlloc = nullptr;

// dlsym itself may allocate before the forwards are known: those few bytes
// come from here and are never freed.
alignas(64) char bootstrap[16384];
size_t bootstrapUsed = 0;
// Set while dlsym runs. An allocation made by dlsym re-enters resolve(), returns at once instead
// of recursing, and is served from the static buffer if its forward is still null.
bool resolving = false;

bool fromBootstrap(const void* p)
{
    return p >= bootstrap && p < bootstrap + sizeof(bootstrap);
}

// Rounds up to a multiple of 64 so that each block starts aligned: 1 becomes 64 and 100 becomes
// 128. Returns null once the buffer is used up.
void* bootstrapAllocate(size_t size)
{
    const size_t rounded = (size + 63) & ~size_t(63);
    if (bootstrapUsed + rounded > sizeof(bootstrap))
        return nullptr;
    void* p = bootstrap + bootstrapUsed;
    bootstrapUsed += rounded;
    return p;
}

void resolve()
{
    if (nextMalloc != nullptr || resolving)
        return;
    resolving = true;
    nextCalloc = reinterpret_cast<CallocFn>(dlsym(RTLD_NEXT, "calloc"));
    nextFree = reinterpret_cast<FreeFn>(dlsym(RTLD_NEXT, "free"));
    nextRealloc = reinterpret_cast<ReallocFn>(dlsym(RTLD_NEXT, "realloc"));
    nextMemalign = reinterpret_cast<MemalignFn>(dlsym(RTLD_NEXT, "memalign"));
    nextPosixMemalign = reinterpret_cast<PosixMemalignFn>(dlsym(RTLD_NEXT, "posix_memalign"));
    nextAlignedAlloc = reinterpret_cast<AlignedAllocFn>(dlsym(RTLD_NEXT, "aligned_alloc"));
    nextMalloc = reinterpret_cast<MallocFn>(dlsym(RTLD_NEXT, "malloc"));
    resolving = false;
}

// Counts the usable size, not the requested one, because removed() can ask the allocator for that
// same figure later without storing it.
void added(void* p)
{
    if (p == nullptr)
        return;
    const long long now = current.fetch_add(static_cast<long long>(malloc_usable_size(p)), std::memory_order_relaxed)
                          + static_cast<long long>(malloc_usable_size(p));
    long long seen = peak.load(std::memory_order_relaxed);
    // A failed exchange reloads seen with the latest peak. With now = 500 and seen = 400, if
    // another thread stores 600 first, seen becomes 600 and the loop ends without lowering the
    // peak.
    while (now > seen && ! peak.compare_exchange_weak(seen, now, std::memory_order_relaxed))
    {
    }
}

// Must run before the block is released, since its size can no longer be read afterwards.
void removed(void* p)
{
    if (p != nullptr)
        current.fetch_sub(static_cast<long long>(malloc_usable_size(p)), std::memory_order_relaxed);
}
} // namespace

// C linkage gives these the C library's own symbol names, so calls throughout the process land
// here, including those from the standard operator new.
extern "C"
{
void* malloc(size_t size)
{
    resolve();
    if (nextMalloc == nullptr)
        return bootstrapAllocate(size);
    void* p = nextMalloc(size);
    added(p);
    return p;
}

void free(void* p)
{
    // Static-buffer blocks were never counted and are unknown to the real allocator, so freeing
    // them does nothing.
    if (p == nullptr || fromBootstrap(p))
        return;
    resolve();
    removed(p);
    nextFree(p);
}

void* calloc(size_t count, size_t size)
{
    resolve();
    if (nextCalloc == nullptr)
    {
        void* p = bootstrapAllocate(count * size);
        if (p != nullptr)
            std::memset(p, 0, count * size);
        return p;
    }
    void* p = nextCalloc(count, size);
    added(p);
    return p;
}

void* realloc(void* old, size_t size)
{
    resolve();
    if (fromBootstrap(old))
    {
        void* p = malloc(size);
        if (p != nullptr)
            std::memcpy(p, old, size);
        return p;
    }
    // The old size has to be subtracted now, because the call below may free the block. If that
    // call fails, the old block is added back; with size 0 and a null result, nothing is.
    if (old != nullptr)
        removed(old);
    void* p = nextRealloc(old, size);
    // A failed realloc leaves the old block where it was.
    added(p != nullptr || size == 0 ? p : old);
    return p;
}

void* memalign(size_t alignment, size_t size)
{
    resolve();
    void* p = nextMemalign(alignment, size);
    added(p);
    return p;
}

int posix_memalign(void** out, size_t alignment, size_t size)
{
    resolve();
    // Success is reported by the return code, and on failure the output pointer cannot be relied
    // on, so it is counted only when the code is 0.
    const int error = nextPosixMemalign(out, alignment, size);
    if (error == 0)
        added(*out);
    return error;
}

void* aligned_alloc(size_t alignment, size_t size)
{
    resolve();
    void* p = nextAlignedAlloc(alignment, size);
    added(p);
    return p;
}
}

namespace HeapCounter
{
long long currentBytes()
{
    return current.load(std::memory_order_relaxed);
}

long long peakBytes()
{
    return peak.load(std::memory_order_relaxed);
}

// Lowers the peak to the present total so that a new stretch can be measured. After a reset at 10
// MB, a rise to 14 and a fall to 11, peakBytes() gives 14.
void resetPeak()
{
    peak.store(current.load(std::memory_order_relaxed), std::memory_order_relaxed);
}
} // namespace HeapCounter
