/*
 * Runs work on a std::thread and reports its end through a flag and a condition variable, because
 * join has no time-out. startThread raises running and threadEntry lowers it; the finished worker
 * is joined by a later start, stop or the destructor. Where both locks are needed, controlLock is
 * taken before stateLock.
 */
#include "core/threads/Thread.h"

#include <pthread.h>

#include <chrono>
#include <cstring>
#include <system_error>

namespace Corvane
{

namespace
{
// Linux keeps at most 15 bytes of a thread's name.
void setCurrentThreadName(const String& name)
{
    const char* text = name.toUTF8();
    if (text == nullptr)
        return;
    // The zero fill and the copy of at most 15 bytes leave a terminator in place.
    char shortName[16] = {};
    std::strncpy(shortName, text, sizeof(shortName) - 1);
    pthread_setname_np(pthread_self(), shortName);
}

std::uint64_t currentThreadIdentifier()
{
    const pthread_t self = pthread_self();
    std::uint64_t id = 0;
    std::memcpy(&id, &self, sizeof(self) < sizeof(id) ? sizeof(self) : sizeof(id));
    return id;
}
} // namespace

Thread::Thread(const String& threadName, Runnable* runnable) : name(threadName), target(runnable)
{
}

Thread::~Thread()
{
    // Unlike stopThread this waits without limit, so work that ignores the exit flag blocks
    // destruction.
    std::lock_guard<std::mutex> control(controlLock);
    shouldExit.store(true, std::memory_order_release);
    if (worker.joinable())
        worker.join();
}

bool Thread::startThread()
{
    std::lock_guard<std::mutex> control(controlLock);
    {
        std::lock_guard<std::mutex> state(stateLock);
        if (running)
            return false;
    }
    // A worker that ended by itself is still joinable, and assigning over a joinable std::thread
    // terminates the program.
    joinFinishedWorker();

    shouldExit.store(false, std::memory_order_release);
    {
        std::lock_guard<std::mutex> state(stateLock);
        // Raised before the thread exists: a quick worker could otherwise lower it first, and it
        // would then stay true.
        running = true;
    }
    try
    {
        worker = std::thread([this] { threadEntry(); });
    }
    catch (const std::system_error&)
    {
        std::lock_guard<std::mutex> state(stateLock);
        running = false;
        return false;
    }
    return true;
}

bool Thread::isThreadRunning() const
{
    std::lock_guard<std::mutex> state(stateLock);
    return running;
}

bool Thread::waitForThreadToExit(int timeoutMs) const
{
    std::unique_lock<std::mutex> state(stateLock);
    if (timeoutMs < 0)
    {
        // The predicate returns at once if the work has already ended and ignores spurious
        // wake-ups.
        exited.wait(state, [this] { return ! running; });
        return true;
    }
    return exited.wait_for(state, std::chrono::milliseconds(timeoutMs), [this] { return ! running; });
}

bool Thread::stopThread(int timeoutMs)
{
    std::lock_guard<std::mutex> control(controlLock);
    if (! isThreadRunning())
    {
        joinFinishedWorker();
        return true;
    }
    shouldExit.store(true, std::memory_order_release);
    // After a time-out the exit flag stays raised and the worker unjoined, so a later call can
    // finish the stop. Other starts and stops wait meanwhile, as controlLock is held.
    if (! waitForThreadToExit(timeoutMs))
        return false;
    joinFinishedWorker();
    return true;
}

void Thread::run()
{
    if (target != nullptr)
        target->run();
}

void Thread::threadEntry()
{
    threadId.store(currentThreadIdentifier(), std::memory_order_release);
    setCurrentThreadName(name);
    run();
    // Cleared before running is lowered, so whoever waited for the exit finds no stale identifier.
    threadId.store(0, std::memory_order_release);
    std::lock_guard<std::mutex> state(stateLock);
    running = false;
    exited.notify_all();
}

void Thread::joinFinishedWorker()
{
    if (worker.joinable())
        worker.join();
}

} // namespace Corvane
