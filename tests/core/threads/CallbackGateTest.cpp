#include "core/threads/CallbackGate.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <optional>
#include <thread>

namespace Corvane
{
namespace
{
TEST(CallbackGate, LetsCallbacksInOnlyWhileOpen)
{
    CallbackGate gate;
    EXPECT_FALSE(CallbackGate::Pass(gate)) << "closed until the owner is whole";
    gate.open();
    EXPECT_TRUE(CallbackGate::Pass(gate));
    gate.close();
    EXPECT_FALSE(CallbackGate::Pass(gate));
}

TEST(CallbackGate, TheOwnersThreadMayPassAgainFromInsideACallback)
{
    CallbackGate gate;
    gate.open();
    const CallbackGate::Pass outer(gate);
    ASSERT_TRUE(outer);
    const CallbackGate::Hold preparing(gate);
    EXPECT_TRUE(CallbackGate::Pass(gate));
}

// Once close() returns no callback is inside, and one that began before it
// finishes first: an instance destroyed on another thread is never entered.
TEST(CallbackGate, CloseWaitsForTheCallbackInsideAndKeepsLaterOnesOut)
{
    CallbackGate gate;
    gate.open();
    std::atomic<bool> inside { false };
    std::atomic<bool> finished { false };
    std::atomic<bool> release { false };
    std::thread callback([&] {
        const CallbackGate::Pass pass(gate);
        ASSERT_TRUE(pass);
        inside.store(true);
        while (! release.load())
            std::this_thread::yield();
        finished.store(true);
    });
    while (! inside.load())
        std::this_thread::yield();
    std::thread closer([&] { gate.close(); });
    // The callback is held inside; the closer must still be waiting for it.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(finished.load());
    release.store(true);
    closer.join();
    EXPECT_TRUE(finished.load());
    callback.join();

    std::thread late([&] { EXPECT_FALSE(CallbackGate::Pass(gate)); });
    late.join();
}

// A callback that meets the owner's preparation on another thread is told
// no at once instead of waiting for it.
TEST(CallbackGate, ACallbackDuringTheOwnersWorkIsRefusedWithoutWaiting)
{
    CallbackGate gate;
    gate.open();
    const CallbackGate::Hold preparing(gate);
    std::thread callback([&] { EXPECT_FALSE(CallbackGate::Pass(gate)); });
    callback.join();
}
// A host that destroys the owner from inside a callback closes the gate on
// the callback's own thread: close() returns at once instead of passing,
// and the callback below finds the gate shut.
TEST(CallbackGate, CloseOnTheCallbacksOwnThreadShutsTheGateWithoutPassing)
{
    CallbackGate gate;
    gate.open();
    const CallbackGate::Pass pass(gate);
    ASSERT_TRUE(pass);
    EXPECT_TRUE(gate.isPassedByThisThread());
    gate.close();
    EXPECT_FALSE(gate.isOpen());
    EXPECT_FALSE(CallbackGate::Pass(gate)) << "a nested callback got in after the close";
    std::thread other([&] { EXPECT_FALSE(gate.isPassedByThisThread()); });
    other.join();
}

// An offline render's audio thread waits for a callback in flight, which
// never waits for the host, but never for the owner's lifecycle work, which
// may wait for the audio thread's own block.
TEST(CallbackGate, AWaitingPassWaitsForACallbackButNotForTheOwnersWork)
{
    struct Row
    {
        const char* name;
        bool lifecycleWork;
    };
    for (const Row row : {Row {"a callback in flight", false}, Row {"the owner's work", true}})
    {
        SCOPED_TRACE(row.name);
        CallbackGate gate;
        gate.open();
        std::atomic<bool> inside { false };
        std::atomic<bool> release { false };
        std::thread holder([&] {
            std::optional<CallbackGate::Pass> pass;
            std::optional<CallbackGate::Hold> hold;
            if (row.lifecycleWork)
                hold.emplace(gate);
            else
                pass.emplace(gate);
            inside.store(true);
            while (! release.load())
                std::this_thread::yield();
        });
        while (! inside.load())
            std::this_thread::yield();
        std::atomic<bool> passed { false };
        std::atomic<bool> returned { false };
        std::thread audio([&] {
            const CallbackGate::Pass pass(gate, CallbackGate::waitForCallbacks);
            passed.store(static_cast<bool>(pass));
            returned.store(true);
        });
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        EXPECT_EQ(returned.load(), row.lifecycleWork) << "waited for the owner's work, or not for the callback";
        release.store(true);
        holder.join();
        audio.join();
        EXPECT_EQ(passed.load(), ! row.lifecycleWork);
    }
}
} // namespace
} // namespace Corvane
