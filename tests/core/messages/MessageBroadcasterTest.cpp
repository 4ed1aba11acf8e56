/*
 * Pins down the order in which MessageBroadcaster delivers and what happens when its list changes
 * in the middle of a dispatch. Recording listeners append "name:type" to one shared log, so a
 * single comparison shows who was called, for which message and in what order. A listener's
 * optional action runs inside the delivery, which is how the tests add or remove listeners while
 * sendMessage is still walking the list.
 */
#include "core/messages/MessageBroadcaster.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace
{

using Corvane::Message;
using Corvane::MessageBroadcaster;
using Corvane::MessageListener;

// Records every delivery in a shared log and runs an optional action on each one.
class RecordingListener : public MessageListener
{
public:
    // The log is kept by reference and must outlive the listener.
    RecordingListener(std::string listenerName, std::vector<std::string>& sharedLog)
        : name(std::move(listenerName)), log(sharedLog) {}

    // The entry is logged before the action runs, so whatever the action sets off appears after it
    // in the log.
    void onMessage(MessageBroadcaster* broadcaster, const Message& message) override
    {
        log.push_back(name + ":" + std::to_string(message.type));
        lastBroadcaster = broadcaster;
        lastMessage = message;
        if (action)
            action(broadcaster);
    }

    std::string name;
    std::vector<std::string>& log;
    std::function<void(MessageBroadcaster*)> action;
    MessageBroadcaster* lastBroadcaster = nullptr;
    Message lastMessage;
};

// The log is declared before the listeners because they bind to it when built and are destroyed
// before it. A new fixture is made for each test, so the log starts empty.
struct MessageBroadcasterTest : ::testing::Test
{
    std::vector<std::string> log;
    MessageBroadcaster broadcaster;
    RecordingListener a { "A", log }, b { "B", log }, c { "C", log }, late { "L", log };

    void send(int type) { broadcaster.sendMessage(Message { type, "Test", nullptr }); }
};

TEST_F(MessageBroadcasterTest, DeliversToEveryListenerInRegistrationOrder)
{
    // Registered as b, a, c, so that the expected order differs from both the names and the
    // declaration order.
    broadcaster.addListener(&b);
    broadcaster.addListener(&a);
    broadcaster.addListener(&c);

    const float value = 0.25f;
    broadcaster.sendMessage(Message { 4, "PraxelAudioApplication", &value });

    EXPECT_EQ(log, (std::vector<std::string> { "B:4", "A:4", "C:4" }));
    EXPECT_EQ(a.lastBroadcaster, &broadcaster);
    EXPECT_STREQ(a.lastMessage.sender, "PraxelAudioApplication");
    // The payload travels as a bare address: the listener sees the very same pointer.
    EXPECT_EQ(a.lastMessage.payload, &value);
}

TEST_F(MessageBroadcasterTest, NoListenersDispatchesNothing)
{
    send(1);
    EXPECT_TRUE(log.empty());
}

TEST_F(MessageBroadcasterTest, ListenerRegisteredTwiceHearsOnceAndOneRemovalRemovesIt)
{
    broadcaster.addListener(&a);
    broadcaster.addListener(&a);
    send(1);
    broadcaster.removeListener(&a);
    send(2);
    // b was never registered, and removing it must have no effect.
    broadcaster.removeListener(&b);
    EXPECT_EQ(log, (std::vector<std::string> { "A:1" }));
}

TEST_F(MessageBroadcasterTest, ListenerRemovingItselfMakesTheNextOneSkipThisDispatch)
{
    broadcaster.addListener(&a);
    broadcaster.addListener(&b);
    broadcaster.addListener(&c);
    // Removing a at index 0 moves b to index 0 and c to index 1. The dispatch goes on at index 1,
    // so b misses message 1 but gets message 2.
    a.action = [this](MessageBroadcaster* sender) { sender->removeListener(&a); };

    send(1);
    send(2);
    EXPECT_EQ(log, (std::vector<std::string> { "A:1", "C:1", "B:2", "C:2" }));
}

TEST_F(MessageBroadcasterTest, ListenerRemovedAfterTheCurrentOneIsNotCalled)
{
    broadcaster.addListener(&a);
    broadcaster.addListener(&b);
    broadcaster.addListener(&c);
    // c goes before its turn comes, so the dispatch must look at the current list and not at a
    // copy taken at the start.
    a.action = [this](MessageBroadcaster* sender) { sender->removeListener(&c); };

    send(1);
    EXPECT_EQ(log, (std::vector<std::string> { "A:1", "B:1" }));
}

TEST_F(MessageBroadcasterTest, ListenerAddedDuringDispatchHearsTheSameMessage)
{
    broadcaster.addListener(&a);
    // The new entry lands at the end of the list while message 1 is being delivered, and the walk
    // still reaches it.
    a.action = [this](MessageBroadcaster* sender) { sender->addListener(&late); };

    send(1);
    EXPECT_EQ(log, (std::vector<std::string> { "A:1", "L:1" }));
}

TEST_F(MessageBroadcasterTest, GrowingPastInitialCapacityDuringDispatchIsSafe)
{
    // The broadcaster is given raw pointers; unique_ptr keeps each listener at a fixed address
    // while this vector grows.
    std::vector<std::unique_ptr<RecordingListener>> added;
    broadcaster.addListener(&a);
    a.action = [&](MessageBroadcaster* sender) {
        // Only the first delivery to a adds listeners.
        if (! added.empty())
            return;
        for (int i = 0; i < 40; ++i)
        {
            added.push_back(std::make_unique<RecordingListener>(std::string(1, 'N') + std::to_string(i), log));
            sender->addListener(added.back().get());
        }
    };

    send(1);
    // One entry from a and 40 from N0 to N39: the walk must carry on correctly after the list has
    // grown under it.
    EXPECT_EQ(log.size(), 41u);
    EXPECT_EQ(log.back(), "N39:1");
}

} // namespace
