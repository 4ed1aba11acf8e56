/*
 * Replaces the C allocator functions, operator new and delete, and four pthread lock functions
 * with versions that count the call and then hand it to the real implementation. Counting happens
 * only on a thread whose guardDepth is above zero; a guard's constructor raises it and its
 * destructor lowers it. The counters are running totals per thread, so a guard copies them at its
 * start and counts() returns the difference. In a sanitized build the replacements are compiled
 * out, isActive() is false and the counters stay at zero.
 */
#include "AudioThreadGuard.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstddef>
#include <new>

#include <dlfcn.h>
#include <pthread.h>

#if defined(__SANITIZE_THREAD__) || defined(__SANITIZE_ADDRESS__)
#define REALTIME_TEST_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer) || __has_feature(address_sanitizer)
// Tested in a nested #if, because a preprocessor that lacks __has_feature cannot parse the call,
// even behind a && that would be false.
#define REALTIME_TEST_SANITIZED 1
#endif
#endif

namespace
{
// Constant-initialised, so reading them from inside malloc needs no allocation.
thread_local int guardDepth = 0;
// These totals only grow. No guard resets them, which is what lets an inner guard count without
// disturbing an outer one.
thread_local RealtimeTest::AudioThreadCounts threadCounts;

// REALTIME_TEST_TRAP=1 stops a debugger at the first counted call, with the
// offending stack in view; REALTIME_TEST_TRAP=alloc at the first allocation only.
const char trapMode = [] {
    const char* v = std::getenv("REALTIME_TEST_TRAP");
    // Only the first character is kept, so "alloc" becomes 'a' and an unset variable '\0'. Reading
    // it once here keeps getenv out of the counted calls.
    return v != nullptr ? v[0] : '\0';
}();

inline void counted(std::uint64_t& counter, bool isAllocation) noexcept
{
    ++counter;
    // Raised after the increment, so the counter seen in the debugger already includes this call.
    if (trapMode == '1' || (trapMode == 'a' && isAllocation))
        std::raise(SIGTRAP);
}

// Unused where a sanitizer keeps the allocator to itself.
[[maybe_unused]] inline void noteAllocation() noexcept
{
    // A depth rather than a flag: when a nested guard ends, the outer one must go on counting.
    if (guardDepth > 0)
        counted(threadCounts.allocations, true);
}

[[maybe_unused]] inline void noteRelease(const void* block) noexcept
{
    // Freeing or deleting null does nothing, so it is not counted as a release.
    if (guardDepth > 0 && block != nullptr)
        counted(threadCounts.releases, false);
}

[[maybe_unused]] inline void noteLock() noexcept
{
    if (guardDepth > 0)
        counted(threadCounts.locks, false);
}
} // namespace

namespace RealtimeTest
{
// The snapshot belongs to the constructing thread, and so does the depth raised below. A guard
// must therefore be read and destroyed on the thread that made it.
AudioThreadGuard::AudioThreadGuard() : start(threadCounts)
{
    ++guardDepth;
}

AudioThreadGuard::~AudioThreadGuard()
{
    --guardDepth;
}

AudioThreadCounts AudioThreadGuard::counts() const
{
    const AudioThreadCounts now = threadCounts;
    // If the thread stood at 5 allocations when the guard began and stands at 7 now, the result is
    // 2.
    return { now.allocations - start.allocations, now.releases - start.releases, now.locks - start.locks };
}

#ifdef REALTIME_TEST_SANITIZED
bool AudioThreadGuard::isActive() noexcept { return false; }
bool AudioThreadGuard::countsCAllocator() noexcept { return false; }
#else
bool AudioThreadGuard::isActive() noexcept { return true; }
bool AudioThreadGuard::countsCAllocator() noexcept { return true; }
#endif
} // namespace RealtimeTest

#ifndef REALTIME_TEST_SANITIZED

// glibc's own allocator under its exported internal names: the replacements
// below count and then hand every request to it, so blocks from either side
// may be released by the other.
extern "C" {
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* block, std::size_t size);
void __libc_free(void* block);
void* __libc_memalign(std::size_t alignment, std::size_t size);

void* malloc(std::size_t size) noexcept
{
    // Counted before the request is made, so an attempt that ends in null counts as well.
    noteAllocation();
    return __libc_malloc(size);
}

void* calloc(std::size_t count, std::size_t size) noexcept
{
    noteAllocation();
    return __libc_calloc(count, size);
}

void* realloc(void* block, std::size_t size) noexcept
{
    // A realloc counts as one allocation and no release, even if the block moves. malloc, realloc,
    // free therefore gives 2 allocations and 1 release.
    noteAllocation();
    return __libc_realloc(block, size);
}

void free(void* block) noexcept
{
    noteRelease(block);
    __libc_free(block);
}

void* memalign(std::size_t alignment, std::size_t size) noexcept
{
    noteAllocation();
    return __libc_memalign(alignment, size);
}

void* aligned_alloc(std::size_t alignment, std::size_t size) noexcept
{
    noteAllocation();
    return __libc_memalign(alignment, size);
}

int posix_memalign(void** out, std::size_t alignment, std::size_t size) noexcept
{
    noteAllocation();
    // A power of two shares no bit with the number below it: 64 & 63 is 0 and passes, 24 & 23 is
    // 16 and is refused. A refused call has already been counted.
    if (alignment < sizeof(void*) || (alignment & (alignment - 1)) != 0)
        return EINVAL;
    // The block is held locally first, so *out is left untouched when the allocation fails.
    void* block = __libc_memalign(alignment, size);
    if (block == nullptr)
        return ENOMEM;
    *out = block;
    return 0;
}

void* valloc(std::size_t size) noexcept
{
    noteAllocation();
    return __libc_memalign(4096, size);
}
} // extern "C"

namespace
{
// Shared by all forms of operator new. It calls the __libc_ functions directly, because going
// through the malloc above would count one new twice.
void* allocateOrNull(std::size_t size, std::size_t alignment) noexcept
{
    noteAllocation();
    // operator new must return a non-null pointer for a zero-size request that succeeds, so one
    // byte is asked for.
    if (size == 0)
        size = 1;
    return alignment <= alignof(std::max_align_t) ? __libc_malloc(size) : __libc_memalign(alignment, size);
}

void* allocateOrThrow(std::size_t size, std::size_t alignment)
{
    if (void* block = allocateOrNull(size, alignment))
        return block;
    // Only the throwing forms come through here; the nothrow forms call allocateOrNull and pass
    // its null on.
    throw std::bad_alloc();
}

void release(void* block) noexcept
{
    // One path serves plain and aligned blocks, since __libc_free takes what either __libc_malloc
    // or __libc_memalign returned.
    noteRelease(block);
    __libc_free(block);
}

// The forms without an alignment argument pass this value, which sends them down the __libc_malloc
// branch of allocateOrNull.
constexpr std::size_t plain = alignof(std::max_align_t);
} // namespace

void* operator new(std::size_t size) { return allocateOrThrow(size, plain); }
void* operator new[](std::size_t size) { return allocateOrThrow(size, plain); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return allocateOrNull(size, plain); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return allocateOrNull(size, plain); }
void* operator new(std::size_t size, std::align_val_t a) { return allocateOrThrow(size, static_cast<std::size_t>(a)); }
void* operator new[](std::size_t size, std::align_val_t a) { return allocateOrThrow(size, static_cast<std::size_t>(a)); }
void* operator new(std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept
{
    return allocateOrNull(size, static_cast<std::size_t>(a));
}
void* operator new[](std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept
{
    return allocateOrNull(size, static_cast<std::size_t>(a));
}

void operator delete(void* block) noexcept { release(block); }
void operator delete[](void* block) noexcept { release(block); }
void operator delete(void* block, const std::nothrow_t&) noexcept { release(block); }
void operator delete[](void* block, const std::nothrow_t&) noexcept { release(block); }
// The size and alignment that the compiler passes to these forms are ignored, because the
// allocator finds the block from its address alone.
void operator delete(void* block, std::size_t) noexcept { release(block); }
void operator delete[](void* block, std::size_t) noexcept { release(block); }
void operator delete(void* block, std::align_val_t) noexcept { release(block); }
void operator delete[](void* block, std::align_val_t) noexcept { release(block); }
void operator delete(void* block, std::size_t, std::align_val_t) noexcept { release(block); }
void operator delete[](void* block, std::size_t, std::align_val_t) noexcept { release(block); }
void operator delete(void* block, std::align_val_t, const std::nothrow_t&) noexcept { release(block); }
void operator delete[](void* block, std::align_val_t, const std::nothrow_t&) noexcept { release(block); }

// The lock functions are found behind ours on first use. Only the counting
// thread's own calls are counted; glibc's internal locking never comes here.
namespace
{
// No function-local statics: their guard must not lock before the slot is filled.
template <typename Function>
Function nextSymbol(std::atomic<Function>& slot, const char* name) noexcept
{
    Function f = slot.load(std::memory_order_acquire);
    if (f == nullptr)
    {
        // RTLD_NEXT searches the objects loaded after this one, so the lookup finds the library's
        // function and not the replacement that is asking. Two threads may both get here at first;
        // they store the same address, so the order does not matter.
        f = reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
        slot.store(f, std::memory_order_release);
    }
    return f;
}

using MutexFunction = int (*)(pthread_mutex_t*);
using RwlockFunction = int (*)(pthread_rwlock_t*);
// One slot for each function. They are constant-initialised, so a lock taken during early static
// initialisation finds a valid null and looks the function up.
std::atomic<MutexFunction> nextMutexLock { nullptr };
std::atomic<MutexFunction> nextMutexTrylock { nullptr };
std::atomic<RwlockFunction> nextRdlock { nullptr };
std::atomic<RwlockFunction> nextWrlock { nullptr };
} // namespace

extern "C" {
int pthread_mutex_lock(pthread_mutex_t* mutex) noexcept
{
    // Only acquiring is counted; unlocking is not replaced, so a lock and unlock pair adds one.
    noteLock();
    return nextSymbol(nextMutexLock, "pthread_mutex_lock")(mutex);
}

int pthread_mutex_trylock(pthread_mutex_t* mutex) noexcept
{
    // The attempt is counted whether or not the mutex was free.
    noteLock();
    return nextSymbol(nextMutexTrylock, "pthread_mutex_trylock")(mutex);
}

int pthread_rwlock_rdlock(pthread_rwlock_t* lock) noexcept
{
    noteLock();
    return nextSymbol(nextRdlock, "pthread_rwlock_rdlock")(lock);
}

int pthread_rwlock_wrlock(pthread_rwlock_t* lock) noexcept
{
    noteLock();
    return nextSymbol(nextWrlock, "pthread_rwlock_wrlock")(lock);
}
} // extern "C"

#endif
