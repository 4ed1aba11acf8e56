/*
 * Drives a double-precision processor fixture through its mono, stereo and widening entries and
 * checks what each channel layout reads and writes. Float entries convert through per-channel
 * scratch buffers, which exist once a positive block size has been set, so most tests call
 * setBlockSize before processing. The fixture's gain is 3 unless a test sets it, and the second
 * channel of its two-output routines uses the negated gain, which makes swapped channels visible.
 * Outputs are often prefilled with 9.0 so that an unwritten sample cannot pass for a computed one.
 */
#include "framework/processors/TestProcessors.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

namespace Corvane
{
namespace
{
using testing::ScalingProcessor;

TEST(ChannelLayouts, SupportFollowsTheChannelCounts)
{
    // One row per channel configuration; expected is indexed directly by the layout number.
    struct Case
    {
        int inputs;
        int outputs;
        bool expected[6]; // layouts 0 to 5
    };
    // Going from one output to two adds layouts 1 and 2, and a second input then adds 3 and 4. A
    // processor lacking inputs or outputs supports none of the six, and layout 5 is refused in
    // every row.
    const Case cases[] = {
        { 1, 1, { true, false, false, false, false, false } },
        { 1, 2, { true, true, true, false, false, false } },
        { 2, 2, { true, true, true, true, true, false } },
        { 0, 2, { false, false, false, false, false, false } },
        { 2, 0, { false, false, false, false, false, false } },
    };
    for (const auto& c : cases)
    {
        ScalingProcessor p(c.inputs, c.outputs, 44100.0f);
        for (int layout = 0; layout < 6; ++layout)
            EXPECT_EQ(p.isChannelLayoutSupported(layout), c.expected[layout])
                << c.inputs << " in, " << c.outputs << " out, layout " << layout;
        // A negative number must be refused as well, whatever the channel counts.
        EXPECT_FALSE(p.isChannelLayoutSupported(-1));
    }
}

TEST(ChannelLayouts, ScratchGrowsToPowersOfTwoAndNeverShrinks)
{
    // Scratch does not exist until the first block size arrives: capacity is 0 and the pointer is
    // null.
    ScalingProcessor p(2, 2, 44100.0f);
    EXPECT_EQ(p.getScratchCapacity(), 0);
    EXPECT_EQ(p.getInputScratch(0), nullptr);

    // 600 rounds up to the next power of two, 1024.
    p.setBlockSize(600);
    EXPECT_EQ(p.getScratchCapacity(), 1024);
    double* first = p.getInputScratch(1);
    ASSERT_NE(first, nullptr);
    // Buffers start on a 16-byte boundary.
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(first) % 16, 0u);
    // The whole capacity is zeroed, not just the 600 frames asked for.
    for (int i = 0; i < 1024; ++i)
        ASSERT_EQ(first[i], 0.0);

    // 1000 still fits in 1024, so the buffer stays at its address while the reported block size
    // follows the request.
    p.setBlockSize(1000);
    EXPECT_EQ(p.getInputScratch(1), first);
    EXPECT_EQ(p.getBlockSize(), 1000);

    // One frame past the capacity is enough to double it.
    p.setBlockSize(1025);
    EXPECT_EQ(p.getScratchCapacity(), 2048);

    // A smaller block size lowers the reported size but keeps the larger buffers.
    p.setBlockSize(64);
    EXPECT_EQ(p.getScratchCapacity(), 2048);

    // Zero and negative sizes are ignored: the hook count does not move and the last valid size,
    // 64, stays in force.
    const int hooks = p.blockHooks;
    p.setBlockSize(0);
    p.setBlockSize(-5);
    EXPECT_EQ(p.blockHooks, hooks);
    EXPECT_EQ(p.getBlockSize(), 64);
}

TEST(ChannelLayouts, NewChannelsGetScratchOfTheCurrentCapacity)
{
    ScalingProcessor p(1, 1, 44100.0f);
    p.setBlockSize(100);
    // The channels are added after the block size was set, so the count setters themselves have to
    // provide scratch for channel 1; no later setBlockSize call does it.
    p.setNumInputs(2);
    p.setNumOutputs(2);
    ASSERT_NE(p.getInputScratch(1), nullptr);
    ASSERT_NE(p.getOutputScratch(1), nullptr);

    // With the new channels a float stereo block converts through them.
    std::vector<float> left(100, 0.5f);
    std::vector<float> right(100, 0.25f);
    std::vector<float> out0(100);
    std::vector<float> out1(100);
    // Channel 0 gives 0.5 x 3 = 1.5 and channel 1 gives 0.25 x -3 = -0.75, checked on the last
    // frame.
    p.processStereo(left.data(), right.data(), out0.data(), out1.data(), 100);
    EXPECT_EQ(out0[99], 1.5f);
    EXPECT_EQ(out1[99], -0.75f);
}

TEST(ChannelLayouts, SettingTheInputCountReplacesTheBlockInfos)
{
    ScalingProcessor p(2, 2, 44100.0f);
    const double samples[4] = {};
    p.setInputBlockInfo(1, { samples, 4, 48000.0f, true });
    EXPECT_EQ(p.getInputBlockInfo(1)->numSamples, 4);
    // Raising the count discards the info stored for input 1 too, although that input existed
    // before; old and new inputs alike read as null samples with -1 for count and rate.
    p.setNumInputs(3);
    EXPECT_EQ(p.getInputBlockInfo(1)->samples, nullptr);
    EXPECT_EQ(p.getInputBlockInfo(2)->numSamples, -1);
    EXPECT_EQ(p.getInputBlockInfo(2)->sampleRate, -1.0f);
}

// Double routine of the fixture, computed here independently, rounded to float.
float expectedFromDouble(float x, double gain)
{
    // The cast comes last, so rounding to float happens once. Multiplying in float would round the
    // gain first and could differ in the last bit, which the exact comparisons below would catch.
    return static_cast<float>(gain * static_cast<double>(x));
}

TEST(ChannelLayouts, FloatBlocksThroughADoubleProcessorRoundOnceFromTheDoubleResult)
{
    ScalingProcessor p(2, 2, 44100.0f);
    p.gain = 1.0 / 3.0; // not representable: shows that the product is taken in double
    p.setBlockSize(200);
    const int frames = 200;
    std::vector<float> in0(frames);
    std::vector<float> in1(frames);
    for (int i = 0; i < frames; ++i)
    {
        // The two channels carry different signals, so reading the wrong input shows up.
        in0[static_cast<std::size_t>(i)] = std::sin(0.1f * i) * 0.9f;
        in1[static_cast<std::size_t>(i)] = std::cos(0.07f * i) * 0.8f + 1e-7f * i;
    }

    std::vector<float> out0(frames, 9.0f);
    std::vector<float> out1(frames, 9.0f);
    // Both outputs derive from in0; the second has the gain's sign flipped.
    p.processMonoToStereo(in0.data(), out0.data(), out1.data(), frames);
    for (int i = 0; i < frames; ++i)
    {
        const auto k = static_cast<std::size_t>(i);
        ASSERT_EQ(out0[k], expectedFromDouble(in0[k], p.gain)) << i;
        ASSERT_EQ(out1[k], expectedFromDouble(in0[k], -p.gain)) << i;
    }
    // 200 frames fit in the 256 of scratch, so the double routine runs once for the whole block.
    EXPECT_EQ(p.activeCalls, (std::vector<int> { frames }));

    p.processStereo(in0.data(), in1.data(), out0.data(), out1.data(), frames);
    for (int i = 0; i < frames; ++i)
    {
        const auto k = static_cast<std::size_t>(i);
        ASSERT_EQ(out0[k], expectedFromDouble(in0[k], p.gain)) << i;
        ASSERT_EQ(out1[k], expectedFromDouble(in1[k], -p.gain)) << i;
    }

    // In place: the caller's buffer is both input and output.
    std::vector<float> inPlace = in1;
    // in1 itself stays untouched and serves as the reference for the overwritten copy.
    p.processMono(inPlace.data(), inPlace.data(), frames);
    for (int i = 0; i < frames; ++i)
        ASSERT_EQ(inPlace[static_cast<std::size_t>(i)], expectedFromDouble(in1[static_cast<std::size_t>(i)], p.gain));
}

TEST(ChannelLayouts, ConvertedBlocksBeyondTheScratchRunInPiecesAndWithoutScratchGiveSilence)
{
    ScalingProcessor p(1, 2, 44100.0f);
    std::vector<float> in(300, 0.5f);
    std::vector<float> out0(300, 9.0f);
    std::vector<float> out1(300, 9.0f);
    // With nothing to convert through, the outputs are zeroed and the double routine is not called
    // at all.
    p.processMonoToStereo(in.data(), out0.data(), out1.data(), 300); // no block size set yet
    EXPECT_EQ(out0, std::vector<float>(300, 0.0f));
    EXPECT_EQ(out1, std::vector<float>(300, 0.0f));
    EXPECT_TRUE(p.activeCalls.empty());

    p.setBlockSize(100); // 128 frames of scratch
    // Pieces are cut by the scratch capacity, not by the block size of 100: 300 = 128 + 128 + 44.
    p.processMonoToStereo(in.data(), out0.data(), out1.data(), 300);
    EXPECT_EQ(out0, std::vector<float>(300, 1.5f));
    EXPECT_EQ(out1, std::vector<float>(300, -1.5f));
    EXPECT_EQ(p.activeCalls, (std::vector<int> { 128, 128, 44 }));
}

TEST(ChannelLayouts, ConvertedEntriesFollowTheInstalledMode)
{
    ScalingProcessor p(1, 1, 44100.0f);
    p.setBlockSize(8);
    const std::vector<float> in { 0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f, 0.8f };
    std::vector<float> out(8);
    p.setProcessingMode(ProcessingMode::Bypass);
    p.processMono(in.data(), out.data(), 8);
    // Exact equality is fair here, since widening a float to double and back does not change it.
    EXPECT_EQ(out, in);
    p.setProcessingMode(ProcessingMode::Mute);
    p.processMono(in.data(), out.data(), 8);
    EXPECT_EQ(out, std::vector<float>(8, 0.0f));
}

TEST(ChannelLayouts, MonoLayoutReadsAndWritesChannelZeroOnly)
{
    ScalingProcessor p(2, 2, 44100.0f);
    p.setBlockSize(16);
    std::vector<double> in0(16, 1.0);
    std::vector<double> in1(16, 5.0);
    std::vector<double> out0(16, 9.0);
    std::vector<double> out1(16, 9.0);
    double* inputs[] = { in0.data(), in1.data() };
    double* outputs[] = { out0.data(), out1.data() };
    // No layout has been set, and the two-channel processor starts out in mono: output 0 is 1.0 x
    // 3, the 5.0 of input 1 has no influence, and output 1 keeps its 9.0 even though two channels
    // are passed.
    p.process(inputs, outputs, 2, 2, 16);
    EXPECT_EQ(out0, std::vector<double>(16, 3.0));
    EXPECT_EQ(out1, std::vector<double>(16, 9.0));
}

TEST(ChannelLayouts, LayoutSetWhileBypassedTakesEffectWhenProcessingResumes)
{
    ScalingProcessor p(2, 2, 44100.0f);
    p.setBlockSize(16);
    p.setProcessingMode(ProcessingMode::Bypass);
    // Taken after the mode change, so that only a notification caused by setChannelLayout could
    // alter the count.
    const int notifications = p.layoutNotifications;
    p.setChannelLayout(ChannelLayout::Stereo);
    EXPECT_EQ(p.getChannelLayout(), ChannelLayout::Stereo);
    EXPECT_EQ(p.layoutNotifications, notifications);

    std::vector<double> in0(16, 1.0);
    std::vector<double> in1(16, 2.0);
    std::vector<double> out0(16);
    std::vector<double> out1(16);
    double* inputs[] = { in0.data(), in1.data() };
    double* outputs[] = { out0.data(), out1.data() };
    // Bypass copies both channels, regardless of the layout just stored.
    p.process(inputs, outputs, 2, 2, 16);
    EXPECT_EQ(out0, in0);
    EXPECT_EQ(out1, in1);

    p.setProcessingMode(ProcessingMode::Process);
    // Stereo is now in force: 1 x 3 = 3 and 2 x -3 = -6. Had the layout stayed mono, out1 would
    // still hold the 2.0 left by the bypassed block.
    p.process(inputs, outputs, 2, 2, 16);
    EXPECT_EQ(out0, std::vector<double>(16, 3.0));
    EXPECT_EQ(out1, std::vector<double>(16, -6.0));
}

TEST(ChannelLayouts, UnknownLayoutMakesProcessSilent)
{
    ScalingProcessor p(2, 2, 44100.0f);
    p.setBlockSize(4);
    // The setter accepts a number outside the known layouts; process then answers by clearing both
    // outputs.
    p.setChannelLayout(7);
    std::vector<double> in(4, 1.0);
    std::vector<double> out0(4, 9.0);
    std::vector<double> out1(4, 9.0);
    double* inputs[] = { in.data(), in.data() };
    double* outputs[] = { out0.data(), out1.data() };
    p.process(inputs, outputs, 2, 2, 4);
    EXPECT_EQ(out0, std::vector<double>(4, 0.0));
    EXPECT_EQ(out1, std::vector<double>(4, 0.0));
}

TEST(ChannelLayouts, DefaultWideningRoutinesCopyTheMonoResult)
{
    // A processor that only writes its mono routine serves both one-to-two layouts.
    class MonoOnly : public SpecializedAudioProcessor<double>
    {
    public:
        using SpecializedAudioProcessor<double>::SpecializedAudioProcessor;
        using AudioProcessor::processActiveMono;
        // Declaring this overload hides inherited ones of the same name; the using declaration
        // above makes them visible again.
        void processActiveMono(const double* input, double* output, int frames) override
        {
            // Each sample is read before its slot is written, so input and output may be the same
            // buffer, as in the dual mono call below.
            for (int i = 0; i < frames; ++i)
                output[i] = input[i] * 2.0;
        }
    };
    MonoOnly p(1, 2, 44100.0f);
    p.setBlockSize(8);
    std::vector<double> in(8, 1.5);
    std::vector<double> out0(8);
    std::vector<double> out1(8);
    p.processMonoToStereo(in.data(), out0.data(), out1.data(), 8);
    EXPECT_EQ(out1, std::vector<double>(8, 3.0));
    // Clears the 3.0 left by the previous call, which would otherwise satisfy the last check.
    out1.assign(8, 0.0);
    // Input 0 doubles as output 0. The second output must be a copy of the finished result, 1.5 x
    // 2 = 3; running the mono routine again over the overwritten buffer would give 6.
    p.processMonoToDualMono(in.data(), in.data(), out1.data(), 8);
    EXPECT_EQ(in, std::vector<double>(8, 3.0));
    EXPECT_EQ(out1, std::vector<double>(8, 3.0));
}
} // namespace
} // namespace Corvane
