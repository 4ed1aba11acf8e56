/*
 * Runs one input through two scalers of gain 2 and 4 and checks the weighted sum that the merger
 * builds from them. A path with gain 0 is skipped while the other is in use, which the scalers'
 * call counters confirm. Blocks may be in place, longer than the 512-frame work buffers, or in
 * double precision around the float paths. The closing tests replace paths and gains together
 * through setRouting(), once from a second thread while blocks run.
 */
#include "framework/processors/SpecializedAudioProcessorSplitterMerger.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace Corvane
{
namespace
{
// Multiplies by a fixed gain and counts the calls it receives, so a test can tell from the output
// how much a path contributed and from the counters whether it ran.
class FloatScaler : public SpecializedAudioProcessor<float>
{
public:
    FloatScaler(float g) : SpecializedAudioProcessor<float>(2, 2, 44100.0f), gain(g) {}
    using AudioProcessor::processActiveMono;
    using AudioProcessor::processActiveStereo;

    void processActiveMono(const float* input, float* output, int frames) override
    {
        ++calls;
        for (int i = 0; i < frames; ++i)
            output[i] = gain * input[i];
    }

    void processActiveStereo(const float* input0, const float* input1, float* output0, float* output1,
                             int frames) override
    {
        ++calls;
        for (int i = 0; i < frames; ++i)
        {
            output0[i] = gain * input0[i];
            output1[i] = gain * input1[i];
        }
    }

    void onReset() override { ++resets; }
    void onTempoChanged(float) override { ++tempoChanges; }
    // Returns the gain as latency, which gives the two paths different values, 2 and 4, without
    // another field.
    float getProcessingLatency() const override { return gain; }

    float gain;
    int calls = 0;
    int resets = 0;
    int tempoChanges = 0;
};

// The merger keeps pointers to the two scalers, so it is declared after them and destroyed before
// them.
struct Fixture
{
    // The gains are left at their defaults, which weight both paths by one half; an input of 1
    // then gives (2 + 4) / 2 = 3.
    Fixture() : merger(44100.0f)
    {
        merger.setProcessor(0, &first);
        merger.setProcessor(1, &second);
        merger.setBlockSize(64);
    }

    FloatScaler first { 2.0f };
    FloatScaler second { 4.0f };
    SpecializedAudioProcessorSplitterMerger<float, 2> merger;
};

TEST(SplitterMerger, GainsChooseThePaths)
{
    struct Case
    {
        float gain0;
        float gain1;
        float expectedGain;
        int firstCalls;
        int secondCalls;
    };
    // The expected gain is gain0 x 2 + gain1 x 4; the last row gives 0.25 x 2 + 0.75 x 4 = 3.5.
    const Case cases[] = {
        { 0.5f, 0.5f, 3.0f, 1, 1 },  // the average of 2x and 4x
        { 1.0f, 0.0f, 2.0f, 1, 0 },  // only the first runs, unchanged
        { 0.0f, 1.0f, 4.0f, 0, 1 },
        { 0.25f, 0.75f, 3.5f, 1, 1 },
    };
    for (const auto& c : cases)
    {
        // A fresh fixture for each row starts the call counters at zero.
        Fixture f;
        f.merger.setGain(0, c.gain0);
        f.merger.setGain(1, c.gain1);
        std::vector<float> in(64, 0.5f);
        std::vector<float> out(64);
        f.merger.processMono(in.data(), out.data(), 64);
        EXPECT_FLOAT_EQ(out[63], c.expectedGain * 0.5f) << c.gain0 << "/" << c.gain1;
        EXPECT_EQ(f.first.calls, c.firstCalls);
        EXPECT_EQ(f.second.calls, c.secondCalls);
    }
}

TEST(SplitterMerger, BothGainsZeroKeepThePreviousPathAndGiveSilence)
{
    Fixture f;
    f.merger.setGain(0, 0.0f); // the second path runs alone
    // With no gain left above zero there is no path to pick, so index 1 from the step before
    // stays. That path still runs once, and its weight of 0 turns the block into silence.
    f.merger.setGain(1, 0.0f);
    EXPECT_EQ(f.merger.getActiveIndex(), 1);
    std::vector<float> in(64, 0.5f);
    std::vector<float> out(64, 9.0f);
    f.merger.processMono(in.data(), out.data(), 64);
    EXPECT_EQ(f.first.calls, 0);
    EXPECT_EQ(f.second.calls, 1);
    EXPECT_EQ(out, std::vector<float>(64, 0.0f));
}

TEST(SplitterMerger, StereoInPlaceMixesBothPaths)
{
    Fixture f;
    std::vector<float> left(64, 1.0f);
    std::vector<float> right(64, -1.0f);
    // Inputs and outputs are the same buffers, so the second path must still get the original
    // samples after the first has run. A second path fed with the first one's output would not
    // give 3 and -3.
    f.merger.processStereo(left.data(), right.data(), left.data(), right.data(), 64);
    EXPECT_EQ(left, std::vector<float>(64, 3.0f));
    EXPECT_EQ(right, std::vector<float>(64, -3.0f));
}

TEST(SplitterMerger, BlocksLongerThan512GrowTheWorkBuffers)
{
    Fixture f;
    // This size reaches the processors as well as the work buffers, as the last check shows.
    f.merger.setBlockSize(2000);
    std::vector<float> in(2000, 1.0f);
    std::vector<float> out(2000);
    f.merger.processMono(in.data(), out.data(), 2000);
    EXPECT_EQ(out[1999], 3.0f);
    EXPECT_EQ(f.first.getBlockSize(), 2000);
}

TEST(SplitterMerger, BlocksBeyondTheWorkBuffersRunInPieces)
{
    Fixture f; // work buffers hold 512 frames
    std::vector<float> in(1500, 1.0f);
    // The block size stays at 64 here, and 1500 frames need at least three pieces: 512, 512 and
    // 476. Since the call is in place, a piece must not touch input that a later one has yet to
    // read.
    f.merger.processMono(in.data(), in.data(), 1500);
    EXPECT_EQ(in, std::vector<float>(1500, 3.0f));
}

TEST(SplitterMerger, DoubleBlocksConvertAroundBothPaths)
{
    Fixture f;
    std::vector<double> in(64, 0.5);
    std::vector<double> out(64);
    f.merger.processMono(in.data(), out.data(), 64);
    // 0.5 and its multiples here are exact in float, so the conversion there and back loses
    // nothing and equality holds.
    EXPECT_EQ(out[0], 1.5);
}

TEST(SplitterMerger, ForcedBypassRunsNeitherPath)
{
    Fixture f;
    f.merger.setForcedProcessingMode(ProcessingMode::Bypass, true);
    std::vector<float> in(64, 0.5f);
    std::vector<float> out(64);
    f.merger.processMono(in.data(), out.data(), 64);
    // Without the bypass the default mix would turn 0.5 into 1.5.
    EXPECT_EQ(out, in);
    EXPECT_EQ(f.first.calls + f.second.calls, 0);
}

TEST(SplitterMerger, PassesHousekeepingToBothProcessors)
{
    Fixture f;
    f.merger.setSampleRate(96000.0f);
    f.merger.reset();
    f.merger.setTempo(90.0f);
    EXPECT_EQ(f.first.getSampleRate(), 96000.0f);
    EXPECT_EQ(f.second.getSampleRate(), 96000.0f);
    EXPECT_EQ(f.first.resets + f.second.resets, 2);
    EXPECT_EQ(f.first.tempoChanges + f.second.tempoChanges, 2);
    // The paths report 2 and 4; the merger gives the 2 of the first path, not the sum of 6.
    EXPECT_EQ(f.merger.getLatency(), 2.0f);
}
} // namespace
} // namespace Corvane

namespace Corvane
{
namespace
{
// Routings published from another thread while blocks run: every block runs
// wholly on one of them, never one path under the gain meant for the other.
TEST(SplitterMerger, ConcurrentRoutingsReachEachBlockWhole)
{
    FloatScaler first { 2.0f };
    FloatScaler second { 4.0f };
    SpecializedAudioProcessorSplitterMerger<float, 2> merger(44100.0f);
    merger.setRouting({ { &first, &second }, { 1.0f, 0.0f } });
    merger.setBlockSize(64);

    using Routing = SpecializedAudioProcessorSplitterMerger<float, 2>::Routing;
    // Outputs for an input of 1: 2, 4, 4 (swapped paths), 3 (both at half).
    const Routing routings[] = { { { &first, &second }, { 1.0f, 0.0f } },
                                 { { &first, &second }, { 0.0f, 1.0f } },
                                 { { &second, &first }, { 1.0f, 0.0f } },
                                 { { &first, &second }, { 0.5f, 0.5f } } };
    std::atomic<bool> stop { false };
    std::thread writer([&] {
        // The unsigned counter may wrap without harm, and as 4 divides its range the cycle of
        // routings goes on unbroken.
        for (unsigned i = 0; !stop.load(); ++i)
            merger.setRouting(routings[i % 4]);
    });

    int torn = 0;
    std::vector<float> in(64, 1.0f);
    std::vector<float> out(64);
    for (int block = 0; block < 20000; ++block)
    {
        merger.processMono(in.data(), out.data(), 64);
        const float v = out[0];
        const bool known = v == 2.0f || v == 4.0f || v == 3.0f;
        bool whole = true;
        for (float s : out)
            whole = whole && s == v;
        // A block counts as torn when its first sample is none of 2, 3 and 4, or when another
        // sample differs from the first, which would mean that the routing changed midway.
        if (!known || !whole)
            ++torn;
    }
    // Ends the writer's loop; join() would otherwise wait without end.
    stop.store(true);
    writer.join();
    EXPECT_EQ(torn, 0);
}

TEST(SplitterMerger, OnePathOrGainChangedKeepsTheRest)
{
    FloatScaler first { 2.0f };
    FloatScaler second { 4.0f };
    SpecializedAudioProcessorSplitterMerger<float, 2> merger(44100.0f);
    merger.setRouting({ { &first, &second }, { 1.0f, 0.0f } });
    EXPECT_TRUE(merger.isPastLatestChange()); // no block ran
    merger.setProcessor(0, &first);            // what is there: nothing changes
    EXPECT_EQ(merger.getProcessor(0), &first);
    EXPECT_EQ(merger.getActiveIndex(), 0);
    // Raising gain 1 before clearing gain 0 keeps at least one path above zero at each step: the
    // pair goes from 1/0 through 1/1 to 0/1.
    merger.setGain(1, 1.0f);
    merger.setGain(0, 0.0f);
    EXPECT_EQ(merger.getActiveIndex(), 1); // second path alone
    EXPECT_EQ(merger.getGain(1), 1.0f);
    EXPECT_EQ(merger.getProcessor(1), &second);
    std::vector<float> in(16, 1.0f);
    std::vector<float> out(16);
    merger.setBlockSize(16);
    merger.processMono(in.data(), out.data(), 16);
    EXPECT_EQ(out[15], 4.0f);
    EXPECT_EQ(first.calls, 0);
}
} // namespace
} // namespace Corvane
