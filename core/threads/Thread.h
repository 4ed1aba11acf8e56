#pragma once

#include "core/text/String.h"
#include "core/threads/Runnable.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

namespace Corvane
{

/** A named worker thread that runs a Runnable and can be asked to stop.

    Stopping is cooperative: stopThread raises the exit flag that the work watches
    through threadShouldExit() and waits for it to return. A thread that does not
    return within the time-out is reported, never killed, since killing a thread
    mid-work would leave its locks and allocations in an undefined state.
    A subclass that overrides run() must stop the thread in its own destructor.
*/
class Thread
{
public:
    /** The target is not owned and must outlive the thread. */
    Thread(const String& name, Runnable* target);
    virtual ~Thread();

    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;

    /** Starts run() on a new thread; false when it is already running or cannot start. */
    bool startThread();

    bool isThreadRunning() const;

    /** True once run() has returned; false when the time-out passes first.
        A negative time-out waits for as long as it takes. */
    bool waitForThreadToExit(int timeoutMs) const;

    /** Asks run() to return and waits up to the time-out. True when the thread ended
        (or was not running); false when it is still running after the time-out. */
    bool stopThread(int timeoutMs);

    bool threadShouldExit() const { return shouldExit.load(std::memory_order_acquire); }

    /** Identifier of the running thread; 0 when none runs. */
    std::uint64_t getThreadId() const { return threadId.load(std::memory_order_acquire); }

    const String& getThreadName() const { return name; }

    /** The work of the thread: the target's run(). */
    virtual void run();

private:
    void threadEntry();
    void joinFinishedWorker();

    const String name;
    Runnable* const target;

    std::atomic<bool> shouldExit { false };
    std::atomic<std::uint64_t> threadId { 0 };

    // Serialises start, stop and destruction; the worker never takes it.
    std::mutex controlLock;

    mutable std::mutex stateLock;
    mutable std::condition_variable exited;
    bool running = false;

    std::thread worker;
};

} // namespace Corvane
