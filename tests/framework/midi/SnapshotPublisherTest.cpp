/*
 * Checks how a publisher hands heap objects to its readers and when the replaced ones are deleted,
 * by counting live instances. One test pins an object on a second thread and shows that publishing
 * from a third does not return until the pin is dropped. The other publishes while its own thread
 * is reading, where waiting would hang. Both let the publisher go out of scope before the final
 * count, so its clean-up is covered too.
 */
#include "framework/midi/SnapshotPublisher.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace Corvane;

namespace
{
struct Counted
{
    explicit Counted(int v) : value(v) { ++alive; }
    ~Counted() { --alive; }
    int value;
    // Shared by both tests and changed from several threads, so it is atomic and has to be back at
    // zero when a test ends.
    static inline std::atomic<int> alive { 0 };
};

TEST(SnapshotPublisher, ReaderKeepsItsObjectUntilItLetsGo)
{
    {
        SnapshotPublisher<Counted> publisher;
        {
            SnapshotPublisher<Counted>::Reader none(publisher);
            EXPECT_EQ(none.get(), nullptr);
        }
        publisher.publish(new Counted(1));
        std::atomic<bool> pinned { false }, release { false }, created { false }, published { false };
        std::thread reader(
            [&]
            {
                SnapshotPublisher<Counted>::Reader r(publisher);
                pinned = true;
                while (! release)
                    std::this_thread::yield();
                EXPECT_EQ(r.get()->value, 1);
            });
        while (! pinned)
            std::this_thread::yield();
        std::thread writer(
            [&]
            {
                auto* next = new Counted(2);
                created = true;
                publisher.publish(next);
                published = true;
            });
        // The writer cannot finish while the reader holds the first object;
        // waiting for its object first keeps a slow start from passing for it.
        while (! created)
            std::this_thread::yield();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        EXPECT_FALSE(published.load());
        EXPECT_EQ(Counted::alive.load(), 2);
        release = true;
        reader.join();
        writer.join();
        EXPECT_EQ(Counted::alive.load(), 1);
        SnapshotPublisher<Counted>::Reader r(publisher);
        EXPECT_EQ(r.get()->value, 2);
    }
    EXPECT_EQ(Counted::alive.load(), 0);
}

TEST(SnapshotPublisher, PublishingWhileReadingOnTheSameThreadDoesNotWaitForItself)
{
    {
        SnapshotPublisher<Counted> publisher;
        publisher.publish(new Counted(1));
        {
            SnapshotPublisher<Counted>::Reader r(publisher);
            publisher.publish(new Counted(2));
            EXPECT_EQ(r.get()->value, 1);
        }
        // No reader is left, so this call leaves only object 3: both 1 and the 2 published under
        // the reader are gone.
        publisher.publish(new Counted(3));
        EXPECT_EQ(Counted::alive.load(), 1);
    }
    EXPECT_EQ(Counted::alive.load(), 0);
}
} // namespace
