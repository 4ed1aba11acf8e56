#pragma once

#include <atomic>
#include <mutex>
#include <thread>

namespace Corvane
{

/** Lets callbacks that other threads start (timers, posted calls, listeners)
    into an object only between open() and close(), and keeps them apart from
    the owner's own lifecycle work (preparation, reset, state restore), which
    may run on any thread.

    A callback asks for a Pass and runs only while it holds one; it never
    waits: when the gate is closed or busy it is told no, and a timer simply
    tries again at its next tick. Neither a callback nor the lifecycle work
    calls out to the host while it holds the gate: the lifecycle work waits
    for a callback, and a host may hold a lock of its own around its calls
    which its listeners take too; what the host must hear waits until the
    gate is let go.

    close() waits for the pass in flight, so once it returns no callback is
    inside and none gets in. Called on the thread that holds the pass (a host
    that destroys the instance from inside a callback), it only shuts the
    gate: the callback is below on that same stack and must touch nothing of
    the owner once it finds the gate shut. The thread that holds a pass or a
    Hold may take another (a host that answers a latency change by preparing
    the plug-in again, from inside a tick). Shared ownership lets a posted call
    keep the gate after the object has gone. */
class CallbackGate
{
public:
    // An offline render's audio thread: it waits for a callback in flight
    // (which never waits for the host), but never for the lifecycle work.
    struct WaitForCallbacks
    {
    };
    static constexpr WaitForCallbacks waitForCallbacks {};

    class Pass
    {
    public:
        explicit Pass(CallbackGate& gate) : gate(gate), lock(gate.mutex, std::try_to_lock) { enter(); }

        Pass(CallbackGate& gate, WaitForCallbacks) : gate(gate), lock(gate.mutex, std::defer_lock)
        {
            while (! lock.try_lock())
            {
                if (! gate.isOpen() || gate.holding.load(std::memory_order_acquire) > 0)
                    return;
                std::this_thread::yield();
            }
            enter();
        }

        ~Pass()
        {
            if (lock.owns_lock())
                gate.leave();
        }
        Pass(const Pass&) = delete;
        Pass& operator=(const Pass&) = delete;

        explicit operator bool() const noexcept { return lock.owns_lock(); }

    private:
        void enter()
        {
            if (! lock.owns_lock())
                return;
            if (! gate.isOpen())
            {
                lock.unlock();
                return;
            }
            gate.arrive();
        }

        CallbackGate& gate;
        std::unique_lock<std::recursive_mutex> lock;
    };

    /** The owner's lifecycle work: waits for a callback in flight, and keeps
        new ones out until it ends. */
    class Hold
    {
    public:
        explicit Hold(CallbackGate& gate) : gate(gate)
        {
            gate.holding.fetch_add(1, std::memory_order_acq_rel);
            gate.mutex.lock();
            if (gate.holdDepth++ == 0)
                gate.holdOwner.store(std::this_thread::get_id(), std::memory_order_release);
        }
        ~Hold()
        {
            if (--gate.holdDepth == 0)
                gate.holdOwner.store(std::thread::id(), std::memory_order_release);
            gate.mutex.unlock();
            gate.holding.fetch_sub(1, std::memory_order_acq_rel);
        }
        Hold(const Hold&) = delete;
        Hold& operator=(const Hold&) = delete;

    private:
        CallbackGate& gate;
    };

    void open() noexcept { opened.store(true, std::memory_order_release); }

    /** Returns once no callback is inside (or, on the thread of the callback
        inside, at once); none gets in afterwards. */
    void close()
    {
        opened.store(false, std::memory_order_release);
        if (isPassedByThisThread())
            return;
        holding.fetch_add(1, std::memory_order_acq_rel);
        {
            const std::lock_guard<std::recursive_mutex> hold(mutex);
        }
        holding.fetch_sub(1, std::memory_order_acq_rel);
    }

    bool isOpen() const noexcept { return opened.load(std::memory_order_acquire); }

    // Whether this thread is inside a callback's pass.
    bool isPassedByThisThread() const noexcept
    {
        return owner.load(std::memory_order_acquire) == std::this_thread::get_id();
    }
    // Whether this thread is inside a pass or the lifecycle work.
    bool isHeldByThisThread() const noexcept
    {
        return isPassedByThisThread() || holdOwner.load(std::memory_order_acquire) == std::this_thread::get_id();
    }

private:
    // Under the mutex: which callback holds it, and how deeply.
    void arrive() noexcept
    {
        if (depth++ == 0)
            owner.store(std::this_thread::get_id(), std::memory_order_release);
    }
    void leave() noexcept
    {
        if (--depth == 0)
            owner.store(std::thread::id(), std::memory_order_release);
    }

    std::recursive_mutex mutex;
    std::atomic<bool> opened { false };
    // Lifecycle work holding or waiting for the mutex.
    std::atomic<int> holding { 0 };
    std::atomic<std::thread::id> owner {};
    int depth = 0;
    std::atomic<std::thread::id> holdOwner {};
    int holdDepth = 0;
};

} // namespace Corvane
