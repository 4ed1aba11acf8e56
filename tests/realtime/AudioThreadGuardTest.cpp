/*
 * Checks the guard's counters against work whose cost is known. A table pairs small functions with
 * the allocations, releases and locks one run should show, and the first test runs each under its
 * own guard. The other tests cover a second thread, nested guards and the zero start of a new
 * guard. Two tests skip when isActive() is false; the last expects only zeros and so runs in
 * either build.
 */
#include "AudioThreadGuard.h"

#include "core/threads/CriticalSection.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <thread>
#include <vector>

using RealtimeTest::AudioThreadCounts;
using RealtimeTest::AudioThreadGuard;

namespace
{
// Keeps the compiler from pairing away an allocation and its release.
void* volatile sink = nullptr;

// An alignment of 64 is above the default for operator new, so the compiler picks the
// std::align_val_t forms for this type.
struct alignas(64) Wide
{
    float lanes[16];
};

struct Case
{
    const char* name;
    // A plain function pointer, so calling a case adds no heap work of its own to the counts.
    void (*run)();
    bool cAllocator; // only counted where the C allocator is interposed
    std::uint64_t allocations, releases, locks;
};

// The numbers are for one run. Three push_backs grow the capacity 1, 2, 4, giving three
// allocations, and three releases once the last buffer goes. A string of 100 characters is too
// long for the inline buffer and allocates once. Entering the critical section twice counts two
// locks, although the thread already holds it the second time.
const Case cases[] = {
    { "new", [] { sink = new int(1); delete static_cast<int*>(sink); }, false, 1, 1, 0 },
    { "new[]", [] { sink = new int[9]; delete[] static_cast<int*>(sink); }, false, 1, 1, 0 },
    { "nothrow new", [] { sink = new (std::nothrow) int(2); delete static_cast<int*>(sink); }, false, 1, 1, 0 },
    { "aligned new", [] { sink = new Wide(); delete static_cast<Wide*>(sink); }, false, 1, 1, 0 },
    { "aligned new[]", [] { sink = new Wide[3]; delete[] static_cast<Wide*>(sink); }, false, 1, 1, 0 },
    { "vector growth", [] { std::vector<int> v; v.push_back(1); v.push_back(2); v.push_back(3); sink = v.data(); }, false, 3, 3, 0 },
    { "long string", [] { std::string s(100, 'x'); sink = s.data(); }, false, 1, 1, 0 },
    { "malloc", [] { sink = std::malloc(24); std::free(sink); }, true, 1, 1, 0 },
    { "calloc", [] { sink = std::calloc(3, 8); std::free(sink); }, true, 1, 1, 0 },
    { "realloc", [] { sink = std::malloc(8); sink = std::realloc(sink, 4096); std::free(sink); }, true, 2, 1, 0 },
    { "aligned_alloc", [] { sink = std::aligned_alloc(32, 64); std::free(sink); }, true, 1, 1, 0 },
    { "posix_memalign", [] { void* p = nullptr; if (posix_memalign(&p, 64, 128) == 0) sink = p; std::free(p); }, true, 1, 1, 0 },
    { "mutex", [] { static std::mutex m; std::lock_guard<std::mutex> l(m); }, false, 0, 0, 1 },
    { "try_lock", [] { static std::mutex m; if (m.try_lock()) m.unlock(); }, false, 0, 0, 1 },
    { "critical section", [] { static Corvane::CriticalSection c; c.enter(); c.enter(); c.exit(); c.exit(); }, false, 0, 0, 2 },
    { "shared mutex", [] { static std::shared_mutex m; m.lock_shared(); m.unlock_shared(); m.lock(); m.unlock(); }, false, 0, 0, 2 },
    { "arithmetic", [] { volatile double x = 2.0; x = x * x; }, false, 0, 0, 0 },
};
} // namespace

// The processors' zero counts mean something only if every way of allocating
// and locking is seen on the guarded thread.
TEST(AudioThreadGuard, CountsEveryAllocationAndLockOfTheGuardedThread)
{
    if (! AudioThreadGuard::isActive())
        GTEST_SKIP() << "a sanitizer owns the allocator";
    for (const Case& c : cases)
    {
        if (c.cAllocator && ! AudioThreadGuard::countsCAllocator())
            continue;
        // Declared outside the guard so that the checks run after it has ended; what a failure
        // message allocates is then not counted.
        AudioThreadCounts counts;
        {
            AudioThreadGuard guard;
            c.run();
            counts = guard.counts();
        }
        EXPECT_EQ(counts.allocations, c.allocations) << c.name;
        EXPECT_EQ(counts.releases, c.releases) << c.name;
        EXPECT_EQ(counts.locks, c.locks) << c.name;
    }
}

TEST(AudioThreadGuard, IgnoresOtherThreadsAndUnguardedCalls)
{
    if (! AudioThreadGuard::isActive())
        GTEST_SKIP() << "a sanitizer owns the allocator";
    AudioThreadGuard guard;
    std::thread other([] {
        std::vector<int> v(1000);
        static std::mutex m;
        std::lock_guard<std::mutex> l(m);
        sink = v.data();
    });
    // Joined before the counts are read, so the other thread's allocation and lock have certainly
    // happened by then. Its guardDepth is its own and still zero, which keeps them out.
    other.join();
    const AudioThreadCounts afterThread = guard.counts();
    // Thread creation and joining allocate on this thread; only the other thread's work must be missing.
    EXPECT_LT(afterThread.allocations, 5u);

    AudioThreadCounts inner;
    {
        // The nested guard takes its own snapshot and raises the depth to 2. Its one allocation is
        // added to the shared totals, so the outer guard must see exactly one more than before.
        AudioThreadGuard nested;
        sink = new int(3);
        delete static_cast<int*>(sink);
        inner = nested.counts();
    }
    EXPECT_EQ(inner.allocations, 1u);
    EXPECT_EQ(guard.counts().allocations, afterThread.allocations + 1);
}

TEST(AudioThreadGuard, CountsNothingOutsideAGuard)
{
    // Receives the counts of a guard that did no work, so it must hold zeros.
    AudioThreadCounts before;
    {
        AudioThreadGuard guard;
        before = guard.counts();
    }
    sink = new int(4);
    delete static_cast<int*>(sink);
    // The snapshot is taken after the unguarded new and delete, so this guard starts from zero
    // whatever the thread counted earlier.
    AudioThreadGuard guard;
    EXPECT_EQ(guard.counts().allocations, 0u);
    EXPECT_EQ(before.allocations, 0u);
}
