#pragma once

#include <atomic>
#include <mutex>

namespace Corvane
{

/** Lets callbacks that other threads start (timers, posted calls, listeners)
    into an object only between open() and close(), and keeps them apart from
    the owner's own lifecycle work (preparation, reset, state restore), which
    may run on any thread.

    A callback asks for a Pass and runs only while it holds one; it never
    waits: when the gate is closed or busy it is told no, and a timer simply
    tries again at its next tick. close() waits for the pass in flight, so once
    it returns no callback is inside and none gets in. The thread that holds a
    pass or a Hold may take another (a host that answers a latency change by
    preparing the plug-in again, from inside a tick). Shared ownership lets a
    posted call keep the gate after the object has gone. */
class CallbackGate
{
public:
    class Pass
    {
    public:
        explicit Pass(CallbackGate& gate) : lock(gate.mutex, std::try_to_lock)
        {
            if (lock.owns_lock() && ! gate.opened.load(std::memory_order_acquire))
                lock.unlock();
        }
        explicit operator bool() const noexcept { return lock.owns_lock(); }

    private:
        std::unique_lock<std::recursive_mutex> lock;
    };

    /** The owner's lifecycle work: waits for a callback in flight, and keeps
        new ones out until it ends. */
    class Hold
    {
    public:
        explicit Hold(CallbackGate& gate) : lock(gate.mutex) {}

    private:
        std::lock_guard<std::recursive_mutex> lock;
    };

    void open() noexcept { opened.store(true, std::memory_order_release); }
    /** Returns once no callback is inside; none gets in afterwards. */
    void close()
    {
        const std::lock_guard<std::recursive_mutex> hold(mutex);
        opened.store(false, std::memory_order_release);
    }
    bool isOpen() const noexcept { return opened.load(std::memory_order_acquire); }

private:
    std::recursive_mutex mutex;
    std::atomic<bool> opened { false };
};

} // namespace Corvane
