/*
 * Exercises starting, stopping, waiting for and restarting a Thread, using real threads.
 * ControlledWork is the usual target: it reports through atomics when it has begun and ended, and
 * it either polls its owner's exit flag or holds on until the test releases it. A timeout of -1
 * means waiting without limit. Where a work object is used it is declared before the thread, so it
 * outlives the thread that runs it.
 */
#include "core/threads/Thread.h"

#include <gtest/gtest.h>

#include <pthread.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

namespace
{

using Corvane::String;
using Corvane::Thread;

// Work that runs until it is asked to stop, or only once it is released when it
// ignores the exit flag.
class ControlledWork : public Corvane::Runnable
{
public:
    explicit ControlledWork(bool watchExitFlag) : watchesExitFlag(watchExitFlag) {}

    void run() override
    {
        char name[32] = {};
        pthread_getname_np(pthread_self(), name, sizeof(name));
        // Written before started is set, so a test that has passed waitUntilStarted() may read
        // this plain string without a race.
        seenName = name;
        started.store(true);
        // Without a watched flag or an owner, only released ends the loop; that is how a test gets
        // work that ignores a stop request.
        while (! released.load() && ! (watchesExitFlag && owner != nullptr && owner->threadShouldExit()))
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        runs.fetch_add(1);
        finished.store(true);
    }

    void waitUntilStarted() const
    {
        while (! started.load())
            std::this_thread::yield();
    }

    const bool watchesExitFlag;
    // Must be set before startThread(), because run() reads this plain pointer from the other
    // thread.
    Thread* owner = nullptr;
    std::atomic<bool> started { false }, released { false }, finished { false };
    std::atomic<int> runs { 0 };
    std::string seenName;
};

TEST(Thread, StopOnNeverStartedThreadSucceedsAtOnce)
{
    ControlledWork work(true);
    Thread thread(String("Cabinet Loading Thread 0"), &work);
    EXPECT_FALSE(thread.isThreadRunning());
    EXPECT_TRUE(thread.stopThread(5000));
    // Stopping a thread that is not running leaves no exit request behind.
    EXPECT_FALSE(thread.threadShouldExit());
    EXPECT_TRUE(thread.waitForThreadToExit(0));
    EXPECT_EQ(thread.getThreadId(), 0u);
}

TEST(Thread, RunsTheTargetUnderItsNameAndStopsCooperatively)
{
    ControlledWork work(true);
    Thread thread(String("Cabinet Loading Thread 3"), &work);
    work.owner = &thread;

    ASSERT_TRUE(thread.startThread());
    EXPECT_TRUE(thread.isThreadRunning());
    // A second start is refused while the first run is still active.
    EXPECT_FALSE(thread.startThread());
    work.waitUntilStarted();
    EXPECT_NE(thread.getThreadId(), 0u);
    // The system keeps 15 bytes of a thread name.
    EXPECT_EQ(work.seenName, "Cabinet Loading");

    EXPECT_TRUE(thread.stopThread(5000));
    EXPECT_FALSE(thread.isThreadRunning());
    EXPECT_TRUE(work.finished.load());
    EXPECT_EQ(thread.getThreadId(), 0u);
}

TEST(Thread, StopThatTimesOutReportsFailureAndLeavesTheThreadToFinish)
{
    ControlledWork work(false);
    Thread thread(String("stubborn"), &work);
    ASSERT_TRUE(thread.startThread());
    work.waitUntilStarted();

    // A zero timeout gives up at once, yet the exit request stays set, as the next check shows.
    // The work does not react to it because it was built with false.
    EXPECT_FALSE(thread.stopThread(0));
    EXPECT_TRUE(thread.threadShouldExit());
    EXPECT_FALSE(thread.stopThread(20));
    // Not killed: the work is still there and ends normally once it can.
    EXPECT_TRUE(thread.isThreadRunning());
    EXPECT_FALSE(thread.waitForThreadToExit(10));

    work.released.store(true);
    EXPECT_TRUE(thread.waitForThreadToExit(-1));
    EXPECT_TRUE(work.finished.load());
    EXPECT_FALSE(thread.isThreadRunning());
    // With the run over, even a zero timeout succeeds, since nothing is left to wait for.
    EXPECT_TRUE(thread.stopThread(0));
}

TEST(Thread, WaitWithoutTimeOutReturnsOnlyWhenRunHasReturned)
{
    ControlledWork work(false);
    Thread thread(String("waiter"), &work);
    ASSERT_TRUE(thread.startThread());
    work.waitUntilStarted();

    // The release has to come from another thread, because this one is blocked in the unlimited
    // wait below.
    std::thread releaser([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        work.released.store(true);
    });
    EXPECT_TRUE(thread.waitForThreadToExit(-1));
    EXPECT_TRUE(work.finished.load());
    releaser.join();
}

TEST(Thread, CanRunAgainAfterItEnded)
{
    ControlledWork work(true);
    Thread thread(String("again"), &work);
    work.owner = &thread;
    for (int i = 0; i < 3; ++i)
    {
        ASSERT_TRUE(thread.startThread());
        // The previous round's stop request must have been cleared by the new start, or the work
        // would be told to quit from the outset.
        EXPECT_FALSE(thread.threadShouldExit());
        // The stop may arrive before run() has begun. The run must still take place, or the count
        // below would fall short of three.
        EXPECT_TRUE(thread.stopThread(5000));
    }
    EXPECT_EQ(work.runs.load(), 3);
}

TEST(Thread, DestructorAsksTheWorkToStopAndWaitsForIt)
{
    ControlledWork work(true);
    {
        Thread thread(String("scoped"), &work);
        work.owner = &thread;
        ASSERT_TRUE(thread.startThread());
        work.waitUntilStarted();
    }
    EXPECT_TRUE(work.finished.load());
}

// A subclass may override run() instead of handing over a target.
class CountingThread : public Thread
{
public:
    CountingThread() : Thread(String("counting"), nullptr) {}
    // The stop belongs here and not in the base destructor: by then calls would be destroyed and
    // run() would no longer reach this override.
    ~CountingThread() override { stopThread(-1); }
    void run() override { calls.fetch_add(1); }
    std::atomic<int> calls { 0 };
};

TEST(Thread, OverriddenRunReplacesTheTarget)
{
    CountingThread thread;
    ASSERT_TRUE(thread.startThread());
    EXPECT_TRUE(thread.waitForThreadToExit(-1));
    EXPECT_EQ(thread.calls.load(), 1);
}

TEST(Thread, WithoutTargetRunsNothing)
{
    Thread thread(String("empty"), nullptr);
    ASSERT_TRUE(thread.startThread());
    EXPECT_TRUE(thread.stopThread(5000));
}

} // namespace
