/*
 * Checks the delay base class through a two-channel instance: parameter defaults, delay lengths in
 * samples, tail length, bypass behaviour, state copies and line capacity. Parameter changes are
 * queued by the setters and reach the lines in applyPendingChanges, so the tests call it before
 * reading a delay. The processing mode, by contrast, is read straight after a control changes.
 */
#include "effects/delay/BaseMultichannelDelayEffect.h"

#include "framework/processors/ProcessingMode.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace Corvane
{
namespace
{
using Base = BaseMultichannelDelayEffect<double, 2, DelayLine>;

std::unique_ptr<Base> makeBase(float rate)
{
    // Built at 44.1 kHz whatever the test asks for, so a different rate also exercises the move
    // from the construction rate to the running one.
    auto b = std::make_unique<Base>(String("Delay"), Base::numBaseParameters, 5.0, 2000.0, 44100.0f);
    b->setSampleRate(rate);
    b->applyPendingChanges();
    return b;
}

TEST(BaseMultichannelDelayEffect, ParametersDivisionsAndLimits)
{
    auto b = makeBase(44100.0f);
    const char* names[] = {"Status", "Delay Time", "Delay Tempo", "BPM Sync", "Feedback", "Dry Level", "Wet Level",
                           "Tail Spillover"};
    const float defaults[] = {1, 0.5f, 0.5f, 0, 0.5f, 1, 0.5f, 0};
    for (int i = 0; i < Base::numBaseParameters; ++i)
    {
        EXPECT_EQ(b->getParameterName(i), String(names[i]));
        EXPECT_FLOAT_EQ(b->getParameterDefaultValue(i), defaults[i]);
    }
    // Divisions are fractions of a 4/4 bar: the shortest is 1/48, and 3.0 is three bars' worth, 3
    // x 2000 ms at 120 BPM.
    EXPECT_FLOAT_EQ(b->getDivision(0), 0.020833334f);
    EXPECT_FLOAT_EQ(b->getDivision(20), 3.0f);
    EXPECT_EQ(b->getDivisionCount(), 21);
    // The normalized control spreads over indices 0 to 20, so 0.5 lands on 10 and 1.0 on the last
    // entry.
    EXPECT_EQ(Base::divisionIndex(0.5f), 10);
    EXPECT_EQ(Base::divisionIndex(1.0f), 20);

    b->setParameterValue(Base::delayTimeParameter, 0.0f);
    b->applyPendingChanges();
    // Delays round up to whole samples: 5 ms x 44.1 = 220.5 becomes 221, while 2000 ms gives
    // exactly 88200.
    EXPECT_EQ(b->getLine(0).getDelayInSamples(), 221);
    b->setParameterValue(Base::delayTimeParameter, 1.0f);
    b->applyPendingChanges();
    EXPECT_EQ(b->getLine(1).getDelayInSamples(), 88200);

    b->setParameterValue(Base::bpmSyncParameter, 1.0f);
    b->setParameterValue(Base::delayTempoParameter, 1.0f);
    b->applyPendingChanges();
    EXPECT_EQ(b->getLine(0).getDelayInSamples(), 264600); // "2 D" at 120 BPM, 6000 ms
}

TEST(BaseMultichannelDelayEffect, TailLastsFourDelaysPerRepeat)
{
    struct Case
    {
        float wet, feedback;
        double expectedMs; // for the 1002.5 ms default
    };
    // The default time control of 0.5 gives 5 + 0.5 x 1995 = 1002.5 ms. With no wet signal the
    // tail is four delays even at half feedback; half wet without feedback doubles it to eight.
    // With both at full the tail is held at 120 seconds. At 48 samples per ms the first case is
    // 192480 samples.
    const Case cases[] = {{0.0f, 0.5f, 4.0 * 1002.5}, {0.5f, 0.0f, 8.0 * 1002.5}, {1.0f, 1.0f, 120000.0}};
    for (const auto& c : cases)
    {
        auto b = makeBase(48000.0f);
        b->setParameterValue(Base::wetLevelParameter, c.wet);
        b->setParameterValue(Base::feedbackParameter, c.feedback);
        b->applyPendingChanges();
        EXPECT_NEAR(b->getTransitionLength(), c.expectedMs * 48.0, 1.0) << c.wet << " " << c.feedback;
    }
}

TEST(BaseMultichannelDelayEffect, BypassKeepsOrCutsTheTail)
{
    struct Case
    {
        bool spillover, immediate;
        int expectedMode;
        bool cleared;
    };
    // Spillover lets the tail ring out only when the bypass is not immediate; the third case shows
    // that an immediate bypass overrides it and clears the lines, just as if spillover were off.
    const Case cases[] = {{true, false, ProcessingMode::TailOut, false},
                          {false, false, ProcessingMode::Process, true},
                          {true, true, ProcessingMode::Process, true}};
    for (const auto& c : cases)
    {
        auto b = makeBase(44100.0f);
        b->setParameterValue(Base::tailSpilloverParameter, c.spillover ? 1.0f : 0.0f);
        // Emptying the queue here means that a pending change seen below can only come from the
        // forced bypass.
        b->applyPendingChanges();
        b->setForcedProcessingMode(ProcessingMode::Bypass, c.immediate);
        EXPECT_EQ(b->getProcessingMode(), c.expectedMode);
        // A clear is handed to the next block.
        EXPECT_EQ(b->hasPendingChanges(), c.cleared);
    }
    // "Status" off: tail out with spillover, else bypass and clear.
    auto b = makeBase(44100.0f);
    b->setParameterValue(Base::tailSpilloverParameter, 1.0f);
    b->setParameterValue(Base::statusParameter, 0.0f);
    EXPECT_EQ(b->getProcessingMode(), ProcessingMode::TailOut);
    // The effect is switched back on and the queue emptied before the second switch-off, so the
    // pending clear checked at the end belongs to that switch-off alone.
    b->setParameterValue(Base::tailSpilloverParameter, 0.0f);
    b->setParameterValue(Base::statusParameter, 1.0f);
    b->applyPendingChanges();
    b->setParameterValue(Base::statusParameter, 0.0f);
    EXPECT_EQ(b->getProcessingMode(), ProcessingMode::Bypass);
    EXPECT_TRUE(b->hasPendingChanges());
}

TEST(BaseMultichannelDelayEffect, StateCopyBetweenLinesOfOtherLengthsStaysInside)
{
    auto small = makeBase(44100.0f);
    auto large = makeBase(192000.0f);
    // The copies below are only meaningful between lines of different sizes, so the test stops
    // here if the two rates gave equal capacities.
    ASSERT_NE(small->getLine(0).getCapacity(), large->getLine(0).getCapacity());
    // Copying runs from long to short and from short to long, because each direction meets a
    // different limit: the target's end in one, the source's end in the other.
    small->copyStateFrom(*large);
    large->copyStateFrom(*small);
    small->copyStateForCrossfade(*large);
    EXPECT_EQ(small->getLine(0).getCapacity(), small->getLine(1).getCapacity());
}
// The lines hold the longest delay (three times the range's maximum and the
// stereo offset) at the running rate and no more: a doubling from the
// construction rate's size would hold almost twice that at 48 kHz.
TEST(BaseMultichannelDelayEffect, LinesHoldWhatTheRunningRateNeeds)
{
    const std::vector<float> rates = { 44100.0f, 48000.0f, 88200.0f, 96000.0f, 192000.0f };
    for (const float rate : rates)
    {
        auto b = makeBase(rate);
        const double longestMs = 3.0 * 2000.0 + Base::maximumDeviationMs;
        const int32 longest = static_cast<int32>(std::ceil(static_cast<double>(rate) * longestMs / 1000.0));
        EXPECT_EQ(b->getMaximumLineDelay(), longest) << rate;
        for (int c = 0; c < 2; ++c)
        {
            // The capacity must be longest + 1 or longest + 2: strictly above the longest delay,
            // with at most one further sample to spare.
            EXPECT_GT(b->getLine(c).getCapacity(), longest) << rate;
            EXPECT_LE(b->getLine(c).getCapacity(), longest + 2) << rate;
        }
        // The longest tempo-synced delay fits without the line growing.
        b->setParameterValue(Base::bpmSyncParameter, 1.0f);
        b->setParameterValue(Base::delayTempoParameter, 1.0f);
        // At 2 BPM the longest division would last 60 times its 6000 ms at 120 BPM, or 360
        // seconds. The delay therefore has to be limited to what the line holds, and the capacity
        // is noted before the change is applied so that any growth would show.
        b->setTempo(2.0f);
        const int32 capacity = b->getLine(0).getCapacity();
        b->applyPendingChanges();
        EXPECT_EQ(b->getLine(0).getCapacity(), capacity) << rate;
        EXPECT_LT(b->getLine(0).getDelayInSamples(), capacity) << rate;
    }
}
} // namespace
} // namespace Corvane
