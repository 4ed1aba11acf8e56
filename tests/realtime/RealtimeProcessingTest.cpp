/*
 * Runs every subject row through every situation and checks that the audio thread neither
 * allocates, releases nor locks, and that the output stays finite. A test case picks its row and
 * situation by index, makes a new subject, and lets the situation's function drive it through a
 * SubjectRunner. The runner collects counts and the first bad samples, and the test judges them
 * afterwards against what the subject declares about non-finite input and locks.
 */
#include "AudioThreadGuard.h"
#include "RealtimeSubject.h"
#include "SubjectRunner.h"

#include "framework/processors/ProcessingMode.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <thread>

using namespace RealtimeTest;
using Corvane::ProcessingMode;

namespace
{
const std::vector<SubjectRow>& allRows()
{
    // Built once and kept, because the case count, the case names and the tests all index this
    // list and must agree on its order.
    static const std::vector<SubjectRow> rows = [] {
        std::vector<SubjectRow> all;
        for (auto part : { dspRows, ampRows, cabinetRows, effectsRows, bridgeRows })
            for (SubjectRow& row : part())
                all.push_back(std::move(row));
#ifdef BRELANZA_REALTIME_APP_ROWS
        for (SubjectRow& row : appRows())
            all.push_back(std::move(row));
        for (SubjectRow& row : applicationRows())
            all.push_back(std::move(row));
#endif
#ifdef BRELANZA_REALTIME_LOOPER
        for (SubjectRow& row : looperRows())
            all.push_back(std::move(row));
#endif
        return all;
    }();
    return rows;
}

struct Situation
{
    const char* name;
    float rate;
    int announced;
    // Must be true for a function that calls r.settings(), since rows with a settingsFault are
    // skipped by this flag.
    bool settingsOnAudioThread; // the settings change between blocks on the audio thread
    void (*run)(SubjectRunner& runner, RealtimeSubject& subject, int announced);
};

void steady(SubjectRunner& r, RealtimeSubject&, int n)
{
    for (int b = 0; b < 200; ++b)
        r.block(n);
}

// Hosts break their word: blocks longer than announced, odd and empty ones.
void irregularBlocks(SubjectRunner& r, RealtimeSubject&, int n)
{
    // With 128 announced, the sizes are 525, 128, 1, 0, 7, 127, 384, 129 and 2, so long blocks
    // come right before and after short ones.
    const int sizes[] = { 4 * n + 13, n, 1, 0, 7, n - 1, 3 * n, n + 1, 2 };
    for (int round = 0; round < 12; ++round)
        for (int size : sizes)
            r.block(size);
}

void settingsBetweenBlocks(SubjectRunner& r, RealtimeSubject&, int n)
{
    for (std::uint32_t step = 0; step < 150; ++step)
    {
        r.settings(step);
        r.block(n);
    }
}

void settingsFromParameterThread(SubjectRunner& r, RealtimeSubject& subject, int n)
{
    if (! subject.concurrentSettings())
        GTEST_SKIP() << "its settings are serialised with processing by its owner";
    std::atomic<bool> stop { false };
    std::atomic<int> changes { 0 };
    std::thread parameterThread([&] {
        for (std::uint32_t step = 0; ! stop.load(); ++step)
        {
            // Calls the subject directly and not through the runner, whose counters and strings
            // have no protection against a second thread.
            subject.changeSettings(step);
            changes.fetch_add(1);
        }
    });
    // Runs at least 300 blocks, and goes on until 50 changes have been made, so a slow start of
    // the parameter thread cannot leave the test without overlap.
    for (int b = 0; b < 300 || changes.load() < 50; ++b)
        r.block(n);
    stop.store(true);
    // The thread uses locals and the subject by reference, so it has to end before this function
    // returns. The block after it plays with the last settings in place.
    parameterThread.join();
    r.block(n);
}

void modeChanges(SubjectRunner& r, RealtimeSubject&, int n)
{
    const int modes[] = { ProcessingMode::Bypass,      ProcessingMode::Process, ProcessingMode::Mute,
                          ProcessingMode::MutedWarmUp, ProcessingMode::Process, ProcessingMode::TailOut,
                          ProcessingMode::Bypass,      ProcessingMode::TailOut, ProcessingMode::Process };
    for (int round = 0; round < 3; ++round)
        for (int m : modes)
        {
            if (! r.mode(m))
                GTEST_SKIP() << "it has no processing modes";
            // Eight blocks per mode let a change play on before the next one arrives.
            for (int b = 0; b < 8; ++b)
                r.block(n);
        }
}

void nonFiniteInput(SubjectRunner& r, RealtimeSubject&, int n)
{
    for (int round = 0; round < 3; ++round)
    {
        r.block(n);
        for (int b = 0; b < 4; ++b)
            r.block(n, Signal::nonFinite);
        // Outlasts the runner's recovery time: at 256 frames, 64 blocks make up the 16384 frames,
        // so blocks 65 to 120 must be finite even for a subject that passes its input through.
        for (int b = 0; b < 120; ++b)
            r.block(n);
    }
}

void silenceAfterNotes(SubjectRunner& r, RealtimeSubject&, int n)
{
    for (int b = 0; b < 20; ++b)
        r.block(n);
    // About 8.7 seconds at 44100 Hz, long enough for tails and feedback to run down far on zero
    // input.
    for (int b = 0; b < 1500; ++b)
        r.block(n, Signal::silence);
}

void overload(SubjectRunner& r, RealtimeSubject&, int n)
{
    for (int b = 0; b < 100; ++b)
        r.block(n, Signal::overload);
}

void doubleSamples(SubjectRunner& r, RealtimeSubject&, int n)
{
    for (std::uint32_t step = 0; step < 60; ++step)
    {
        r.settings(step);
        r.blockOfDoubles(n);
        // 259 frames for 128 announced, so the double path also meets a block longer than it was
        // prepared for.
        r.blockOfDoubles(2 * n + 3);
    }
}

const Situation situations[] = {
    { "Steady", 44100.0f, 256, false, steady },
    { "Steady96kHzSmallBlocks", 96000.0f, 32, false, steady },
    { "IrregularBlocks", 48000.0f, 128, false, irregularBlocks },
    { "SettingsBetweenBlocks", 44100.0f, 256, true, settingsBetweenBlocks },
    { "SettingsBetweenSmallBlocks", 96000.0f, 16, true, settingsBetweenBlocks },
    { "SettingsFromParameterThread", 48000.0f, 64, false, settingsFromParameterThread },
    { "ModeChanges", 44100.0f, 128, false, modeChanges },
    { "NonFiniteInput", 44100.0f, 256, false, nonFiniteInput },
    { "SilenceAfterNotes", 44100.0f, 256, false, silenceAfterNotes },
    { "Overload", 44100.0f, 256, false, overload },
    { "DoubleSamples", 48000.0f, 128, true, doubleSamples },
};

class AudioThread : public testing::TestWithParam<std::tuple<std::size_t, std::size_t>>
{
};

TEST_P(AudioThread, NeverAllocatesLocksOrOutputsNonFinite)
{
    const SubjectRow& row = allRows()[std::get<0>(GetParam())];
    const Situation& situation = situations[std::get<1>(GetParam())];
    // REALTIME_TEST_KNOWN_FAULTS=1 runs the cases of known faults too, to see whether they are mended.
    const char* runKnown = std::getenv("REALTIME_TEST_KNOWN_FAULTS");
    if (runKnown == nullptr || runKnown[0] != '1')
    {
        if (situation.settingsOnAudioThread && ! row.settingsFault.empty())
            GTEST_SKIP() << row.settingsFault;
        // The situation is recognised by its function, so a second entry using nonFiniteInput
        // would be skipped for the same rows.
        if (situation.run == nonFiniteInput && ! row.nonFiniteFault.empty())
            GTEST_SKIP() << row.nonFiniteFault;
    }

    // Declared before the runner, which holds a reference to it, so it is destroyed after it.
    const auto subject = row.make();
    SubjectRunner runner(*subject, situation.rate, situation.announced);
    situation.run(runner, *subject, situation.announced);
    // GTEST_SKIP in a situation returns only from that function, so the test has to leave here
    // itself.
    if (testing::Test::IsSkipped())
        return;

    using NonFinite = RealtimeSubject::NonFiniteInput;
    // The two checks grade the subject: caught must pass both, passedThrough only the one for
    // output after recovery, and propagated neither.
    if (subject->nonFiniteInput() != NonFinite::propagated)
    {
        EXPECT_EQ(runner.firstNonFinite(), "") << row.name;
    }
    if (subject->nonFiniteInput() == NonFinite::caught)
    {
        EXPECT_EQ(runner.firstNonFiniteFromBadInput(), "") << row.name;
    }
    // Without an active guard the counts say nothing, but the finiteness checks above have still
    // been made.
    if (! AudioThreadGuard::isActive())
        return;
    const AudioThreadCounts& c = runner.totals();
    EXPECT_EQ(c.allocations, 0u) << row.name << ": first at " << runner.firstCountedCall();
    EXPECT_EQ(c.releases, 0u) << row.name << ": first at " << runner.firstCountedCall();
    if (! subject->locksByDesign())
    {
        EXPECT_EQ(c.locks, 0u) << row.name << ": first at " << runner.firstCountedCall();
    }
}

std::string caseName(const testing::TestParamInfo<AudioThread::ParamType>& info)
{
    // Gives names such as RU7_Steady96kHzSmallBlocks, which can be used in a test filter.
    return allRows()[std::get<0>(info.param)].name + "_" + situations[std::get<1>(info.param)].name;
}

INSTANTIATE_TEST_SUITE_P(Processors, AudioThread,
                         testing::Combine(testing::Range<std::size_t>(0, allRows().size()),
                                          testing::Range<std::size_t>(0, std::size(situations))),
                         caseName);
} // namespace
