#include "core/threads/CallbackGate.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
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
} // namespace
} // namespace Corvane
