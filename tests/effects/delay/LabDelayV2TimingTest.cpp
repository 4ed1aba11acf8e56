/*
 * Checks how LabDelayV2 turns milliseconds, tempo divisions, stereo deviation and sample rate into
 * whole-sample line lengths. Parameter and tempo changes are applied with applyPendingChanges
 * before the lengths are read, while setSampleRate has to update them by itself. Forward and
 * reverse lines must agree on the delay, and buffers must be big enough for the longest one
 * without being reallocated when a control moves. A last test confirms the lengths with real
 * echoes.
 */
#include "effects/delay/LabDelayV2.h"

#include "effects/delay/DelayTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace Corvane
{
namespace
{
using Engine = LabDelayV2;

// Constructed at 44.1 kHz and then moved to the wanted rate, so the lengths seen by the tests come
// from the rate change and not from the constructor.
std::unique_ptr<Engine> makeEngine(float rate)
{
    auto e = std::make_unique<Engine>(String("Lab Delay"), 5.0, 2000.0, 44100.0f);
    e->setSampleRate(rate);
    e->applyPendingChanges();
    return e;
}

// Rounds up to whole samples: 5 ms at 44.1 kHz is 220.5 and gives 221.
double expectedSamples(double ms, double rate)
{
    return std::ceil(ms * rate / 1000.0);
}

// Single-precision rounding ahead of the ceiling may move a count by one sample.
constexpr double countTolerance = 1.0;

TEST(LabDelayV2Timing, DelayInSamplesFromTimeAndTempoAtEachRate)
{
    struct Case
    {
        bool synced;
        float value;
        double ms; // at 120 BPM for synced cases
    };
    // Unsynced values map as 5 + 1995 * v, so 0.25 is 503.75 ms. Synced values are split into 21
    // steps, and the added half lands mid-step, away from rounding at the edges: 10.5 / 21 picks
    // step 10, one beat, or 500 ms at 120 BPM.
    const Case cases[] = {
        {false, 0.0f, 5.0},          {false, 0.5f, 1002.5},         {false, 1.0f, 2000.0},
        {false, 0.25f, 503.75},      {true, 0.0f, 2000.0 / 48.0},   {true, 10.5f / 21.0f, 500.0},
        {true, 7.5f / 21.0f, 250.0}, {true, 8.5f / 21.0f, 375.0},   {true, 15.5f / 21.0f, 4000.0 / 3.0},
        {true, 1.0f, 6000.0},
    };
    for (float rate : {44100.0f, 48000.0f, 96000.0f})
        for (const auto& c : cases)
        {
            auto e = makeEngine(rate);
            e->setParameterValue(Engine::bpmSyncParameter, c.synced ? 1.0f : 0.0f);
            const int param = c.synced ? Engine::delayTempoParameter : Engine::delayTimeParameter;
            const int paramRight = c.synced ? Engine::delayTempoRightParameter : Engine::delayTimeRightParameter;
            e->setParameterValue(param, c.value);
            e->setParameterValue(paramRight, c.value);
            e->applyPendingChanges();
            const double expected = expectedSamples(c.ms, rate);
            for (int ch = 0; ch < 2; ++ch)
            {
                EXPECT_NEAR(e->getLine(ch).getDelayInSamples(), expected, countTolerance)
                    << "rate " << rate << " synced " << c.synced << " value " << c.value;
                // The reverse line takes the same clamped and rounded count, so switching
                // direction doesn't change the timing.
                EXPECT_EQ(e->getReverseLine(ch).getDelayInSamples(), e->getLine(ch).getDelayInSamples());
            }
        }
}

TEST(LabDelayV2Timing, TempoChangeMovesOnlySyncedDelays)
{
    auto e = makeEngine(48000.0f);
    e->setParameterValue(Engine::delayTempoParameter, 10.5f / 21.0f);
    e->applyPendingChanges();
    const int unsynced = e->getLine(0).getDelayInSamples();
    // Set while sync is off, the tempo must leave the delay alone but be remembered: the 48000
    // samples expected below are one beat at 60 BPM, with no second call to set it.
    e->setTempo(60.0f);
    e->applyPendingChanges();
    EXPECT_EQ(e->getLine(0).getDelayInSamples(), unsynced);

    e->setParameterValue(Engine::bpmSyncParameter, 1.0f);
    e->applyPendingChanges();
    EXPECT_EQ(e->getLine(0).getDelayInSamples(), 48000);
    e->setTempo(120.0f);
    e->applyPendingChanges();
    EXPECT_EQ(e->getLine(0).getDelayInSamples(), 24000);
    // The right tempo control was not touched; its default of 0.5 falls on the same one-beat
    // division.
    EXPECT_EQ(e->getLine(1).getDelayInSamples(), 24000);

    e->setParameterValue(Engine::bpmSyncParameter, 0.0f);
    e->applyPendingChanges();
    EXPECT_EQ(e->getLine(0).getDelayInSamples(), unsynced);
}

TEST(LabDelayV2Timing, SlowTempoIsClampedToTheLinesWithoutReallocating)
{
    auto e = makeEngine(44100.0f);
    // Raw buffer addresses are kept to prove that the tempo change below doesn't allocate new
    // storage.
    const double* plain = e->getLine(0).getBuffer();
    const double* reversed = e->getReverseLine(0).getBuffer();
    const int capacity = e->getLine(0).getCapacity();

    e->setParameterValue(Engine::bpmSyncParameter, 1.0f);
    e->setTempo(2.0f);
    e->setParameterValue(Engine::delayTempoParameter, 1.0f); // "2 D" at 2 BPM: six minutes
    e->applyPendingChanges();

    EXPECT_EQ(e->getLine(0).getBuffer(), plain);
    EXPECT_EQ(e->getReverseLine(0).getBuffer(), reversed);
    EXPECT_EQ(e->getLine(0).getCapacity(), capacity);
    // The request far exceeds the line, so the delay stops at the maximum and the buffer doesn't
    // grow.
    EXPECT_EQ(e->getLine(0).getDelayInSamples(), e->getMaximumLineDelay());
    EXPECT_LE(e->getReverseLine(0).getDelayInSamples(), e->getReverseLine(0).getMaximumDelay());
    // The longest division at 120 BPM still fits, with the stereo offset on top.
    EXPECT_GE(e->getMaximumLineDelay(), expectedSamples(6015.0, 44100.0));
}

TEST(LabDelayV2Timing, LinesHoldTheLongestDelayAtEveryRate)
{
    auto e = makeEngine(44100.0f);
    // Climbs to 192 kHz and then drops back to 44.1 kHz, so the limits are checked when the rate
    // falls as well.
    for (float rate : {48000.0f, 96000.0f, 192000.0f, 44100.0f})
    {
        e->setSampleRate(rate);
        // 6015 ms is the longest division at 120 BPM, 6000 ms, plus the largest stereo deviation
        // of 15 ms.
        const double longest = expectedSamples(6015.0, rate);
        EXPECT_NEAR(e->getMaximumLineDelay(), longest, countTolerance) << rate;
        // Strictly greater: the buffer needs at least one slot more than the longest delay.
        EXPECT_GT(e->getLine(0).getCapacity(), e->getMaximumLineDelay());
        // Reversed segments need twice the delay, and no more is kept than the fastest rate asked for.
        EXPECT_GE(e->getReverseLine(0).getMaximumDelay(), e->getMaximumLineDelay());
        EXPECT_LE(e->getReverseLine(0).getAllocatedLength(), 2 * expectedSamples(6015.0, 192000.0) + 2);
    }
}

TEST(LabDelayV2Timing, DelayKeepsRequestedMillisecondsOverRateRoundTrips)
{
    auto e = makeEngine(44100.0f);
    e->setParameterRealValue(Engine::delayTimeParameter, 333.3f);
    e->setParameterRealValue(Engine::delayTimeRightParameter, 500.0f);
    e->applyPendingChanges();
    // Reads the value back because storing it as a 0..1 float may shift 333.3 ms slightly.
    const float requestedLeft = e->getParameterRealValue(Engine::delayTimeParameter);
    // Twenty rate changes in a row. Rescaling an already rounded count each time would let the
    // error build up, so the length has to be worked out from the requested milliseconds.
    for (int trip = 0; trip < 5; ++trip)
        for (float rate : {48000.0f, 96000.0f, 88200.0f, 44100.0f})
        {
            e->setSampleRate(rate);
            EXPECT_NEAR(e->getLine(0).getDelayInSamples(), expectedSamples(requestedLeft, rate), countTolerance);
            // 500 ms is a whole number of samples at all four rates, so no tolerance is needed.
            EXPECT_EQ(e->getLine(1).getDelayInSamples(), expectedSamples(500.0, rate));
            // The pitch range is a fixed 4 ms that follows the rate: 192 samples at 48 kHz, 353 at
            // 88.2 kHz.
            EXPECT_EQ(e->getMaxPitchExcursion(), expectedSamples(4.0, rate));
        }
}

TEST(LabDelayV2Timing, StereoDeviationShortensLeftAndLengthensRight)
{
    auto e = makeEngine(44100.0f);
    e->setParameterRealValue(Engine::stereoDeviationParameter, 15.0f);
    e->setParameterValue(Engine::delayTimeParameter, 0.0f);
    e->setParameterValue(Engine::delayTimeRightParameter, 0.0f);
    e->applyPendingChanges();
    // 221 - 662 would be negative, and the left line stops at its minimum of one sample.
    EXPECT_EQ(e->getLine(0).getDelayInSamples(), 1);
    // Delay and deviation are rounded up separately, giving 883; rounding the 20 ms total once
    // would give 882.
    EXPECT_EQ(e->getLine(1).getDelayInSamples(), 221 + 662);
}

TEST(LabDelayV2Timing, EchoArrivesAfterTheDelayOnEachSide)
{
    for (float rate : {44100.0f, 48000.0f, 96000.0f})
    {
        auto e = test::makePlainEngine(rate, 50.0f);
        e->setParameterRealValue(Engine::delayTimeRightParameter, 80.0f);
        // 200 ms of output leaves room for the later echo, 80 ms on the right.
        const std::size_t n = static_cast<std::size_t>(rate * 0.2f);
        const auto out = test::runStereo(*e, test::impulse(n), test::impulse(n));
        const double left = static_cast<double>(test::argMaxAbs(out.left, 0, n));
        const double right = static_cast<double>(test::argMaxAbs(out.right, 0, n));
        // The one-sample tolerance covers an echo that appears one index before the line's nominal
        // length.
        EXPECT_NEAR(left, expectedSamples(50.0, rate), 1.0) << rate;
        EXPECT_NEAR(right, expectedSamples(80.0, rate), 1.0) << rate;
    }
}
} // namespace
} // namespace Corvane
