/*
 * Records a known counter through the engine and reads values back from the takes, so that a
 * misplaced pass shows up as a wrong number. armedEngine sets loop, play head and arming before it
 * starts recording, recordCounter feeds the blocks, and expectTakes checks the takes once stopping
 * the transport or disarming the track has closed them. The last test drives a TakeRecorder
 * directly to reach the case where storage runs out. The long recordings call
 * maintainRecordingStorage along the way, since the recorder writes only into storage made ready
 * beforehand.
 */
#include "LooperTestSupport.h"

#include "realtime/AudioThreadGuard.h"

#include <gtest/gtest.h>

using namespace LooperTest;

namespace
{
// Records `total` samples of a counter (sample i holds base + i) on track 0 in blocks.
void recordCounter(VorloAudioProcessor& e, int total, int block, float base = 0.0f,
                   const std::function<void(int done)>& between = {})
{
    Blocks b(block);
    for (int done = 0; done < total; done += block)
    {
        // The last block is shorter when total is no multiple of block: 250 in blocks of 64 ends
        // with 58.
        const int n = std::min(block, total - done);
        for (int i = 0; i < n; ++i)
            b.inL[static_cast<std::size_t>(i)] = b.inR[static_cast<std::size_t>(i)] = base + static_cast<float>(done + i);
        b.run(e, n);
        if (between)
            between(done + n);
    }
}

std::unique_ptr<VorloAudioProcessor> armedEngine(int loopStart, int loopEnd, bool loopOn, int from)
{
    auto e = makeEngine();
    e->setLoopIndices(loopStart, loopEnd);
    e->setLoopState(loopOn);
    e->setPlayHeadPosition(from);
    e->getTrack(0).setRecordArmed(true);
    e->setTransportState(VorloAudioProcessor::record);
    return e;
}

// One expected take: end is inclusive, so 1000 to 1099 is 100 samples, and first is the counter
// value at its start.
struct Span { int start, end; float first; };

// Takes are compared by index, so their order counts too. A wrong number of takes ends only this
// helper, and the calling test runs on after it.
void expectTakes(const AudioTrack& t, std::vector<Span> expected)
{
    const auto takes = t.getTakes();
    ASSERT_EQ(takes.size(), expected.size());
    for (std::size_t i = 0; i < takes.size(); ++i)
    {
        EXPECT_EQ(takes[i]->startIndex, expected[i].start) << i;
        EXPECT_EQ(takes[i]->endIndex, expected[i].end) << i;
        EXPECT_EQ(takes[i]->getNumAudioSamples(), expected[i].end - expected[i].start + 1) << i;
        EXPECT_EQ(takes[i]->audio->getSample(0, 0), expected[i].first) << i;
        EXPECT_TRUE(takes[i]->finished);
    }
}
} // namespace

TEST(LoopRecording, EachPassBecomesATakeAtTheLoopStart)
{
    // 250 samples round a loop of 100 make passes of 100, 100 and 50, whose first counter values
    // are 0, 100 and 200.
    auto e = armedEngine(1000, 1099, true, 1000);
    recordCounter(*e, 250, 64);
    e->setTransportState(VorloAudioProcessor::stop);
    auto& t = e->getTrack(0);
    expectTakes(t, { { 1000, 1099, 0.0f }, { 1000, 1099, 100.0f }, { 1000, 1049, 200.0f } });

    // The last pass plays on top where it reaches, the one before elsewhere.
    t.setRecordArmed(false);
    e->setLoopState(false);
    e->setPlayHeadPosition(1000);
    e->setTransportState(VorloAudioProcessor::play);
    Blocks b(100);
    b.run(*e, 100);
    // The third pass covers 1000 to 1049 with 200 to 249; from 1050 the second is heard with 150
    // to 199.
    for (int i = 0; i < 100; ++i)
        ASSERT_EQ(b.outL[static_cast<std::size_t>(i)], static_cast<float>(i < 50 ? 200 + i : 100 + i)) << i;
}

TEST(LoopRecording, SplitsOnlyWhereTheRecordingWrapped)
{
    struct Case
    {
        const char* name;
        int from, samples;
        bool loopOn;
        std::vector<Span> takes;
    };
    // A wrap needs the play head to reach E and recording to go on. From 1200 it is already past
    // E, so one take results; from 900 it takes 200 samples to pass 1099, so the second take
    // begins with 200.
    const Case cases[] = {
        { "ending exactly at E", 1000, 100, true, { { 1000, 1099, 0.0f } } },
        { "starting after E", 1200, 250, true, { { 1200, 1449, 0.0f } } },
        { "starting before S", 900, 250, true, { { 900, 1099, 0.0f }, { 1000, 1049, 200.0f } } },
        { "loop off", 1000, 250, false, { { 1000, 1249, 0.0f } } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto e = armedEngine(1000, 1099, c.loopOn, c.from);
        recordCounter(*e, c.samples, 64);
        e->setTransportState(VorloAudioProcessor::stop);
        expectTakes(e->getTrack(0), c.takes);
    }
}

TEST(LoopRecording, TogglingTheLoopWhileRecordingSplitsByTheRecordedWrapsOnly)
{
    // Linear past E, then the loop goes on before the stop: one take, no fake passes.
    {
        auto e = armedEngine(1000, 1099, false, 1000);
        recordCounter(*e, 250, 50);
        e->setLoopState(true);
        e->setTransportState(VorloAudioProcessor::stop);
        expectTakes(e->getTrack(0), { { 1000, 1249, 0.0f } });
    }
    // One wrap, then the loop goes off and the recording runs on past E from S + 50.
    {
        auto e = armedEngine(1000, 1099, true, 1000);
        recordCounter(*e, 150, 50);
        e->setLoopState(false);
        // The counter goes on from 150. The wrap after 100 samples had put the play head at 1050,
        // so the second take holds 150 samples and ends at 1149.
        recordCounter(*e, 100, 50, 150.0f);
        e->setTransportState(VorloAudioProcessor::stop);
        expectTakes(e->getTrack(0), { { 1000, 1099, 0.0f }, { 1000, 1149, 100.0f } });
    }
}

TEST(LoopRecording, AJumpWhileRecordingStartsAPassWhereThePlayHeadLands)
{
    auto e = armedEngine(0, 0, false, 500);
    recordCounter(*e, 100, 50);
    e->setPlayHeadPosition(5000);
    recordCounter(*e, 100, 50, 100.0f);
    e->setTransportState(VorloAudioProcessor::stop);
    expectTakes(e->getTrack(0), { { 500, 599, 0.0f }, { 5000, 5099, 100.0f } });
}

TEST(LoopRecording, SnappedBarLoopKeepsHundredPassesOnTheClick)
{
    auto e = makeEngine(44100.0f, 512);
    e->setSnap(true);
    // Four beats at 120 BPM last 2 s, and 2 s at 44.1 kHz is 88200 samples, the length checked
    // next.
    e->setLoopRangeSeconds(0.0f, 2.0f, false);
    ASSERT_EQ(e->getLoopLengthSamples(), 88200) << "one 4/4 bar at 120 BPM";
    e->setLoopState(true);
    e->setMetronomeState(true);
    e->getTrack(0).setRecordArmed(true);
    e->setTransportState(VorloAudioProcessor::record);

    const int passes = 100;
    std::vector<float> firstPass(88200), pass(88200);
    Blocks b(512);
    for (long long done = 0; done < 88200LL * passes; done += 512)
    {
        b.run(*e, 512);
        for (int i = 0; i < 512; ++i)
        {
            const long long at = done + i;
            // Later passes overwrite one another in pass, so only the latest values are left to
            // compare with the first.
            auto& into = at < 88200 ? firstPass : pass;
            into[static_cast<std::size_t>(at % 88200)] = b.outL[static_cast<std::size_t>(i)];
        }
        if ((done / 512) % 64 == 0)
            e->maintainRecordingStorage();
    }
    // The last pass's clicks sit where the first pass's did (the tail of the last block spills into pass 101).
    for (int i = 0; i < 88200 - 512; ++i)
        ASSERT_EQ(pass[static_cast<std::size_t>(i)], firstPass[static_cast<std::size_t>(i)]) << i;
    e->setTransportState(VorloAudioProcessor::stop);
    const auto takes = e->getTrack(0).getTakes();
    // The whole blocks come to 17227 * 512 = 8820224 samples, 224 more than 100 passes, so a short
    // take may follow the hundred.
    ASSERT_GE(takes.size(), static_cast<std::size_t>(passes));
    for (std::size_t k = 0; k < static_cast<std::size_t>(passes); ++k)
    {
        ASSERT_EQ(takes[k]->startIndex, 0) << k;
        ASSERT_EQ(takes[k]->getNumAudioSamples(), 88200) << k;
    }
    EXPECT_FALSE(e->getTrack(0).hasRecordingOverrun());
}

TEST(Recording, DisarmingClosesTheTakeAndRearmingStartsANewOne)
{
    auto e = armedEngine(0, 0, false, 0);
    auto& t = e->getTrack(0);
    recordCounter(*e, 100, 50);
    t.setRecordArmed(false);
    EXPECT_EQ(t.getTakes().size(), 1u);

    // Disarmed, the track plays its take back while the transport still records.
    Blocks b(50);
    // The play head stands at 100 after the recording, past the take's last sample at 99, so index
    // 10 is position 110 and silent.
    b.run(*e, 50);
    EXPECT_EQ(b.outL[10], 0.0f) << "nothing at 110";
    e->setPlayHeadPosition(0);
    b.run(*e, 50);
    EXPECT_EQ(b.outL[10], 10.0f);

    // The block replayed from 0 left the play head at 50, so the new take starts there and
    // overlaps the first.
    t.setRecordArmed(true);
    recordCounter(*e, 30, 30, 500.0f);
    e->setTransportState(VorloAudioProcessor::stop);
    expectTakes(t, { { 0, 99, 0.0f }, { 50, 79, 500.0f } });
}

TEST(Recording, UnarmedTracksGetAnOpenTakeWithoutStorageOrSamples)
{
    auto e = armedEngine(0, 0, false, 0);
    recordCounter(*e, 200, 50);
    EXPECT_TRUE(e->getTrack(1).hasOpenTake());
    e->setTransportState(VorloAudioProcessor::stop);
    EXPECT_TRUE(e->getTrack(1).getTakes().empty());
    EXPECT_TRUE(e->getTrack(1).hasOpenTake()) << "kept open for the next recording";
    // Recording again reuses it; still nothing for the unarmed track.
    e->setTransportState(VorloAudioProcessor::record);
    recordCounter(*e, 200, 50);
    e->setTransportState(VorloAudioProcessor::stop);
    EXPECT_TRUE(e->getTrack(1).getTakes().empty());
    EXPECT_EQ(e->getTrack(0).getTakes().size(), 2u);
}

TEST(Recording, TenMinutesAcrossChunkBoundariesWithoutAllocatingOnTheAudioThread)
{
    auto e = makeEngine(48000.0f, 256);
    auto& t = e->getTrack(0);
    t.setRecordArmed(true);
    e->setMetronomeState(true);
    e->setTransportState(VorloAudioProcessor::record);

    const int total = 48000 * 600;
    RealtimeTest::AudioThreadCounts counts;
    Blocks b(256);
    // The counter runs through float exactly up to 2^24; beyond, two channels carry high and low parts.
    for (int done = 0; done < total; done += 256)
    {
        for (int i = 0; i < 256; ++i)
        {
            const int v = done + i;
            // For v = 20000000 left holds 4882 and right 3328, both small enough for float to be
            // exact, and 4882 * 4096 + 3328 gives v back.
            b.inL[static_cast<std::size_t>(i)] = static_cast<float>(v >> 12);
            b.inR[static_cast<std::size_t>(i)] = static_cast<float>(v & 4095);
        }
        {
            // The guard lives for this one block, so filling the input and maintaining the storage
            // stay out of the counts.
            RealtimeTest::AudioThreadGuard guard;
            b.run(*e, 256);
            const auto c = guard.counts();
            counts.allocations += c.allocations;
            counts.releases += c.releases;
            counts.locks += c.locks;
        }
        // The storage keeper's period: about every 50 ms of audio.
        if ((done / 256) % 10 == 0)
            e->maintainRecordingStorage();
    }
    EXPECT_FALSE(t.hasRecordingOverrun());
    // Counts from an inactive guard would prove nothing, so they are checked only when it is
    // active.
    if (RealtimeTest::AudioThreadGuard::isActive())
    {
        EXPECT_EQ(counts.allocations, 0u);
        EXPECT_EQ(counts.releases, 0u);
        EXPECT_EQ(counts.locks, 0u);
    }
    e->setTransportState(VorloAudioProcessor::stop);
    const auto takes = t.getTakes();
    ASSERT_EQ(takes.size(), 1u);
    ASSERT_EQ(takes[0]->getNumAudioSamples(), total);
    EXPECT_EQ(takes[0]->startIndex, 0);
    const float* l = takes[0]->audio->getReadPointer(0);
    const float* r = takes[0]->audio->getReadPointer(1);
    for (int v = 0; v < total; ++v)
        ASSERT_TRUE(l[v] == static_cast<float>(v >> 12) && r[v] == static_cast<float>(v & 4095)) << v;
}

TEST(Recording, WithoutStorageAheadTheRecorderStopsAndFlagsAnOverrun)
{
    TakeRecorder r;
    // Chunks of 100 make the 200 samples asked for below come to exactly two chunks.
    r.setChunkLength(100);
    r.ensureFreeSpace(200);
    EXPECT_EQ(r.getNumChunks(), 2);
    r.activate();
    std::vector<float> in(300);
    for (int i = 0; i < 300; ++i)
        in[static_cast<std::size_t>(i)] = static_cast<float>(i);
    r.write(in.data(), in.data(), 150, 1000);
    EXPECT_FALSE(r.hasOverrun());
    // Only 50 places are left of the 200, so the recorder keeps the first 50 of these 150 samples
    // and raises the flag.
    r.write(in.data() + 150, in.data() + 150, 150, 1150);
    EXPECT_TRUE(r.hasOverrun());
    EXPECT_EQ(r.getRecordedSamples(), 200);
    // Storage arriving later does not resume a halted take: its audio would not join up.
    r.ensureFreeSpace(200);
    r.write(in.data(), in.data(), 10, 1300);
    EXPECT_EQ(r.getRecordedSamples(), 200);

    r.deactivate();
    // Closing hands over what was kept, 200 samples from 1000 to 1199, and resets the count and
    // the overrun flag.
    const auto passes = r.close(0);
    ASSERT_EQ(passes.size(), 1u);
    EXPECT_EQ(passes[0]->startIndex, 1000);
    EXPECT_EQ(passes[0]->endIndex, 1199);
    for (int i = 0; i < 200; ++i)
        ASSERT_EQ(passes[0]->audio->getSample(1, i), static_cast<float>(i));
    EXPECT_EQ(r.getRecordedSamples(), 0);
    EXPECT_FALSE(r.hasOverrun());
}
