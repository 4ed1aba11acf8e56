/*
 * Checks how a processor's own mode and the mode forced on it from outside together decide what a
 * block contains, and how a timed transition leads from one mode to the next. The test processors
 * leave traces to compare: a fixed gain, a counting tail, hook calls and the frame counts passed
 * to their active routine. The audio tests set block size, transition and mode first and then push
 * blocks through, because a transition advances with the frames processed and switches at the end
 * of a block. The last test changes modes from a second thread.
 */
#include "framework/processors/TestProcessors.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace Corvane
{
namespace
{
using testing::RingingProcessor;
using testing::ScalingProcessor;

constexpr int process = ProcessingMode::Process;
constexpr int bypass = ProcessingMode::Bypass;
constexpr int mute = ProcessingMode::Mute;
constexpr int warmUp = ProcessingMode::MutedWarmUp;
constexpr int tailOut = ProcessingMode::TailOut;

// Gives each frame its own value, so that a shifted, repeated or skipped frame shows up in a
// comparison.
std::vector<double> ramp(int frames, double start = 1.0)
{
    std::vector<double> v(static_cast<std::size_t>(frames));
    for (int i = 0; i < frames; ++i)
        v[static_cast<std::size_t>(i)] = start + i;
    return v;
}

struct TransitionLengthCase
{
    float constructionRate;
    float transitionMs; // 0: keep the default of 250 ms
    float newRate;
    int lengthBefore;
    int lengthAfter;
};

class TransitionLength : public ::testing::TestWithParam<TransitionLengthCase>
{
};

TEST_P(TransitionLength, FollowsTheSampleRate)
{
    const auto c = GetParam();
    ScalingProcessor p(1, 1, c.constructionRate);
    if (c.transitionMs > 0.0f)
        p.setTransition(c.transitionMs, bypass, true);
    EXPECT_EQ(p.getTransitionLength(), c.lengthBefore);
    // The length in frames is rescaled, not worked out again from the milliseconds: 45 frames *
    // 48000 / 44100 is 48.98 and becomes 49, while 1 ms at 48 kHz would be 48.
    p.setSampleRate(c.newRate);
    EXPECT_EQ(p.getTransitionLength(), c.lengthAfter);
    EXPECT_EQ(p.getSampleRate(), c.newRate);
}

// In the 30000 ms row the rounded product divided by 1000 is 1323000.064, and its ceiling is
// 1323001. Doubling the rate doubles that figure to 2646002.
INSTANTIATE_TEST_SUITE_P(Rates, TransitionLength,
                         ::testing::Values(TransitionLengthCase { 44100.0f, 0.0f, 48000.0f, 11025, 12000 },
                                           TransitionLengthCase { 48000.0f, 0.0f, 96000.0f, 12000, 24000 },
                                           // 30000 x 44100 rounds up to 1323000064 in single precision
                                           TransitionLengthCase { 44100.0f, 30000.0f, 88200.0f, 1323001, 2646002 },
                                           TransitionLengthCase { 44100.0f, 5000.0f, 44100.0f, 220500, 220500 },
                                           // ceil of 1 ms at 44.1 kHz, then rescaled from 45 frames
                                           TransitionLengthCase { 44100.0f, 1.0f, 48000.0f, 45, 49 },
                                           // a processor built at rate 0 keeps its 250 ms
                                           TransitionLengthCase { 0.0f, 0.0f, 44100.0f, 0, 11025 }));

TEST(AudioProcessorModes, UnchangedValuesCallNoHook)
{
    ScalingProcessor p(1, 1, 44100.0f);
    // Read after construction instead of taken as zero, so notifications sent while the processor
    // is being built do not count.
    const int layoutNotificationsAtStart = p.layoutNotifications;
    p.setSampleRate(44100.0f);
    p.setProcessingMode(process);
    // The forced mode is already Process, so even with the re-install flag set no hook may run.
    p.setForcedProcessingMode(process, true);
    EXPECT_EQ(p.rateHooks, 0);
    EXPECT_TRUE(p.changingTo.empty());
    EXPECT_EQ(p.forcedChanges, 0);
    EXPECT_EQ(p.layoutNotifications, layoutNotificationsAtStart);

    p.setSampleRate(48000.0f);
    EXPECT_EQ(p.rateHooks, 2);
}

struct EffectiveModeCase
{
    int own;
    int forced;
    double expectedGain; // of the output over the input
};

class EffectiveMode : public ::testing::TestWithParam<EffectiveModeCase>
{
};

TEST_P(EffectiveMode, DecidesWhatIsHeard)
{
    const auto c = GetParam();
    ScalingProcessor p(1, 1, 44100.0f);
    p.setBlockSize(64);
    p.setProcessingMode(c.own);
    p.setForcedProcessingMode(c.forced, true);

    const auto in = ramp(64);
    // The prefill is neither silence nor a possible result, so a frame that was left unwritten
    // cannot pass for a muted one.
    std::vector<double> out(64, -99.0);
    p.processMono(in.data(), out.data(), 64);
    for (int i = 0; i < 64; ++i)
        ASSERT_EQ(out[static_cast<std::size_t>(i)], c.expectedGain * in[static_cast<std::size_t>(i)]) << i;

    // The generic entry agrees with the layout entry.
    std::vector<double> viaProcess(64, -99.0);
    double* inputs[] = { const_cast<double*>(in.data()) };
    double* outputs[] = { viaProcess.data() };
    p.process(inputs, outputs, 1, 1, 64);
    EXPECT_EQ(viaProcess, out);
}

// Gain 3 means the active routine ran, 1 is the dry input and 0 is silence. Process gives way to
// whatever the other side asks for, and a forced Mute wins over the processor's own Bypass.
INSTANTIATE_TEST_SUITE_P(OwnAndForced, EffectiveMode,
                         ::testing::Values(EffectiveModeCase { process, process, 3.0 },
                                           EffectiveModeCase { process, bypass, 1.0 },
                                           EffectiveModeCase { mute, process, 0.0 },
                                           EffectiveModeCase { bypass, mute, 0.0 },
                                           EffectiveModeCase { bypass, process, 1.0 },
                                           EffectiveModeCase { process, mute, 0.0 }));

struct TailChunkCase
{
    int frames;
    std::vector<int> expectedCalls;
};

class TailOutChunks : public ::testing::TestWithParam<TailChunkCase>
{
};

TEST_P(TailOutChunks, FeedSilenceInChunksOf32AndAddTheTailAtTheirFrames)
{
    const auto c = GetParam();
    RingingProcessor p(1, 1, 44100.0f);
    p.setBlockSize(256);
    // 1000 ms at 44.1 kHz is 44100 frames, far more than the largest block here, so the tail
    // cannot end during the test and the position equals the frames processed.
    p.setTransition(1000.0f, bypass, true);
    p.setProcessingMode(tailOut);

    const auto in = ramp(c.frames, 1000.0);
    // The eight extra frames keep their prefill unless the last, shorter chunk is written at full
    // length.
    std::vector<double> out(static_cast<std::size_t>(c.frames) + 8, -7.0);
    p.processMono(in.data(), out.data(), c.frames);

    EXPECT_EQ(p.activeCalls, c.expectedCalls);
    for (int f = 0; f < c.frames; ++f)
    {
        // Frame 31 gets 32, and frame 32 opens the next chunk and gets 1 again. A chunk added at
        // the wrong offset would break this pattern.
        const double tail = (f % 32) + 1; // each chunk's call starts counting at its own first frame
        ASSERT_EQ(out[static_cast<std::size_t>(f)], in[static_cast<std::size_t>(f)] + tail) << f;
    }
    for (std::size_t f = static_cast<std::size_t>(c.frames); f < out.size(); ++f)
        EXPECT_EQ(out[f], -7.0) << "written past the block at " << f;
    EXPECT_EQ(p.getTransitionPosition(), c.frames);
}

INSTANTIATE_TEST_SUITE_P(BlockSizes, TailOutChunks,
                         ::testing::Values(TailChunkCase { 100, { 32, 32, 32, 4 } }, TailChunkCase { 20, { 20 } },
                                           TailChunkCase { 64, { 32, 32 } }, TailChunkCase { 33, { 32, 1 } }));

TEST(AudioProcessorModes, TailOutInPlaceKeepsTheDrySignal)
{
    RingingProcessor p(2, 2, 44100.0f);
    p.setBlockSize(64);
    p.setProcessingMode(tailOut);
    auto left = ramp(40, 100.0);
    auto right = ramp(40, 200.0);
    const auto dryLeft = left;
    const auto dryRight = right;
    // Input and output are the same buffers, so the tail has to be added to the dry signal without
    // overwriting it first. The right channel's tail is negative, which exposes swapped channels.
    p.processStereo(left.data(), right.data(), left.data(), right.data(), 40);
    EXPECT_EQ(p.activeCalls, (std::vector<int> { 32, 8 }));
    for (int f = 0; f < 40; ++f)
    {
        const auto i = static_cast<std::size_t>(f);
        EXPECT_EQ(left[i], dryLeft[i] + (f % 32) + 1);
        EXPECT_EQ(right[i], dryRight[i] - ((f % 32) + 1));
    }
}

class TransitionEnd : public ::testing::TestWithParam<int>
{
};

TEST_P(TransitionEnd, SwitchesToTheTargetAtTheBlockBoundaryAfterTheLength)
{
    const int transitionMode = GetParam();
    ScalingProcessor p(1, 1, 1000.0f);
    p.setBlockSize(256);
    p.setTransition(1000.0f, process, true); // 1000 frames at 1 kHz
    p.setProcessingMode(transitionMode);
    // Entering the transition mode has already been recorded; clearing leaves just the switch to
    // the target for the checks at the end.
    p.changingTo.clear();
    p.changedTo.clear();

    const std::vector<double> in(256, 1.0);
    std::vector<double> out(256);
    const double transitionValue = transitionMode == warmUp ? 0.0 : 1.0; // silence, or dry plus a silent tail
    for (int block = 1; block <= 4; ++block)
    {
        p.processMono(in.data(), out.data(), 256);
        EXPECT_EQ(out.front(), transitionValue) << "block " << block;
        EXPECT_EQ(out.back(), transitionValue) << "block " << block;
    }
    // Three blocks make 768 frames, short of 1000, and the fourth reaches 1024. That block is
    // still rendered wholly in the transition mode, and the new mode is heard from the fifth on.
    EXPECT_EQ(p.getProcessingMode(), process);
    p.processMono(in.data(), out.data(), 256);
    EXPECT_EQ(out.front(), 3.0);
    EXPECT_EQ(p.changingTo, (std::vector<int> { process }));
    EXPECT_EQ(p.changedTo, (std::vector<int> { process }));
}

INSTANTIATE_TEST_SUITE_P(Modes, TransitionEnd, ::testing::Values(warmUp, tailOut));

TEST(AudioProcessorModes, TransitionTowardsItsOwnModeNeverEnds)
{
    ScalingProcessor p(1, 1, 1000.0f);
    p.setBlockSize(128);
    // The target is the transition mode itself. 100 ms is 100 frames here, so the length is passed
    // within the first block, and the 49 blocks after it must not cause a switch.
    p.setTransition(100.0f, tailOut, true);
    p.setProcessingMode(tailOut);
    const std::vector<double> in(128, 1.0);
    std::vector<double> out(128);
    for (int block = 0; block < 50; ++block)
        p.processMono(in.data(), out.data(), 128);
    EXPECT_EQ(p.getProcessingMode(), tailOut);
    EXPECT_EQ(out[0], 1.0);
}

TEST(AudioProcessorModes, FinishTransition)
{
    ScalingProcessor p(1, 1, 44100.0f);
    p.setBlockSize(16);
    // With no transition running the call returns false, keeps the mode and calls no hook.
    EXPECT_FALSE(p.finishTransition());
    EXPECT_EQ(p.getProcessingMode(), process);
    EXPECT_TRUE(p.changingTo.empty());

    p.setTransition(30000.0f, bypass, true);
    p.setProcessingMode(tailOut);
    // 30 seconds would take over a million frames, so the switch to Bypass can only come from this
    // call, which also moves the position to the end.
    EXPECT_TRUE(p.finishTransition());
    EXPECT_EQ(p.getProcessingMode(), bypass);
    EXPECT_EQ(p.getTransitionPosition(), p.getTransitionLength());

    const auto in = ramp(16);
    std::vector<double> out(16);
    p.processMono(in.data(), out.data(), 16);
    EXPECT_EQ(out, in);
}

struct LatencyCase
{
    int own;
    int forced;
    float expected;
};

class Latency : public ::testing::TestWithParam<LatencyCase>
{
};

TEST_P(Latency, IsTheBypassLatencyWhenEitherModeBypasses)
{
    const auto c = GetParam();
    ScalingProcessor p(1, 1, 44100.0f);
    p.setProcessingMode(c.own);
    p.setForcedProcessingMode(c.forced, true);
    EXPECT_EQ(p.getLatency(), c.expected);
}

// The processing latency is 5 and the bypass latency 2. Mute keeps the processing latency, so
// muting does not shift the signal in time.
INSTANTIATE_TEST_SUITE_P(Modes, Latency,
                         ::testing::Values(LatencyCase { process, process, 5.0f }, LatencyCase { bypass, process, 2.0f },
                                           LatencyCase { process, bypass, 2.0f }, LatencyCase { mute, process, 5.0f },
                                           LatencyCase { tailOut, mute, 5.0f }));

TEST(AudioProcessorModes, RunningTailSurvivesAForcedBypassWithoutReinstall)
{
    ScalingProcessor p(1, 1, 1000.0f);
    p.setBlockSize(100);
    p.setTransition(300.0f, bypass, true); // 300 frames
    p.setProcessingMode(tailOut);
    // Without the re-install flag the routine already in place keeps running, although the forced
    // mode now says Bypass.
    p.setForcedProcessingMode(bypass, false);

    const std::vector<double> in(100, 1.0);
    std::vector<double> out(100);
    // Still tail-out: the active routine runs on silence (gain x 0) over the dry signal.
    p.processMono(in.data(), out.data(), 100);
    EXPECT_FALSE(p.activeCalls.empty());
    p.activeCalls.clear();
    p.processMono(in.data(), out.data(), 100);
    // The third block of 100 completes the 300 frames, so the processor's own mode becomes Bypass
    // at its end.
    p.processMono(in.data(), out.data(), 100);
    EXPECT_EQ(p.getProcessingMode(), bypass);
    // The blocks before the switch still ran the active routine; clearing makes the next check
    // speak for the bypassed block alone.
    p.activeCalls.clear();
    p.processMono(in.data(), out.data(), 100);
    EXPECT_TRUE(p.activeCalls.empty());
    EXPECT_EQ(out, in);
}

TEST(AudioProcessorModes, ModelEntersItsTailFromTheForcedModeHookAndRingsOutBeforeBypassing)
{
    // A reverb-like model: switched off from outside, it lets its tail ring instead of cutting it.
    struct Spillover : ScalingProcessor
    {
        using ScalingProcessor::ScalingProcessor;
        // Runs inside setForcedProcessingMode. The tail mode set here has to survive the rest of
        // that call, while the forced mode is still recorded as Bypass.
        void onForcedProcessingModeChanging(int newMode, bool reinstall) override
        {
            if (newMode == ProcessingMode::Bypass && !reinstall)
            {
                setTransition(200.0f, ProcessingMode::Bypass, true);
                setProcessingMode(ProcessingMode::TailOut);
            }
        }
    };
    Spillover p(1, 1, 1000.0f); // 200 ms: 200 frames
    p.setBlockSize(100);
    p.setForcedProcessingMode(bypass, false);
    EXPECT_EQ(p.getProcessingMode(), tailOut);
    EXPECT_EQ(p.getForcedProcessingMode(), bypass);

    const std::vector<double> in(100, 1.0);
    std::vector<double> out(100);
    p.processMono(in.data(), out.data(), 100);
    EXPECT_FALSE(p.activeCalls.empty()); // still ringing
    // Completes the 200 frames, so the next block is a plain copy of the input.
    p.processMono(in.data(), out.data(), 100);
    EXPECT_EQ(p.getProcessingMode(), bypass);
    p.activeCalls.clear();
    p.processMono(in.data(), out.data(), 100);
    EXPECT_TRUE(p.activeCalls.empty());
    EXPECT_EQ(out, in);
}

TEST(AudioProcessorModes, ForcedProcessDoesNotReinstallARunningTransitionWithoutTheFlag)
{
    ScalingProcessor p(1, 1, 1000.0f);
    p.setBlockSize(100);
    p.setForcedProcessingMode(bypass, true);
    p.setTransition(1000.0f, process, true);
    p.setProcessingMode(warmUp); // effective Bypass until something re-installs
    // Clears the forced Bypass but installs nothing, so blocks go on being copied. A running
    // warm-up would give 0.0 instead of 1.0 and would move the transition position.
    p.setForcedProcessingMode(process, false);

    const std::vector<double> in(100, 1.0);
    std::vector<double> out(100);
    p.processMono(in.data(), out.data(), 100);
    EXPECT_EQ(out[0], 1.0);
    EXPECT_TRUE(p.activeCalls.empty());
    EXPECT_EQ(p.getTransitionPosition(), 0);
}

TEST(AudioProcessorGenericEntries, BypassAndMuteWithOneInputAndTwoOutputs)
{
    struct Case
    {
        int mode;
        int layout;
        double expectedOutput1; // input is 1.0 everywhere, output 1 starts stale at 9.0
    };
    const Case cases[] = {
        { bypass, ChannelLayout::Mono, 0.0 },           // nothing to copy there: silence, not stale data
        { bypass, ChannelLayout::MonoToStereo, 1.0 },   // the layout spreads the input
        { bypass, ChannelLayout::MonoToDualMono, 1.0 },
        { mute, ChannelLayout::Mono, 0.0 },
        { mute, ChannelLayout::MonoToStereo, 0.0 },
    };
    for (const auto& c : cases)
    {
        ScalingProcessor p(1, 2, 44100.0f);
        p.setBlockSize(32);
        p.setChannelLayout(c.layout);
        p.setProcessingMode(c.mode);
        std::vector<double> in(32, 1.0);
        // Both outputs start with stale data, so an output the processor leaves alone keeps 9.0
        // and fails.
        std::vector<double> out0(32, 9.0);
        std::vector<double> out1(32, 9.0);
        double* inputs[] = { in.data() };
        double* outputs[] = { out0.data(), out1.data() };
        p.process(inputs, outputs, 1, 2, 32);
        // Output 0 follows the mode in every layout; the layout matters just for output 1.
        EXPECT_EQ(out0[5], c.mode == bypass ? 1.0 : 0.0) << c.mode << "/" << c.layout;
        EXPECT_EQ(out1[5], c.expectedOutput1) << c.mode << "/" << c.layout;
        EXPECT_EQ(out1[31], c.expectedOutput1) << c.mode << "/" << c.layout;
    }
}

TEST(AudioProcessorGenericEntries, ModeChangesFromAnotherThreadSwitchWholeBlocks)
{
    ScalingProcessor p(1, 1, 44100.0f);
    p.setBlockSize(256);
    std::atomic<bool> stop { false };
    std::thread changer([&] {
        // Even steps ask for Bypass and odd ones for Process, so the audio loop below should see
        // gains of 1 and 3 and nothing else.
        for (int i = 0; i < 20000 && !stop.load(); ++i)
            p.setProcessingMode(i % 2 == 0 ? bypass : process);
        stop.store(true);
    });

    const std::vector<double> in(256, 1.0);
    std::vector<double> out(256);
    int mixedBlocks = 0;
    int blocks = 0;
    // Runs at least 100 blocks, even if the changer finishes before the loop gets going.
    while (!stop.load() || blocks < 100)
    {
        // The processor records its calls here; emptying the list before each block keeps it from
        // growing over the run.
        p.activeCalls.clear();
        p.activeCalls.reserve(4);
        p.processMono(in.data(), out.data(), 256);
        // The input is constant, so a sample that differs from the first means the routine was
        // exchanged in the middle of a block.
        for (double v : out)
            if (v != out[0])
            {
                ++mixedBlocks;
                break;
            }
        EXPECT_TRUE(out[0] == 1.0 || out[0] == 3.0);
        ++blocks;
    }
    // The changer uses the processor by reference, so it has to end before the processor is
    // destroyed.
    changer.join();
    EXPECT_EQ(mixedBlocks, 0);
}
} // namespace
} // namespace Corvane
