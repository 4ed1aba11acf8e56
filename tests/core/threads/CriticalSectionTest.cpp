#include "core/threads/CriticalSection.h"
#include "core/threads/ScopedLock.h"
#include "support/FinishesWithin.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>
#include <vector>

namespace
{

TEST(CriticalSection, HolderMayEnterAgain)
{
    // A lock that is not re-entrant deadlocks here: that fails after the deadline.
    auto lock = std::make_shared<Corvane::CriticalSection>();
    EXPECT_TRUE(Corvane::test::finishesWithin(std::chrono::seconds(10), [lock] {
        Corvane::ScopedLock outer(*lock);
        Corvane::ScopedLock inner(*lock);
        lock->enter();
        lock->exit();
    }));
}

TEST(CriticalSection, SerialisesThreads)
{
    Corvane::CriticalSection lock;
    long counter = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 20000; ++i)
            {
                Corvane::ScopedLock held(lock);
                // A non-atomic read-modify-write: lost updates show a missing lock.
                const long seen = counter;
                counter = seen + 1;
            }
        });
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(counter, 80000);
}

TEST(CriticalSection, ExitReleasesForOtherThreadsOnlyAfterTheLastNestedExit)
{
    Corvane::CriticalSection lock;
    std::atomic<bool> otherEntered { false };
    lock.enter();
    lock.enter();
    std::thread other([&] {
        Corvane::ScopedLock held(lock);
        otherEntered.store(true);
    });
    lock.exit();
    // Still held once: the other thread must not get in yet.
    for (int i = 0; i < 50; ++i)
        std::this_thread::yield();
    EXPECT_FALSE(otherEntered.load());
    lock.exit();
    other.join();
    EXPECT_TRUE(otherEntered.load());
}

} // namespace
