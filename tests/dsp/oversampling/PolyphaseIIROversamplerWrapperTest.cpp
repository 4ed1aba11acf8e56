/*
 * Runs the whole oversampler around inner processors that pass their input through or add a tone.
 * Input is upsampled through the active 2x stages, handed to the inner processor of its channel at
 * the raised rate, and brought back down. Many tests drive two identically built rigs, treat one
 * differently, and require bit-equal output, which exposes any change in the hidden filter states.
 * The rig helper adds the inner processors first and then sets factor and block size, so both
 * settings reach them.
 */
#include "dsp/oversampling/PolyphaseIIROversamplerWrapper.h"
#include "support/BlockRunner.h"
#include "support/SignalMeasurements.h"
#include "support/TestSignals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <memory>
#include <numbers>
#include <vector>

using namespace Corvane;
using Corvane::test::amplitudeAt;
using Corvane::test::processInBlocks;
using Corvane::test::uniformNoise;
using Oversampler = PolyphaseIIROversamplerWrapper<double, 1>;

namespace
{
constexpr float baseRate = 44100.0f;

// An inner processor that passes its input and records what it is told.
class PassThrough : public SpecializedAudioProcessor<double>
{
public:
    explicit PassThrough(float rate) : SpecializedAudioProcessor<double>(1, 1, rate) {}

    void processActiveMono(const double* in, double* out, int n) override
    {
        for (int i = 0; i < n; ++i)
            out[i] = in[i];
        framesSeen += n;
    }
    // The value is in samples of the inner, oversampled rate; the oversampler converts it to the
    // base rate.
    float getProcessingLatency() const override { return latency; }
    void onReset() override { ++resets; }

    float latency = 0.0f;
    int resets = 0;
    long framesSeen = 0;
};

// An inner processor that adds a tone of its own, at a frequency given as a
// fraction of its (oversampled) rate.
class ToneAdder : public PassThrough
{
public:
    ToneAdder(float rate, double cyclesPerSample) : PassThrough(rate), frequency(cyclesPerSample) {}

    void processActiveMono(const double* in, double* out, int n) override
    {
        // t is a member and runs on from block to block, so the tone has no phase jump at block
        // boundaries.
        for (int i = 0; i < n; ++i, ++t)
            out[i] = in[i] + std::sin(2.0 * std::numbers::pi * frequency * static_cast<double>(t));
    }

private:
    double frequency;
    long t = 0;
};

// Keeps raw pointers to the inner processors so that tests can look at what the oversampler told
// them. In a mono rig right stays null and must not be used.
struct Rig
{
    std::unique_ptr<Oversampler> oversampler;
    PassThrough* left = nullptr;
    PassThrough* right = nullptr;
};

Rig makeRig(int factor, int blockSize, bool stereo = true)
{
    Rig rig;
    rig.oversampler = std::make_unique<Oversampler>(createOversamplerPrototypes(), baseRate);
    // The oversampler still has its maximum factor at this point, so the processor starts at 8 *
    // 44100 = 352800 Hz and is retuned when the requested factor is set below.
    rig.left = new PassThrough(baseRate * static_cast<float>(rig.oversampler->getOversamplingFactor()));
    // The order of adding decides the channel: the first processor serves the left or mono signal,
    // the second the right.
    rig.oversampler->getInnerProcessors().add(rig.left);
    if (stereo)
    {
        rig.right = new PassThrough(baseRate * static_cast<float>(rig.oversampler->getOversamplingFactor()));
        rig.oversampler->getInnerProcessors().add(rig.right);
    }
    rig.oversampler->setOversamplingFactor(factor);
    rig.oversampler->setBlockSize(blockSize);
    return rig;
}

std::vector<double> runMono(Oversampler& o, const std::vector<double>& in, int block)
{
    return processInBlocks(in, block, [&](const double* x, double* y, int n) { o.processMono(x, y, n); });
}
} // namespace

TEST(PolyphaseIIROversamplerWrapper, constructedAtTheMaximumFactor)
{
    Oversampler o(createOversamplerPrototypes(), baseRate);
    EXPECT_EQ(o.getNumStages(), 3);
    // Each stage doubles the rate, so three stages give 2 * 2 * 2 = 8.
    EXPECT_EQ(o.getMaximumOversamplingFactor(), 8);
    EXPECT_EQ(o.getOversamplingFactor(), 8);
}

TEST(PolyphaseIIROversamplerWrapper, factorsWithoutStagesAreHeldToOnesThatHaveThem)
{
    struct Case
    {
        int asked, used;
    };
    // A factor is held to the range 1 to 8 and lowered to a power of two: 3 becomes 2, 6 becomes
    // 4, and 0 or -4 becomes 1.
    for (const Case c : { Case { 16, 8 }, Case { 1000, 8 }, Case { 3, 2 }, Case { 6, 4 }, Case { 0, 1 }, Case { -4, 1 } })
    {
        Rig rig = makeRig(2, 64);
        rig.oversampler->setOversamplingFactor(c.asked);
        EXPECT_EQ(rig.oversampler->getOversamplingFactor(), c.used) << c.asked;
        const auto in = uniformNoise<double>(64, 3);
        std::vector<double> out(64);
        // The output is not compared; the call shows that a block can be processed after such a
        // request.
        rig.oversampler->processMono(in.data(), out.data(), 64);
    }
}

TEST(PolyphaseIIROversamplerWrapper, factorOneHandsEachChannelThroughUnchanged)
{
    Rig rig = makeRig(1, 64);
    EXPECT_EQ(rig.left->getSampleRate(), baseRate);
    const auto l = uniformNoise<double>(64, 1), r = uniformNoise<double>(64, 2);
    std::vector<double> outL(64), outR(64);
    rig.oversampler->processStereo(l.data(), r.data(), outL.data(), outR.data(), 64);
    // Equality is exact because no filter stage is involved at factor 1, which is also why the
    // latency is 0.
    EXPECT_EQ(outL, l);
    EXPECT_EQ(outR, r);
    EXPECT_EQ(rig.oversampler->getLatency(), 0.0f);
}

// Unit gain at DC, and a low sine delayed by the cascade's latency, at every factor.
TEST(PolyphaseIIROversamplerWrapper, latencyAndDcGainPerFactor)
{
    struct Case
    {
        int factor;
        double latency;
    };
    // A stage is passed on the way up and down, and its latency counts samples of its own high
    // rate. This gives 2 * 5.242 / 2 = 5.242 at 2x, plus 2 * 3.234 / 4 = 1.617 for 6.859 at 4x,
    // plus 2 * 1.983 / 8 = 0.496 for 7.355 at 8x.
    for (const Case c : { Case { 2, 5.242 }, Case { 4, 6.859 }, Case { 8, 7.355 } })
    {
        Rig rig = makeRig(c.factor, 512, false);
        const float latency = rig.oversampler->getLatency();
        EXPECT_NEAR(latency, c.latency, 1e-3) << c.factor;

        // Only the last sample is checked, when the step at the start has long settled.
        const std::vector<double> dc(16384, 0.5);
        const auto settled = runMono(*rig.oversampler, dc, 512);
        EXPECT_NEAR(settled.back(), 0.5, 1e-9) << c.factor;

        // Removes the constant level still held in the stages, so the sine starts from empty
        // states.
        rig.oversampler->reset();
        const double f = 0.001; // cycles per base-rate sample
        std::vector<double> sine(8192);
        for (std::size_t k = 0; k < sine.size(); ++k)
            sine[k] = std::sin(2.0 * std::numbers::pi * f * static_cast<double>(k));
        const auto out = runMono(*rig.oversampler, sine, 512);
        for (std::size_t k = 4096; k < out.size(); ++k)
            ASSERT_NEAR(out[k], std::sin(2.0 * std::numbers::pi * f * (static_cast<double>(k) - latency)), 1e-5)
                << c.factor << " sample " << k;
    }
}

TEST(PolyphaseIIROversamplerWrapper, latencyAddsTheInnerProcessorsAtTheBaseRate)
{
    Rig rig = makeRig(4, 64);
    const float own = rig.oversampler->getLatency();
    rig.left->latency = 10.0f;
    // 10 samples at four times the rate last 10 / 4 = 2.5 base-rate samples. Only the left
    // processor reports a latency here.
    EXPECT_NEAR(rig.oversampler->getLatency(), own + 2.5f, 1e-6);
}

// At 2x: the pass band up to 0.49 fs comes through at unit gain; content the
// inner processor makes between 0.51 fs and fs is rejected on the way down.
TEST(PolyphaseIIROversamplerWrapper, factorTwoPassesTheAudioBandAndRejectsInnerContentAbove)
{
    const std::size_t window = 8192, settle = 16384;
    {
        Rig rig = makeRig(2, 1024, false);
        for (double edge : { 0.1, 0.3, 0.45, 0.489 })
        {
            rig.oversampler->reset();
            // Truncating to a bin gives whole cycles in the window: 0.489 * 8192 = 4005.9 becomes
            // bin 4005, so nothing leaks into neighbouring bins.
            const auto bin = static_cast<std::size_t>(edge * window);
            std::vector<double> in(settle + window);
            for (std::size_t k = 0; k < in.size(); ++k)
                in[k] = std::sin(2.0 * std::numbers::pi * static_cast<double>(bin) * static_cast<double>(k) / window);
            const auto out = runMono(*rig.oversampler, in, 1024);
            // Measurement starts after the settling part, where the start-up transient no longer
            // counts.
            EXPECT_NEAR(amplitudeAt(out.data() + settle, window, bin), 1.0, 1e-5) << edge;
        }
    }

    for (double innerFrequency : { 0.51, 0.6, 0.8, 0.99 }) // of the base rate
    {
        Oversampler o(createOversamplerPrototypes(), baseRate);
        // At 2x, cycles per oversampled sample are half of those per base-rate sample.
        const auto bin = static_cast<std::size_t>(std::ceil(innerFrequency * window));
        // For 0.51 the bin is 4178, so the tone runs at 4178 / 16384 = 0.25501 cycles per
        // oversampled sample, just past the first stage's stop edge of 0.255. What gets through
        // folds to bin 8192 - 4178 = 4014, inside the audio band.
        o.getInnerProcessors().add(new ToneAdder(2.0f * baseRate, static_cast<double>(bin) / (2.0 * window)));
        o.setOversamplingFactor(2);
        o.setBlockSize(1024);
        // With silent input, whatever is measured at the output comes from the inner tone.
        const std::vector<double> silence(settle + window, 0.0);
        const auto out = runMono(o, silence, 1024);
        // The tone at bin/window of the base rate folds to (window - bin)/window.
        EXPECT_LT(20.0 * std::log10(amplitudeAt(out.data() + settle, window, window - bin)), -139.0) << innerFrequency;
    }
}

TEST(PolyphaseIIROversamplerWrapper, stereoContinuesTheLeftStatesOfEarlierMonoBlocks)
{
    Rig rig = makeRig(4, 128);
    Rig monoReference = makeRig(4, 128);
    Rig rightReference = makeRig(4, 128);

    const auto first = uniformNoise<double>(128, 10), left = uniformNoise<double>(128, 11), right = uniformNoise<double>(128, 12);
    std::vector<double> scratch(128), outL(128), outR(128), refL(128), refR(128);
    // A mono block advances the left states only. The right channel must still be at its start
    // when the stereo block arrives.
    rig.oversampler->processMono(first.data(), scratch.data(), 128);
    rig.oversampler->processStereo(left.data(), right.data(), outL.data(), outR.data(), 128);

    monoReference.oversampler->processMono(first.data(), scratch.data(), 128);
    monoReference.oversampler->processMono(left.data(), refL.data(), 128);
    // This rig has processed nothing before, so its mono output is what an untouched right channel
    // should give.
    rightReference.oversampler->processMono(right.data(), refR.data(), 128);

    EXPECT_EQ(outL, refL);
    EXPECT_EQ(outR, refR);
}

TEST(PolyphaseIIROversamplerWrapper, stereoWorksInPlace)
{
    Rig rig = makeRig(8, 64);
    Rig reference = makeRig(8, 64);
    auto l = uniformNoise<double>(64, 20), r = uniformNoise<double>(64, 21);
    std::vector<double> refL(64), refR(64);
    // The reference has to run first, because the in-place call overwrites l and r.
    reference.oversampler->processStereo(l.data(), r.data(), refL.data(), refR.data(), 64);
    rig.oversampler->processStereo(l.data(), r.data(), l.data(), r.data(), 64);
    EXPECT_EQ(l, refL);
    EXPECT_EQ(r, refR);
}

TEST(PolyphaseIIROversamplerWrapper, factorChangesRetuneTheInnerProcessorsAndClearTheStages)
{
    Rig rig = makeRig(4, 256);
    Rig continuous = makeRig(4, 256);
    EXPECT_EQ(rig.left->getSampleRate(), 4.0f * baseRate);
    // Inner processors see oversampled blocks: 256 * 4 = 1024, and 512 once the factor is 2.
    EXPECT_EQ(rig.left->getBlockSize(), 1024);

    const auto a = uniformNoise<double>(256, 30), b = uniformNoise<double>(256, 31);
    std::vector<double> out(256), ref(256);
    rig.oversampler->processMono(a.data(), out.data(), 256);
    continuous.oversampler->processMono(a.data(), ref.data(), 256);

    rig.oversampler->setOversamplingFactor(4); // the same factor: nothing at all changes
    rig.oversampler->processMono(b.data(), out.data(), 256);
    continuous.oversampler->processMono(b.data(), ref.data(), 256);
    EXPECT_EQ(out, ref);

    rig.oversampler->setOversamplingFactor(2);
    EXPECT_EQ(rig.left->getSampleRate(), 2.0f * baseRate);
    EXPECT_EQ(rig.right->getSampleRate(), 2.0f * baseRate);
    EXPECT_EQ(rig.left->getBlockSize(), 512);
    // A new rig at 2x gives the expected result, so equality shows that nothing from the 4x blocks
    // remains in the stages.
    Rig fresh = makeRig(2, 256);
    rig.oversampler->processMono(a.data(), out.data(), 256);
    fresh.oversampler->processMono(a.data(), ref.data(), 256);
    EXPECT_EQ(out, ref);
}

TEST(PolyphaseIIROversamplerWrapper, blockSizeChangesKeepTheStageStates)
{
    Rig rig = makeRig(8, 64);
    Rig reference = makeRig(8, 512);
    const auto in = uniformNoise<double>(64 + 256 + 32 + 200 + 700, 40);
    // The same 1252 samples are processed as 512, 512 and 228 frames. Equal output means that
    // neither the splitting nor the size changes affect the signal.
    const auto expected = runMono(*reference.oversampler, in, 512);

    std::vector<double> out(in.size());
    std::size_t at = 0;
    // Processes the next n samples and moves the shared offset on, so the calls must add up to the
    // input length: 64 + 256 + 32 + 200 + 700 = 1252.
    auto run = [&](int n) {
        rig.oversampler->processMono(in.data() + at, out.data() + at, n);
        at += static_cast<std::size_t>(n);
    };
    run(64);
    rig.oversampler->setBlockSize(256); // grows: buffer contents go, stage states stay
    EXPECT_EQ(rig.left->getBlockSize(), 2048);
    run(256);
    rig.oversampler->setBlockSize(32); // shrinks: the larger buffers stay
    run(32);
    // 200 is more than the 32 set last but less than the 256 set before it.
    run(200);
    run(700); // longer than any block size given: processed in pieces
    EXPECT_EQ(out, expected);
}

TEST(PolyphaseIIROversamplerWrapper, rateTempoTransportAndResetReachTheInnerProcessors)
{
    Rig rig = makeRig(2, 128);
    rig.oversampler->setSampleRate(48000.0f);
    EXPECT_EQ(rig.left->getSampleRate(), 96000.0f);
    EXPECT_EQ(rig.right->getSampleRate(), 96000.0f);
    rig.oversampler->setTempo(97.0f);
    EXPECT_EQ(rig.left->getTempo(), 97.0f);
    EXPECT_EQ(rig.right->getTempo(), 97.0f);
    rig.oversampler->setTransportPosition(12345u);
    EXPECT_EQ(rig.right->getTransportPosition(), 12345u);

    const auto in = uniformNoise<double>(128, 50);
    std::vector<double> out(128), ref(128);
    rig.oversampler->processMono(in.data(), out.data(), 128);
    rig.oversampler->reset();
    // Exactly one: the earlier changes of factor, sample rate, tempo and position must not have
    // triggered onReset.
    EXPECT_EQ(rig.left->resets, 1);
    EXPECT_EQ(rig.right->resets, 1);
    rig.oversampler->processMono(in.data(), out.data(), 128);
    Rig fresh = makeRig(2, 128);
    // The fresh rig gets the same sample rate so that the setups match; its first block is what
    // the other must produce after its reset.
    fresh.oversampler->setSampleRate(48000.0f);
    fresh.oversampler->processMono(in.data(), ref.data(), 128);
    EXPECT_EQ(out, ref);
}

TEST(PolyphaseIIROversamplerWrapper, emptyBlockLeavesEveryStateAlone)
{
    Rig rig = makeRig(4, 64);
    Rig reference = makeRig(4, 64);
    const auto in = uniformNoise<double>(64, 60);
    std::vector<double> out(64), ref(64);
    // Calls with zero frames, mono and stereo, must not advance any filter state, so the next
    // block has to equal the first block of an untouched rig.
    rig.oversampler->processMono(in.data(), out.data(), 0);
    rig.oversampler->processStereo(in.data(), in.data(), out.data(), out.data(), 0);
    rig.oversampler->processMono(in.data(), out.data(), 64);
    reference.oversampler->processMono(in.data(), ref.data(), 64);
    EXPECT_EQ(out, ref);
}
