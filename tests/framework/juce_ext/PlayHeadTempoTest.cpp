/*
 * Checks the tempo that the application keeps for other threads. Each getPlayHeadPosition call
 * asks the play head and publishes whether there was a position, whether it had a tempo, and the
 * tempo; getPlayHeadTempo returns the last such triple. Two tests write on one thread and read on
 * another. The final test follows a background load of banks until it is adopted.
 */
#include "BridgeFixture.h"

#include "support/ScriptedPlayHead.h"

#include <atomic>
#include <thread>

using namespace Corvane;
using Tempo = juce_ext::AudioApplication::PlayHeadTempo;

namespace
{
using PlayHeadTempo = BridgeFixture;

using Corvane::test::ScriptedPlayHead;

TEST_F(PlayHeadTempo, FollowsWhatThePlayHeadLastAnswered)
{
    testapp::TestApplication& a = app();
    EXPECT_EQ(a.getPlayHeadTempo(), Tempo()) << "nothing is published before the first position";

    ScriptedPlayHead head;
    a.setPlayHead(&head);
    struct Case
    {
        bool present, withTempo;
        double bpm;
        Tempo expected;
    };
    // A missing part clears what depends on it: a position without a tempo publishes 0 instead of
    // the head's 140, and no position clears both flags. The last case shows that a tempo comes
    // back afterwards.
    const Case cases[] = {
        { true, true, 97.26, { true, true, 97.26 } },
        { true, false, 140.0, { true, false, 0.0 } },
        { false, true, 80.0, { false, false, 0.0 } },
        { true, true, 200.0, { true, true, 200.0 } },
    };
    for (const Case& c : cases)
    {
        head.present = c.present;
        head.withTempo = c.withTempo;
        head.bpm = c.bpm;
        a.getPlayHeadPosition();
        EXPECT_EQ(a.getPlayHeadTempo(), c.expected) << c.present << c.withTempo << c.bpm;
    }

    // Without a play head the last answer stands.
    a.setPlayHead(nullptr);
    // The query itself answers with nothing, but it leaves the published 200 as it was.
    EXPECT_FALSE(a.getPlayHeadPosition().hasValue());
    EXPECT_EQ(a.getPlayHeadTempo(), Tempo({ true, true, 200.0 }));
}

// The audio thread keeps publishing while another thread reads: every read is
// a triple that was written, never half of one and half of another.
TEST_F(PlayHeadTempo, ReadersNeverSeeATornTriple)
{
    testapp::TestApplication& a = app();
    ScriptedPlayHead head;
    a.setPlayHead(&head);
    std::atomic<bool> stop { false };
    std::thread audio([&]
    {
        for (int i = 0; ! stop.load(); ++i)
        {
            // Tempo present with an odd tempo, absent on the even steps.
            head.withTempo = (i & 1) != 0;
            // Since 140 is even, i % 140 is odd exactly when i is: step 141 gives 61. A tempo with
            // an even offset from 60 can therefore only stem from a step that had none.
            head.bpm = 60.0 + (i % 140);
            a.getPlayHeadPosition();
        }
    });
    int seen = 0;
    // Only reads that find a position count. The second bound ends the loop if the audio thread
    // never publishes, and the final check on seen then fails.
    for (int i = 0; seen < 50000 && i < 50000000; ++i)
    {
        const Tempo t = a.getPlayHeadTempo();
        if (! t.hasPosition)
            continue;
        ++seen;
        if (t.hasTempo)
        {
            ASSERT_GE(t.bpm, 60.0);
            ASSERT_LE(t.bpm, 200.0);
            ASSERT_EQ(static_cast<int>(t.bpm - 60.0) % 2, 1) << t.bpm << " was written without a tempo";
        }
        else
            ASSERT_EQ(t.bpm, 0.0);
    }
    stop = true;
    audio.join();
    a.setPlayHead(nullptr);
    EXPECT_EQ(seen, 50000);
}

TEST_F(PlayHeadTempo, StandaloneTempoMovesWhileTheAudioThreadReadsIt)
{
    auto& head = juce_ext::AudioApplication::StandaloneBasicAudioPlayHead::getInstance();
    std::atomic<bool> stop { false };
    std::thread audio([&]
    {
        while (! stop.load())
        {
            // 120 is accepted because the thread may read before the first setBpm below.
            const double bpm = *head.getPosition()->getBpm();
            ASSERT_TRUE(bpm == 60.0 || bpm == 200.0 || bpm == 120.0) << bpm;
        }
    });
    for (int i = 0; i < 20000; ++i)
        head.setBpm((i & 1) != 0 ? 60.0 : 200.0);
    stop = true;
    audio.join();
    // The play head is shared by the whole process, so it is set back to 120 for the tests that
    // follow.
    head.setBpm(120.0);
    EXPECT_EQ(head.getBpm(), 120.0);
}
} // namespace

// The bank-loading query: only a background load that has not been adopted counts.
TEST_F(BridgeFixture, LoadingBanksIsReportedUntilTheMessageThreadAdoptsThem)
{
    writeBank("f.bank", "Factory", { { "Two", 0.2f } });
    testapp::TestApplication& a = app();
    EXPECT_FALSE(a.isLoadingProgramBanks()) << "a synchronous load is over when it returns";

    const Program prototype = testapp::makePrototype();
    a.loadProgramBanksAsync(banksFolder(), ".bank", "Factory", prototype, true);
    EXPECT_TRUE(a.isLoadingProgramBanks());
    bool adopted = false;
    // Waits up to 1000 times 5 ms, about five seconds, for the load. Until the adoption succeeds,
    // the load must still be reported.
    for (int i = 0; i < 1000 && ! adopted; ++i)
    {
        adopted = a.adoptLoadedBanks();
        if (! adopted)
        {
            EXPECT_TRUE(a.isLoadingProgramBanks());
            juce::Thread::sleep(5);
        }
    }
    ASSERT_TRUE(adopted);
    EXPECT_FALSE(a.isLoadingProgramBanks());
}
