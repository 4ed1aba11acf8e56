/*
 * Runs the engine's block processing on one thread while the main thread edits tracks, takes,
 * loop, tempo and transport for at least a second and a half. The two threads share the engine
 * itself and three atomics: a stop flag, a flag that falls once an output sample is not finite,
 * and a count of blocks. After the audio thread is joined, the test checks the state the edits
 * left behind.
 */
#include "LooperTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <random>
#include <thread>

using namespace LooperTest;

// The audio thread plays and records while another thread edits everything
// it reads; run under the thread and address sanitizers.
TEST(LooperConcurrency, EditsBesideTheAudioThreadStayConsistent)
{
    auto e = makeEngine(44100.0f, 256);
    // Four takes of 4000 samples start 3000 apart, so neighbours overlap by 1000: 0 to 3999, 3000
    // to 6999, and so on up to 12999, inside the loop set below.
    for (int k = 0; k < VorloAudioProcessor::numTracks; ++k)
        for (int i = 0; i < 4; ++i)
            e->getTrack(k).addTake(rampTake(i * 3000, 4000, static_cast<float>(k)), false);
    e->setLoopIndices(0, 20000);
    e->setLoopState(true);
    e->setMetronomeState(true);
    e->getTrack(0).setRecordArmed(true);
    e->setTransportState(VorloAudioProcessor::play);

    std::atomic<bool> done { false };
    std::atomic<bool> finite { true };
    std::atomic<long> blocks { 0 };
    std::thread audio([&] {
        Blocks b(256);
        std::mt19937 rng(1);
        std::uniform_real_distribution<float> d(-1.0f, 1.0f);
        while (!done.load())
        {
            for (int i = 0; i < 256; ++i)
                b.inL[static_cast<std::size_t>(i)] = b.inR[static_cast<std::size_t>(i)] = d(rng) * 1e-3f;
            b.run(*e, 256);
            for (int i = 0; i < 256; ++i)
                if (!std::isfinite(b.outL[static_cast<std::size_t>(i)]) || !std::isfinite(b.outR[static_cast<std::size_t>(i)]))
                    finite.store(false);
            blocks.fetch_add(1);
        }
    });

    std::mt19937 rng(2);
    auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    // A second and a half of changes, longer while a loaded machine has run
    // too few blocks beside them.
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(1500);
    // The extra half minute bounds the wait for the 101 blocks that the check at the end demands,
    // so a slow audio thread fails the test instead of prolonging it without limit.
    const auto deadline = end + std::chrono::seconds(30);
    int step = 0;
    for (auto now = std::chrono::steady_clock::now(); now < end || (blocks.load() <= 100 && now < deadline);
         now = std::chrono::steady_clock::now())
    {
        auto& t = e->getTrack(pick(VorloAudioProcessor::numTracks));
        // A local copy, so a take picked from it stays valid while the track's own list changes.
        const auto takes = t.getTakes();
        switch (step++ % 10)
        {
            case 0:
                t.splitTakeAt(pick(16000));
                break;
            case 1:
                if (!takes.empty())
                {
                    const auto& old = takes[static_cast<std::size_t>(pick(static_cast<int>(takes.size())))];
                    // The shift is made on a copy, because the audio thread may be reading the old
                    // take at this moment.
                    auto moved = std::make_shared<AudioTake>(*old);
                    moved->startIndex += 100;
                    moved->endIndex += 100;
                    t.replaceTake(old.get(), moved, true);
                }
                break;
            case 2:
                if (takes.size() > 2)
                    t.removeTake(takes.front().get(), true);
                break;
            case 3:
                t.addTake(rampTake(pick(16000), 2000, 0.0f), true);
                break;
            case 4:
                e->moveTrack(pick(VorloAudioProcessor::numTracks), pick(VorloAudioProcessor::numTracks));
                break;
            case 5:
                e->setTempo(60.0f + static_cast<float>(pick(120)));
                // step has already moved on, so step % 20 is 6 or 16 here, and the beat unit
                // alternates between 4 and 8.
                e->setTimeSignature(1 + pick(7), step % 20 < 10 ? 4 : 8);
                break;
            case 6:
                e->setTransportState(step % 3 == 0 ? VorloAudioProcessor::record : VorloAudioProcessor::play);
                break;
            case 7:
                t.setSolo(pick(4) == 0);
                t.setRecordArmed(pick(2) == 0);
                break;
            case 8:
                // The start is at most 4999 and the end at least 6000, so the loop is never empty
                // or reversed; the play head may still land outside it.
                e->setLoopIndices(pick(5000), 6000 + pick(20000));
                e->setPlayHeadPosition(pick(20000));
                break;
            default:
                t.setLevel(static_cast<float>(pick(100)) / 99.0f);
                t.setPan(static_cast<float>(pick(200)) / 99.0f - 1.0f);
                e->maintainRecordingStorage();
                break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // The stop comes while blocks may still be running, so closing the takes is itself tried
    // beside the audio thread.
    e->setTransportState(VorloAudioProcessor::stop);
    done.store(true);
    audio.join();

    EXPECT_TRUE(finite.load());
    EXPECT_GT(blocks.load(), 100);
    for (int k = 0; k < VorloAudioProcessor::numTracks; ++k)
    {
        EXPECT_EQ(e->getTrack(k).getIndex(), k);
        for (const auto& take : e->getTrack(k).getTakes())
            EXPECT_TRUE(take->finished);
    }
    e->maintainRecordingStorage();
    EXPECT_EQ(e->getDeferredRelease().getNumPending(), 0u) << "nothing is held once no block runs";
}
