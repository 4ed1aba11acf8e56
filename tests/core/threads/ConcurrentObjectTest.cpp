/*
 * Checks a hand-over slot: publish() offers a value, take() makes the newest offered one current
 * and says whether there was one, and get() reads the current value. A scripted test fixes these
 * rules on one thread. Two more tests publish from other threads while the test thread alone calls
 * take() and get(). Their values carry a sequence number and derived check words, so a mixed copy
 * or a step back in time can be recognised.
 */
#include "core/threads/ConcurrentObject.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

namespace
{

struct ParameterChange
{
    int parameterIndex;
    float value;
};

TEST(ConcurrentObject, FreshSlotHasNothingPendingAndGivesTheInitialValue)
{
    Corvane::ConcurrentObject<ParameterChange> slot({ 7, -1.0f });
    // The initial value is current from the start but was never published, so take() has nothing
    // to report.
    EXPECT_FALSE(slot.take());
    EXPECT_EQ(slot.get().parameterIndex, 7);
    EXPECT_EQ(slot.get().value, -1.0f);
}

TEST(ConcurrentObject, ScriptedPublishAndTakeSequences)
{
    // Each step: a value to publish (> 0) or a take (0) with its expected outcome.
    struct Step { int publish; bool taken; int current; };
    struct Case { const char* name; std::vector<Step> steps; };
    const std::vector<Case> cases {
        { "latest of several wins", { { 1, false, 0 }, { 2, false, 0 }, { 3, false, 0 },
                                      { 0, true, 3 }, { 0, false, 3 } } },
        { "publish, take, publish, take", { { 1, false, 0 }, { 0, true, 1 },
                                            { 2, false, 1 }, { 0, true, 2 } } },
        { "current survives later publishes", { { 1, false, 0 }, { 0, true, 1 }, { 2, false, 1 },
                                                { 3, false, 1 }, { 0, true, 3 }, { 0, false, 3 } } },
        // Walks through every slot more than once, so freed slots are reused correctly.
        { "long alternation", [] {
              std::vector<Step> s;
              for (int v = 1; v <= 40; ++v)
              {
                  // After publishing v the current value must still be v - 1; only the take that
                  // follows moves it to v.
                  s.push_back({ v, false, v - 1 });
                  s.push_back({ 0, true, v });
              }
              return s;
          }() },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        Corvane::ConcurrentObject<int> slot(0);
        for (const auto& step : c.steps)
        {
            if (step.publish > 0)
                slot.publish(step.publish);
            else
                EXPECT_EQ(slot.take(), step.taken);
            // Checked after publishes too, because a publish must not disturb the value the
            // consumer is reading.
            EXPECT_EQ(slot.get(), step.current);
        }
    }
}

// A record far wider than one machine word: a torn read shows as fields that disagree.
struct WideValue
{
    std::uint32_t producer;
    std::uint32_t sequence;
    // Derived from the two fields above, so a copy mixed from two publishes almost surely fails to
    // match.
    std::array<std::uint64_t, 6> check;

    static WideValue make(std::uint32_t producer, std::uint32_t sequence)
    {
        WideValue v { producer, sequence, {} };
        // Each word has its own factor: producer 1 with sequence 2 gives 0x100000002 * 3 =
        // 0x300000006 in the first word.
        for (std::size_t i = 0; i < v.check.size(); ++i)
            v.check[i] = (std::uint64_t(producer) << 32 | sequence) * (i + 3);
        return v;
    }

    // Rebuilds the value from its own producer and sequence and compares all fields.
    bool isConsistent() const { return *this == make(producer, sequence); }
    bool operator==(const WideValue&) const = default;
};

TEST(ConcurrentObject, ManyProducersOneConsumerNeverTearAndNeverGoBackInTime)
{
    constexpr std::uint32_t producerCount = 4;
    constexpr std::uint32_t valuesPerProducer = 20000;
    // The initial value names producer 4, outside the valid 0 to 3. Should take() ever deliver it
    // as a published value, it counts as torn.
    Corvane::ConcurrentObject<WideValue> slot(WideValue::make(producerCount, 0));

    std::atomic<std::uint32_t> producersDone { 0 };
    std::vector<std::thread> producers;
    for (std::uint32_t p = 0; p < producerCount; ++p)
        producers.emplace_back([&, p] {
            for (std::uint32_t s = 1; s <= valuesPerProducer; ++s)
                slot.publish(WideValue::make(p, s));
            producersDone.fetch_add(1);
        });

    // Sequences start at 1, so zero lets the first value of each producer pass as newer.
    std::array<std::uint32_t, producerCount> lastSeen {};
    std::uint64_t takes = 0, torn = 0, backwards = 0;
    auto consume = [&] {
        if (! slot.take())
            return;
        ++takes;
        const WideValue& v = slot.get();
        // The range check also protects the index into lastSeen below, so it has to come first.
        if (! v.isConsistent() || v.producer >= producerCount)
        {
            ++torn;
            return;
        }
        // Order holds per producer only. Gaps are fine, as later publishes replace values not yet
        // taken; an equal number would mean the same value was delivered twice.
        if (v.sequence <= lastSeen[v.producer])
            ++backwards;
        lastSeen[v.producer] = v.sequence;
    };

    while (producersDone.load() < producerCount)
        consume();
    for (auto& t : producers)
        t.join();
    // The last publish may come after the loop's final take. With all producers joined, one more
    // take fetches it if it is still pending.
    consume();

    EXPECT_EQ(torn, 0u);
    EXPECT_EQ(backwards, 0u);
    EXPECT_GT(takes, 0u);
    EXPECT_FALSE(slot.take());
    // Some producer's final value is the last one to win.
    bool someProducerFinished = false;
    // Only the very last publish is sure to be seen. The other producers' final values may have
    // been replaced before a take.
    for (auto seen : lastSeen)
        someProducerFinished = someProducerFinished || seen == valuesPerProducer;
    EXPECT_TRUE(someProducerFinished);
}

TEST(ConcurrentObject, OneProducerOneConsumerEndsOnTheLastValue)
{
    constexpr int count = 50000;
    Corvane::ConcurrentObject<WideValue> slot(WideValue::make(0, 0));
    std::atomic<bool> done { false };
    std::thread producer([&] {
        for (int s = 1; s <= count; ++s)
            slot.publish(WideValue::make(1, std::uint32_t(s)));
        // Set after the last publish, so the loop can't end before everything has been offered.
        done.store(true);
    });

    std::uint32_t previous = 0;
    bool ordered = true, consistent = true;
    while (! done.load())
    {
        if (slot.take())
        {
            consistent = consistent && slot.get().isConsistent();
            ordered = ordered && slot.get().sequence > previous;
            previous = slot.get().sequence;
        }
    }
    producer.join();
    // The result is ignored because the loop may already have taken the last value. In both cases
    // it must be current afterwards.
    slot.take();
    EXPECT_TRUE(consistent);
    EXPECT_TRUE(ordered);
    EXPECT_EQ(slot.get(), WideValue::make(1, count));
}

} // namespace
