#include "dsp/delay/DelayMixer.h"
#include "dsp/delay/ProcessorCrossfader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

using Mixer = Corvane::DelayMixer<float>;
using Crossfader = Corvane::ProcessorCrossfader<Mixer, float>;

namespace
{
constexpr float rate = 44100.0f;

// The cabinets' delay stage: 10 ms lines, a 10 ms linear fade, slots for the two delay types.
std::unique_ptr<Crossfader> makeCabinetDelay(int maxBlock = 512)
{
    auto c = std::make_unique<Crossfader>(new Mixer(rate, 441), new Mixer(rate, 441), 10.0f, 0);
    c->addParameterSlot(Mixer::delayTimeMs);
    c->addParameterSlot(Mixer::delaySamples);
    c->setMaximumBlockSize(maxBlock);
    return c;
}

std::vector<float> sine(std::size_t n, double hz, std::size_t offset = 0)
{
    std::vector<float> x(n);
    for (std::size_t i = 0; i < n; ++i)
        x[i] = static_cast<float>(std::sin(2.0 * std::numbers::pi * hz * static_cast<double>(i + offset) / rate));
    return x;
}

void run(Crossfader& c, const std::vector<float>& in, std::vector<float>& out, int block)
{
    out.resize(in.size());
    for (std::size_t done = 0; done < in.size(); done += static_cast<std::size_t>(block))
        c.process(in.data() + done, out.data() + done,
                  static_cast<int>(std::min<std::size_t>(static_cast<std::size_t>(block), in.size() - done)));
}

// A sine plays at the first delay until the line settles, then the delay
// changes and the sine plays on: the output after the change, and the largest
// step between neighbouring output samples across it.
struct Glide
{
    std::vector<float> in, after;
    double largestStep = 0.0;
};

Glide glide(Crossfader& c, int type, float from, float to, double hz)
{
    Glide g;
    g.in = sine(44100, hz);
    c.setParameter(type, from);
    std::vector<float> first(g.in.begin(), g.in.begin() + 8192), before;
    run(c, first, before, 256);
    EXPECT_FALSE(c.isFading()) << "settled on " << from;

    c.setParameter(type, to);
    std::vector<float> second(g.in.begin() + 8192, g.in.end());
    run(c, second, g.after, 256);
    EXPECT_FALSE(c.isFading()) << "settled on " << to;

    g.largestStep = std::abs(g.after[0] - before.back());
    for (std::size_t i = 1; i < g.after.size(); ++i)
        g.largestStep = std::max(g.largestStep, static_cast<double>(std::abs(g.after[i] - g.after[i - 1])));
    return g;
}
} // namespace

TEST(ProcessorCrossfader, fadeLengthFollowsTheRunningRate)
{
    auto c = makeCabinetDelay();
    EXPECT_EQ(c->getFadeLength(), 441);
    EXPECT_FALSE(c->isFading());
    EXPECT_EQ(c->getWorkSize(), 512);
    c->setMaximumBlockSize(300);
    EXPECT_EQ(c->getWorkSize(), 512);
    c->setMaximumBlockSize(513);
    EXPECT_EQ(c->getWorkSize(), 1024);
}

// A smooth input must come out smooth while the delay moves: the largest step
// between neighbouring output samples stays within the input's own largest
// step plus what the fade itself adds (1/fade length per unit of difference).
TEST(ProcessorCrossfader, movesBetweenDelaysWithoutAClick)
{
    struct Change
    {
        int type;
        float from, to;
    };
    const Change changes[] = {
        { Mixer::delayTimeMs, 5.0f, 10.0f }, { Mixer::delayTimeMs, 10.0f, 5.0f }, { Mixer::delayTimeMs, 10.0f, 20.0f },
        { Mixer::delayTimeMs, 20.0f, 0.5f }, { Mixer::delayTimeMs, 1.0f, 1.5f },  { Mixer::delayTimeMs, 10.0f, 0.0f },
        { Mixer::delaySamples, 441.0f, 100.0f }, { Mixer::delaySamples, 3.0f, 700.0f },
    };
    const double hz = 220.0;
    const double inputStep = 2.0 * std::numbers::pi * hz / rate;
    const double bound = inputStep + 2.0 / 441.0 + 1e-4;

    for (const Change& change : changes)
    {
        auto c = makeCabinetDelay();
        const Glide g = glide(*c, change.type, change.from, change.to, hz);
        EXPECT_LT(g.largestStep, bound) << change.type << ": " << change.from << " -> " << change.to;
        const auto& in = g.in;
        const auto& out2 = g.after;

        // Afterwards the output is the input at the new delay.
        const int n = c->getRunning().getDelayInSamples();
        const int expectedSamples = change.type == Mixer::delaySamples
                                        ? static_cast<int>(change.to)
                                        : static_cast<int>(std::ceil(change.to * rate / 1000.0f));
        EXPECT_EQ(n, expectedSamples);
        EXPECT_EQ(c->getStandby().getDelayInSamples(), n);
        for (std::size_t i = out2.size() - 100; i < out2.size(); ++i)
            ASSERT_NEAR(out2[i], in[8192 + i - static_cast<std::size_t>(n)], 1e-6) << i;
    }
}

// Fractional lines glide between times that fall between whole samples as
// smoothly as whole ones, under the same bound, and then play the input at the
// exact new delay: a delayed sine, within the error of linear interpolation
// (omega^2 / 8 for a unit sine, 1.3e-4 at 220 Hz) and float rounding.
TEST(ProcessorCrossfader, fractionalLinesGlideToTheExactDelay)
{
    const struct
    {
        float from, to;
    } changes[] = {
        { 1.748761f, 1.9f }, { 0.29f, 3.2f }, { 3.2f, 0.29f }, { 5.0f, 5.01f }, { 10.0f, 1.748761f }, { 1.5f, 0.0f },
    };
    const double hz = 220.0;
    const double omega = 2.0 * std::numbers::pi * hz / rate;
    const double bound = omega + 2.0 / 441.0 + 1e-4;

    for (const auto& change : changes)
    {
        auto c = makeCabinetDelay();
        c->setFractional(true);
        const Glide g = glide(*c, Mixer::delayTimeMs, change.from, change.to, hz);
        EXPECT_LT(g.largestStep, bound) << change.from << " -> " << change.to;
        const auto& out2 = g.after;

        const double d = static_cast<double>(change.to) * rate / 1000.0;
        EXPECT_NEAR(c->getRunning().getPlayedDelay(), d, 2e-5);
        EXPECT_NEAR(c->getStandby().getPlayedDelay(), d, 2e-5);
        for (std::size_t i = out2.size() - 100; i < out2.size(); ++i)
        {
            const double t = static_cast<double>(8192 + i) - d;
            ASSERT_NEAR(out2[i], std::sin(omega * t), omega * omega / 8.0 + 1e-5) << change.to << " at " << i;
        }
    }
}

TEST(ProcessorCrossfader, changeEqualToTheRunningValueIsDropped)
{
    auto c = makeCabinetDelay();
    c->setParameter(Mixer::delayTimeMs, 10.0f);
    std::vector<float> in(64, 1.0f), out(64);
    c->process(in.data(), out.data(), 64);
    EXPECT_FALSE(c->isFading());

    c->setParameter(Mixer::delaySamples, 441.0f);
    c->process(in.data(), out.data(), 64);
    EXPECT_FALSE(c->isFading());
}

TEST(ProcessorCrossfader, latestQueuedChangeWinsAndLaterOnesWaitForTheFade)
{
    auto c = makeCabinetDelay();
    c->setParameter(Mixer::delayTimeMs, 2.0f);
    c->setParameter(Mixer::delayTimeMs, 4.0f);
    std::vector<float> in(200, 0.0f), out(200);
    c->process(in.data(), out.data(), 200);
    ASSERT_TRUE(c->isFading());
    EXPECT_EQ(c->getStandby().getDelayInSamples(), 177); // 4 ms, not 2

    c->setParameter(Mixer::delayTimeMs, 8.0f); // arrives mid-fade
    c->process(in.data(), out.data(), 200);
    EXPECT_TRUE(c->isFading());
    c->process(in.data(), out.data(), 200); // 600 >= 441: the first fade ends here
    EXPECT_FALSE(c->isFading());
    EXPECT_EQ(c->getRunning().getDelayInSamples(), 177);

    c->process(in.data(), out.data(), 200); // the second fade starts at the next block
    EXPECT_TRUE(c->isFading());
    EXPECT_EQ(c->getStandby().getDelayInSamples(), 353);
}

TEST(ProcessorCrossfader, zeroMillisecondsKeepsOneSampleOfDelayTime)
{
    auto c = makeCabinetDelay();
    std::vector<float> in(512, 0.0f), out(512);
    c->setParameter(Mixer::delayTimeMs, 0.0f);
    c->process(in.data(), out.data(), 512);
    EXPECT_FALSE(c->isFading()); // the 441-sample fade ended within this block
    EXPECT_EQ(c->getRunning().getDelayInSamples(), 0);
    EXPECT_FLOAT_EQ(c->getRunning().getDelayTime(), 1000.0f / rate);

    c->setParameter(Mixer::delayTimeMs, 0.0f); // differs from one sample's duration: fades again
    c->process(in.data(), out.data(), 64);
    EXPECT_TRUE(c->isFading());
}

// A reset (a host's stop, a new preparation) ends a fade, or a change still
// queued, at its target: the line then plays as one set to that delay at once.
TEST(ProcessorCrossfader, resetLeavesTheNewDelayWithNoFade)
{
    for (bool fadeBegun : {true, false})
    {
        auto c = makeCabinetDelay();
        c->setParameter(Mixer::delayTimeMs, 3.0f);
        std::vector<float> in(100, 1.0f), out(100);
        if (fadeBegun)
        {
            c->process(in.data(), out.data(), 100);
            ASSERT_TRUE(c->isFading());
        }
        c->reset();
        EXPECT_FALSE(c->isFading()) << fadeBegun;
        EXPECT_EQ(c->getFadePosition(), 0) << fadeBegun;
        EXPECT_EQ(c->getRunning().read(), 0.0f) << fadeBegun;

        Mixer reference(rate, 441);
        reference.setParameter(Mixer::delayTimeMs, 3.0f);
        std::vector<float> impulse(512, 0.0f), heard(512);
        impulse[0] = 1.0f;
        c->process(impulse.data(), heard.data(), 512);
        for (std::size_t i = 0; i < impulse.size(); ++i)
            ASSERT_EQ(heard[i], reference.process(impulse[i])) << "frame " << i << (fadeBegun ? " after a fade began" : "");
        EXPECT_FALSE(c->isFading()) << fadeBegun;
    }
}

TEST(ProcessorCrossfader, inPlaceFadeMatchesSeparateBuffers)
{
    auto a = makeCabinetDelay();
    auto b = makeCabinetDelay();
    auto in = sine(2048, 330.0);
    std::vector<float> separate(2048);
    a->setParameter(Mixer::delayTimeMs, 3.0f);
    b->setParameter(Mixer::delayTimeMs, 3.0f);
    a->process(in.data(), separate.data(), 512);
    b->process(in.data(), in.data(), 512);
    for (int i = 0; i < 512; ++i)
        ASSERT_EQ(in[i], separate[i]) << i;
}

TEST(ProcessorCrossfader, mixWithoutASlotReachesBothInstancesAtOnce)
{
    auto c = makeCabinetDelay();
    c->setParameter(Mixer::mixAmount, 0.0f);
    EXPECT_EQ(c->getRunning().getMix(), 0.0f);
    EXPECT_EQ(c->getStandby().getMix(), 0.0f);
    std::vector<float> in = sine(64, 1000.0), out(64);
    c->process(in.data(), out.data(), 64);
    EXPECT_FALSE(c->isFading());
    EXPECT_EQ(out, in);
}

TEST(ProcessorCrossfader, rateChangeKeepsDelaysAndFadeInMilliseconds)
{
    auto c = makeCabinetDelay();
    c->setSampleRate(48000.0f);
    EXPECT_EQ(c->getRunning().getDelayInSamples(), 480);
    EXPECT_EQ(c->getStandby().getDelayInSamples(), 480);
    EXPECT_NEAR(c->getRunning().getDelayInMs(), 10.0, 1e-12);
    EXPECT_EQ(c->getFadeLength(), 480);
    EXPECT_EQ(c->getRunning().getSampleRate(), 48000.0f);
}

// Queued delays are applied on the audio thread, which must not allocate: the
// lines are sized ahead for the reserved maximum (twice the initial delay by
// default, the cabinets' 20 ms) and a longer request is held at what fits.
TEST(ProcessorCrossfader, queuedDelaysNeverGrowTheLinesWhileAudioRuns)
{
    auto c = makeCabinetDelay();
    const int capacity = c->getRunning().getCapacity();
    EXPECT_GT(capacity, 882);
    EXPECT_EQ(c->getStandby().getCapacity(), capacity);

    std::vector<float> in(512, 0.0f), out(512);
    c->setParameter(Mixer::delayTimeMs, 20.0f);
    c->process(in.data(), out.data(), 512);
    EXPECT_EQ(c->getRunning().getDelayInSamples(), 882);

    c->setParameter(Mixer::delayTimeMs, 500.0f);
    c->process(in.data(), out.data(), 512);
    EXPECT_EQ(c->getRunning().getCapacity(), capacity);
    EXPECT_EQ(c->getStandby().getCapacity(), capacity);
    EXPECT_EQ(c->getRunning().getDelayInSamples(), capacity - 1);

    c->setMaximumDelayTime(500.0f);
    EXPECT_GT(c->getRunning().getCapacity(), 22050);
    EXPECT_EQ(c->getStandby().getCapacity(), c->getRunning().getCapacity());
    c->setSampleRate(96000.0f); // the reservation follows the rate
    EXPECT_GT(c->getRunning().getCapacity(), 48000);
}

TEST(ProcessorCrossfader, blocksLongerThanTheWorkBuffersRunInPieces)
{
    auto a = makeCabinetDelay(256);
    auto b = makeCabinetDelay(2048);
    const auto in = sine(2000, 500.0);
    std::vector<float> outA(2000), outB(2000);
    a->setParameter(Mixer::delayTimeMs, 7.0f);
    b->setParameter(Mixer::delayTimeMs, 7.0f);
    a->process(in.data(), outA.data(), 2000);
    b->process(in.data(), outB.data(), 2000);
    for (int i = 0; i < 2000; ++i)
        ASSERT_NEAR(outA[i], outB[i], 1e-6) << i; // fade positions restart per piece: rounding only
}
