/*
 * Checks a bounded queue that several threads push into and one thread pops from. The first test
 * uses a single thread and drives a ring of four places from empty to full and back; the second
 * lets four writers compete for 64 places while the test thread reads. Both rely on push and pop
 * reporting false when they cannot proceed, so the caller decides how to wait.
 */
#include "core/threads/MultiProducerQueue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

using Corvane::MultiProducerQueue;

namespace
{
struct Record
{
    int producer = -1;
    int serial = -1;
};
} // namespace

TEST(MultiProducerQueue, AFullRingRefusesAndTakesAgainOnceRead)
{
    MultiProducerQueue<Record, 4> queue;
    Record out;
    EXPECT_FALSE(queue.pop(out));
    // Round after round, so the positions pass the capacity several times.
    for (int round = 0; round < 5; ++round)
    {
        for (int i = 0; i < 4; ++i)
            EXPECT_TRUE(queue.push({0, round * 10 + i}));
        // Four records fill the ring, so this fifth is refused. Serial 99 lies outside the range
        // of every round (the highest is 44), so the reads below would expose it if it had been
        // stored.
        EXPECT_FALSE(queue.push({0, 99}));
        ASSERT_TRUE(queue.pop(out));
        EXPECT_EQ(out.serial, round * 10);
        EXPECT_TRUE(queue.push({0, round * 10 + 4}));
        for (int i = 1; i <= 4; ++i)
        {
            ASSERT_TRUE(queue.pop(out));
            EXPECT_EQ(out.serial, round * 10 + i);
        }
        EXPECT_FALSE(queue.pop(out));
    }
}

// Several writers against one reader: every record that was taken arrives
// once, and each writer's records in the order it pushed them.
TEST(MultiProducerQueue, RecordsOfSeveralWritersArriveOnceAndInEachWritersOrder)
{
    constexpr int producers = 4;
    constexpr int perProducer = 20000;
    MultiProducerQueue<Record, 64> queue;
    std::atomic<int> accepted { 0 };
    std::atomic<int> finished { 0 };
    std::vector<std::thread> writers;
    for (int p = 0; p < producers; ++p)
        writers.emplace_back([&, p] {
            for (int i = 0; i < perProducer; ++i)
                while (! queue.push({p, i}))
                    std::this_thread::yield();
            // Must come before the finished count: a reader that sees all four writers finished
            // then also sees the full accepted total and cannot leave while records are still
            // queued.
            accepted.fetch_add(perProducer);
            finished.fetch_add(1);
        });

    std::vector<int> next(producers, 0);
    int received = 0;
    Record out;
    while (finished.load() < producers || received < accepted.load())
    {
        if (! queue.pop(out))
        {
            std::this_thread::yield();
            continue;
        }
        ASSERT_GE(out.producer, 0);
        ASSERT_LT(out.producer, producers);
        // Order is only promised within one writer, so each has its own expected serial; a lost,
        // repeated or swapped record breaks the sequence.
        ASSERT_EQ(out.serial, next[static_cast<size_t>(out.producer)]) << "writer " << out.producer;
        ++next[static_cast<size_t>(out.producer)];
        ++received;
    }
    for (std::thread& t : writers)
        t.join();
    EXPECT_EQ(received, producers * perProducer);
    EXPECT_FALSE(queue.pop(out));
}
