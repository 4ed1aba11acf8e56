/*
 * Runs a pair of mono cabinet channels through the mono-to-stereo, stereo and dual-mono paths and
 * compares the output with scaled input. With the sections off and no response loaded, a channel
 * passes its signal on unchanged, so pan and gain can be read straight from the samples. The last
 * test replaces the response of one channel from two threads while the test thread runs blocks,
 * then finds out with an impulse which response is left.
 */
#include "cabinet/ir/IRCabinetDualChannelProcessor.h"
#include "cabinet/ConvolutionReference.h"
#include "framework/processors/ProcessingMode.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

using namespace Corvane;
using namespace CabinetTest;

namespace
{
using Dual = IRCabinetDualChannelProcessor<float, 1>;

void sectionsOff(IRCabinetProcessor<float, 1>& c)
{
    c.highPass.set(10.0f, false);
    c.lowPass.set(22000.0f, false);
}

std::unique_ptr<Dual> prepared(float fs)
{
    auto d = std::make_unique<Dual>(fs);
    d->setBlockSize(128);
    sectionsOff(d->channel1);
    sectionsOff(d->channel2);
    return d;
}
} // namespace

TEST(IRCabinetDualChannelProcessor, PanIsLinearOnMonoToStereoAndStereo)
{
    const auto x = uniformNoise<float>(128, 50u);
    const auto x2 = uniformNoise<float>(128, 51u);
    // Pan is a straight split, left 1 - pan and right pan, so the middle gives 0.5 on each side
    // and not an equal-power 0.707.
    const struct
    {
        float pan;
        float left;
        float right;
    } cases[] = { { 0.5f, 0.5f, 0.5f }, { 0.0f, 1.0f, 0.0f }, { 1.0f, 0.0f, 1.0f }, { 0.25f, 0.75f, 0.25f } };
    for (const auto& t : cases)
    {
        auto d = prepared(44100.0f);
        d->setPan(t.pan);
        std::vector<float> a(128), b(128);
        d->processMonoToStereo(x.data(), a.data(), b.data(), 128);
        for (int i = 0; i < 128; ++i)
        {
            ASSERT_NEAR(a[i], t.left * x[i], 1e-6f) << t.pan;
            ASSERT_NEAR(b[i], t.right * x[i], 1e-6f) << t.pan;
        }
        // Each side keeps its own input: the left gain applies to x and the right gain to x2, with
        // no mixing.
        d->processStereo(x.data(), x2.data(), a.data(), b.data(), 128);
        for (int i = 0; i < 128; ++i)
        {
            ASSERT_NEAR(a[i], t.left * x[i], 1e-6f) << t.pan;
            ASSERT_NEAR(b[i], t.right * x2[i], 1e-6f) << t.pan;
        }
    }
}

TEST(IRCabinetDualChannelProcessor, DualMonoIgnoresPanAndKeepsChannelsApart)
{
    auto d = prepared(48000.0f);
    // Pan 0 would silence the second side if dual mono obeyed it. The 0.5 gain is set on channel 2
    // alone and must not show on channel 1.
    d->setPan(0.0f);
    d->channel2.setOutputGain(0.5f);
    const auto x = uniformNoise<float>(128, 52u);
    const auto x2 = uniformNoise<float>(128, 53u);
    std::vector<float> a(128), b(128);
    d->processDualMono(x.data(), x2.data(), a.data(), b.data(), 128);
    for (int i = 0; i < 128; ++i)
    {
        ASSERT_NEAR(a[i], x[i], 1e-6f);
        ASSERT_NEAR(b[i], 0.5f * x2[i], 1e-6f);
    }
    EXPECT_EQ(d->getLatency(), 0.0f);
}

TEST(IRCabinetDualChannelProcessor, RateAndBlockSizeReachBothChannels)
{
    Dual d(96000.0f);
    EXPECT_EQ(d.channel1.getSampleRate(), 96000.0f);
    EXPECT_EQ(d.channel2.getSampleRate(), 96000.0f);
    d.setBlockSize(2048);
    EXPECT_EQ(d.channel1.getConvolvers().getLatestBlockSize(), 2048);
    EXPECT_EQ(d.channel2.getConvolvers().getLatestBlockSize(), 2048);
}

TEST(IRCabinetDualChannelProcessor, MutedProcessorOutputsSilence)
{
    auto d = prepared(44100.0f);
    d->setProcessingMode(ProcessingMode::Mute);
    const auto x = uniformNoise<float>(128, 54u);
    // Starting from 1.0 shows that muting writes zeros and does not just leave the buffers alone.
    std::vector<float> a(128, 1.0f), b(128, 1.0f);
    d->processMonoToStereo(x.data(), a.data(), b.data(), 128);
    for (int i = 0; i < 128; ++i)
        ASSERT_TRUE(a[i] == 0.0f && b[i] == 0.0f);
}

// Responses swapped from two other threads while blocks run: every block runs one
// whole, published response, so the output stays finite and within what the
// loudest response can give, and the last one published is what is heard at the end.
TEST(IRCabinetDualChannelProcessor, ResponsesSwappedWhileProcessingStayWhole)
{
    auto d = prepared(44100.0f);
    auto& channel = d->channel1;
    std::vector<std::vector<float>> responses;
    for (int r = 0; r < 4; ++r)
    {
        // The lengths are 500, 1200, 1900 and 2600, so a swap also changes the size.
        auto h = uniformNoise<float>(static_cast<std::size_t>(500 + 700 * r), 60u + static_cast<unsigned>(r));
        double sum = 0.0;
        for (float s : h)
            sum += std::fabs(s);
        for (float& s : h)
            s = static_cast<float>(s / sum); // magnitude sum 1: |y| <= max |x| = 1
        responses.push_back(h);
    }

    std::atomic<bool> stop { false };
    // Both writers only read the responses, which are complete before the threads start. Their
    // offsets keep them from walking the list in step.
    auto writer = [&](int offset) {
        for (int k = 0; !stop.load(); ++k)
        {
            const auto& h = responses[static_cast<std::size_t>((k + offset) % 4)];
            channel.setImpulseResponse(h.data(), static_cast<int>(h.size()));
        }
    };
    std::thread w1(writer, 0);
    std::thread w2(writer, 1);
    const auto x = uniformNoise<float>(128, 70u);
    std::vector<float> a(128), b(128);
    // Failures are collected in a flag, because a fatal assertion would return with both threads
    // still joinable, and destroying them in that state ends the process.
    bool ok = true;
    for (int block = 0; block < 3000 && ok; ++block)
    {
        d->processMonoToStereo(x.data(), a.data(), b.data(), 128);
        for (int i = 0; i < 128; ++i)
            ok = ok && std::isfinite(a[i]) && std::fabs(a[i]) <= 1.0001f;
    }
    stop = true;
    // Both writers must have ended before the final response is set, or one of them could publish
    // over it.
    w1.join();
    w2.join();
    EXPECT_TRUE(ok);

    channel.setImpulseResponse(responses[2].data(), static_cast<int>(responses[2].size()));
    // Reset drops the noise still ringing, so the probe gives the bare response; its 4096 samples
    // outlast the 1900 of that response. Pan is not set, so the comparison counts on a default
    // that leaves the left side at full gain.
    d->reset();
    std::vector<float> probe(4096, 0.0f);
    probe[0] = 1.0f;
    std::vector<float> out(4096);
    for (int done = 0; done < 4096; done += 128)
        d->processMonoToStereo(probe.data() + done, out.data() + done, b.data(), 128);
    for (std::size_t i = 0; i < responses[2].size(); ++i)
        ASSERT_NEAR(out[i], responses[2][i], 1e-6f) << i;
}
