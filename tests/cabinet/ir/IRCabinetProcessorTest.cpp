/*
 * Feeds noise, ramps, sines and single impulses through one cabinet channel and compares the
 * result with a reference worked out separately, such as a direct convolution or an analog
 * transfer function. Most tests switch the two filter sections off first, so that the stage under
 * test is the only one that changes the signal. Settings are made between runs and heard in the
 * blocks that follow, and the channel keeps its history from one run to the next until it is reset
 * or given a different response.
 */
#include "cabinet/ir/IRCabinetProcessor.h"
#include "cabinet/ConvolutionReference.h"
#include "cabinet/SineMeasurement.h"
#include "support/BlockRunner.h"

#include <gtest/gtest.h>

#include <limits>

#include <complex>
#include <numbers>
#include <vector>

using namespace Corvane;
using namespace CabinetTest;

namespace
{
using Channel = IRCabinetProcessor<float, 1>;

std::vector<float> run(Channel& c, const std::vector<float>& x, int block)
{
    // The channel's state carries over between calls, so two runs in a row act as one longer
    // signal.
    return Corvane::test::processInBlocks(x, block, [&](const float* in, float* out, int n) { c.processMono(in, out, n); });
}

// Sections off: only resonance, delay, gains and convolution remain.
void sectionsOff(Channel& c)
{
    c.highPass.set(10.0f, false);
    c.lowPass.set(22000.0f, false);
}

std::unique_ptr<Channel> prepared(float fs, int block)
{
    auto c = std::make_unique<Channel>(fs);
    c->setSampleRate(fs);
    c->setBlockSize(block);
    return c;
}

std::vector<float> impulse(std::size_t n, std::size_t at = 0)
{
    std::vector<float> x(n, 0.0f);
    // The position must be below n, since the write is not range checked.
    x[at] = 1.0f;
    return x;
}

// The analog speaker prototype seen through the bilinear transform at fs.
double resonanceReferenceDb(double f, double fs)
{
    // Coefficients stand in rising powers of s, constant term first, so the gain at 0 Hz is
    // 380933.875 / 450228.5 = 0.846, or -1.45 dB.
    const double b[5] = { -380933.875, -3345.4419, -8.1271629, -0.0082012443, -6.5463263e-07 };
    const double a[5] = { -450228.5, -2426.2595, -5.1133685, -0.0081615243, -3.2965551e-07 };
    // The bilinear transform bends the frequency axis, so the prototype is read at the bent
    // frequency: 4000 Hz at 44100 gives about 25840 rad/s where the plain value is about 25130.
    // The frequency must stay below half the rate, where the tangent runs to infinity.
    const double warped = 2.0 * fs * std::tan(std::numbers::pi * f / fs);
    const std::complex<double> s(0.0, warped);
    std::complex<double> num = 0.0, den = 0.0, p = 1.0;
    for (int k = 0; k < 5; ++k)
    {
        // p holds s to the power k, so one pass builds both polynomials without calling a power
        // function.
        num += b[k] * p;
        den += a[k] * p;
        p *= s;
    }
    return 20.0 * std::log10(std::abs(num / den));
}
} // namespace

TEST(IRCabinetProcessor, FreshChannelIsOnlyItsTwoSections)
{
    auto c = prepared(44100.0f, 256);
    // Reference: the two sections' own designs run on a copy of the input.
    MatchedBiquad hp = c->highPass.getDesign();
    MatchedBiquad lp = c->lowPass.getDesign();
    const auto x = uniformNoise<float>(2000, 40u);
    const auto y = run(*c, x, 256);
    for (std::size_t i = 0; i < x.size(); ++i)
    {
        // The inner call runs first, so the high pass feeds the low pass. hp and lp are copies
        // that keep their filter memory across the loop, apart from the channel's own.
        const float expected = MatchedBiquad::processSample<float>(lp, MatchedBiquad::processSample<float>(hp, x[i]));
        ASSERT_NEAR(y[i], expected, 1e-5f) << i;
    }
    EXPECT_EQ(c->getLatency(), 0.0f);
    EXPECT_NEAR(decibels(sineGain([&](const float* in, float* out, int n) { c->processMono(in, out, n); }, 1000.0, 44100.0)),
                0.0, 0.05);
}

TEST(IRCabinetProcessor, ResonanceMixZeroIsExactAndOneFollowsThePrototype)
{
    // No mix is set here, so this half also pins the default mix to zero.
    auto c = prepared(44100.0f, 256);
    sectionsOff(*c);
    const auto x = uniformNoise<float>(1000, 41u);
    const auto y = run(*c, x, 256);
    // The unit-impulse convolution leaves only transform rounding.
    for (std::size_t i = 0; i < x.size(); ++i)
        ASSERT_NEAR(y[i], x[i], 1e-6f);

    for (double f : { 20.0, 70.5, 475.0, 4000.0, 8000.0 })
    {
        // A new channel for each frequency keeps the ringing of the previous sine out of the
        // measurement.
        auto r = prepared(44100.0f, 256);
        sectionsOff(*r);
        r->setResonanceMix(1.0f);
        const double measured = decibels(sineGain([&](const float* in, float* out, int n) { r->processMono(in, out, n); }, f, 44100.0, 1.0));
        EXPECT_NEAR(measured, resonanceReferenceDb(f, 44100.0), 0.05) << f << " Hz";
    }
    // At a rate of 1e9 the frequency bending all but vanishes, so these two lines check the
    // reference itself against the analog curve, at 70.5 Hz and close to 0 Hz.
    EXPECT_NEAR(resonanceReferenceDb(70.5, 1e9), 6.73, 0.02);
    EXPECT_NEAR(resonanceReferenceDb(0.01, 1e9), -1.45, 0.02);
}

TEST(IRCabinetProcessor, GainsScaleAndSignTheSignal)
{
    auto c = prepared(48000.0f, 128);
    sectionsOff(*c);
    // Gains are plain signed factors, not decibels: -2 times 0.25 gives the expected -0.5.
    c->setInputGain(-2.0f);
    c->setOutputGain(0.25f);
    const auto x = uniformNoise<float>(512, 42u);
    const auto y = run(*c, x, 128);
    for (std::size_t i = 0; i < x.size(); ++i)
        ASSERT_NEAR(y[i], -0.5f * x[i], 1e-6f);
}

TEST(IRCabinetProcessor, NewResponseStartsAtNextBlockWithoutOldTail)
{
    auto c = prepared(44100.0f, 64);
    sectionsOff(*c);
    std::vector<float> longTail(1000, 0.5f);
    c->setImpulseResponse(longTail.data(), 1000);
    // One block of the impulse leaves 936 samples of the 0.5 tail still to come, which the next
    // response has to cut off.
    run(*c, impulse(64), 64);

    // Two changes before the next block: only the latest is heard.
    std::vector<float> first(64, 0.0f);
    first[1] = 1.0f;
    std::vector<float> second(64, 0.0f);
    second[5] = -0.75f;
    c->setImpulseResponse(first.data(), 64);
    c->setImpulseResponse(second.data(), 64);
    // A leftover tail would add 0.5 to the samples, and the skipped first response would show as
    // 1.0 at index 1.
    const auto y = run(*c, impulse(256), 64);
    for (std::size_t i = 0; i < y.size(); ++i)
        ASSERT_NEAR(y[i], i == 5 ? -0.75f : 0.0f, 1e-6f) << i;
}

TEST(IRCabinetProcessor, TheSameResponseAgainKeepsThePlayingTail)
{
    auto c = prepared(44100.0f, 64);
    sectionsOff(*c);
    const auto h = uniformNoise<float>(2000, 48u);
    c->setImpulseResponse(h.data(), 2000);
    // 6016 samples are 94 blocks of 64, and the repeat at 3008 falls exactly on block 47, with up
    // to 1999 samples of tail still due. Restarting the convolution there would lose that tail and
    // miss the reference.
    const auto x = uniformNoise<float>(6016, 49u);
    std::vector<float> y(x.size());
    for (std::size_t at = 0; at < x.size(); at += 64)
    {
        // A rebuild of an unchanged place hands over the same response.
        if (at == 3008)
            c->setImpulseResponse(h.data(), 2000);
        c->processMono(x.data() + at, y.data() + at, 64);
    }
    EXPECT_LT(relativeError(y, directConvolution(x, h, x.size())), 1e-5);
}

TEST(IRCabinetProcessor, ResponseIsTrimmedAndClearedToUnitImpulse)
{
    auto c = prepared(44100.0f, 64);
    std::vector<float> h(500, 0.0f);
    h[0] = 1.0f;
    h[99] = 0.5f;
    c->setImpulseResponse(h.data(), 500);
    // The last non-zero sample is at index 99, so 100 samples remain of the 500.
    EXPECT_EQ(c->getConvolvers().getLatestResponse().size(), 100u);
    c->clearImpulseResponse();
    EXPECT_EQ(c->getConvolvers().getLatestResponse().size(), 64u);
    sectionsOff(*c);
    const auto x = uniformNoise<float>(300, 43u);
    const auto y = run(*c, x, 64);
    for (std::size_t i = 0; i < x.size(); ++i)
        ASSERT_NEAR(y[i], x[i], 1e-6f);
}

TEST(IRCabinetProcessor, NonFiniteResponseIsRefusedAndTheCurrentOneKeepsPlaying)
{
    auto c = prepared(44100.0f, 64);
    std::vector<float> h(100, 0.0f);
    h[3] = 0.5f;
    ASSERT_TRUE(c->setImpulseResponse(h.data(), 100));
    for (const float bad : { std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
                             std::numeric_limits<float>::quiet_NaN() })
    {
        std::vector<float> broken(100, 0.1f);
        // A single bad sample in the middle is enough for refusal, so the check has to look at
        // more than the ends.
        broken[50] = bad;
        EXPECT_FALSE(c->setImpulseResponse(broken.data(), 100)) << bad;
    }
    sectionsOff(*c);
    const auto y = run(*c, impulse(256), 64);
    for (std::size_t i = 0; i < y.size(); ++i)
        ASSERT_NEAR(y[i], i == 3 ? 0.5f : 0.0f, 1e-6f) << i;
}

TEST(IRCabinetProcessor, BlockSizeChangeRebuildsThePendingResponse)
{
    auto c = prepared(44100.0f, 64);
    sectionsOff(*c);
    const auto h = uniformNoise<float>(3000, 44u);
    c->setImpulseResponse(h.data(), 3000);
    // No block ran yet: the response is still pending when the size changes.
    c->setBlockSize(600);
    // 600 is rounded up to the next power of two.
    EXPECT_EQ(c->getConvolvers().getLatestBlockSize(), 1024);
    EXPECT_EQ(c->getScratchCapacity(), 1024);
    const auto x = uniformNoise<float>(5000, 45u);
    EXPECT_LT(relativeError(run(*c, x, 600), directConvolution(x, h, x.size())), 1e-5);
    c->setBlockSize(100);
    EXPECT_EQ(c->getScratchCapacity(), 1024); // never shrinks
}

TEST(IRCabinetProcessor, BlocksLongerThanAnnouncedRunInPieces)
{
    auto c = prepared(44100.0f, 64);
    sectionsOff(*c);
    const auto h = uniformNoise<float>(2000, 46u);
    c->setImpulseResponse(h.data(), 2000);
    const auto x = uniformNoise<float>(6000, 47u);
    // Each block of 3000 is far longer than the 64 announced, and a gap or a repeated sample where
    // the pieces meet would show up against the direct convolution.
    const auto y = run(*c, x, 3000);
    EXPECT_TRUE(allFinite(y.data(), y.size()));
    EXPECT_LT(relativeError(y, directConvolution(x, h, x.size())), 1e-5);
}

TEST(IRCabinetProcessor, DelayCrossfadesLinearlyBetweenTimes)
{
    auto c = prepared(44100.0f, 64);
    sectionsOff(*c);
    c->setDelay(5.0f);
    // On a ramp whose value is its own index, input minus output is the delay in samples,
    // fractions during a fade included.
    std::vector<float> ramp(4000);
    for (std::size_t i = 0; i < ramp.size(); ++i)
        ramp[i] = static_cast<float>(i);
    // 0 -> 5 ms: wet at once at the old 10 ms time, then a fade to 221 samples.
    const auto settled = run(*c, ramp, 64);
    EXPECT_NEAR(settled[3999], 3999.0f - 221.0f, 1e-2f);

    c->setDelay(10.0f);
    std::vector<float> more(2000);
    // The ramp goes on at 4000, where the last run ended, so the delay line sees no jump that
    // could be taken for a fade error.
    for (std::size_t i = 0; i < more.size(); ++i)
        more[i] = static_cast<float>(4000 + i);
    const auto y = run(*c, more, 64);
    EXPECT_EQ(c->getDelay().getFadeLength(), 441);
    for (int i = 0; i < 441; ++i)
    {
        // The output moves from 221 to 441 samples of delay in a straight line. At i = 220, t is
        // 0.499 and the expected value is 4220 - 221 - 109.75 = 3889.25.
        const double t = i / 441.0;
        const double n = 4000.0 + i;
        const double expected = (1.0 - t) * (n - 221.0) + t * (n - 441.0);
        ASSERT_NEAR(y[static_cast<std::size_t>(i)], expected, 0.05) << i;
    }
    EXPECT_NEAR(y[1999], 5999.0f - 441.0f, 1e-2f);

    // 0 ms: dry from the next block; the time stays for the next non-zero value.
    c->setDelay(0.0f);
    // Values up to 6000 are spaced about 0.0005 apart in a float, hence the wider tolerance.
    const auto dry = run(*c, more, 64);
    for (std::size_t i = 0; i < dry.size(); ++i)
        ASSERT_NEAR(dry[i], more[i], 2e-3f);
    EXPECT_EQ(c->getDelay().getRunning().getDelayInSamples(), 441);
}

TEST(IRCabinetProcessor, LongestDelayFitsWithoutGrowingOnTheAudioThread)
{
    auto c = prepared(44100.0f, 64);
    sectionsOff(*c);
    c->setDelay(20.0f);
    const auto y = run(*c, impulse(4000, 1000), 64);
    // 20 ms at 44100 is 882 samples, so an impulse at 1000 must peak at 1882.
    std::size_t peak = 0;
    for (std::size_t i = 0; i < y.size(); ++i)
        if (std::fabs(y[i]) > std::fabs(y[peak]))
            peak = i;
    EXPECT_EQ(peak, 1000u + 882u);
}

TEST(IRCabinetProcessor, RateChangeKeepsDelayTimeAndFadeDuration)
{
    auto c = prepared(44100.0f, 64);
    sectionsOff(*c);
    c->setDelay(10.0f);
    // The delay change takes effect only as blocks run, so 2048 samples of silence let it finish
    // before the rate changes.
    run(*c, std::vector<float>(2048, 0.0f), 64);
    c->setSampleRate(48000.0f);
    EXPECT_EQ(c->getDelay().getFadeLength(), 480);
    EXPECT_EQ(c->getDelay().getRunning().getDelayInSamples(), 480);
    EXPECT_EQ(c->highPass.getDesign().sampleRate, 48000.0f);
    EXPECT_EQ(c->lowPass.getDesign().sampleRate, 48000.0f);
    const auto y = run(*c, impulse(1000, 10), 64);
    // The impulse went in at 10 and 10 ms is now 480 samples, which puts it at 490.
    EXPECT_NEAR(y[490], 1.0f, 1e-6f);
}

TEST(IRCabinetProcessor, ResetClearsHistoryButKeepsSettings)
{
    auto c = prepared(44100.0f, 64);
    sectionsOff(*c);
    const auto h = uniformNoise<float>(3000, 48u);
    c->setImpulseResponse(h.data(), 3000);
    c->setResonanceMix(0.5f);
    // Noise fills the memory of both the resonance and the convolution. The silence that follows
    // must be exactly zero, so not even a rounding residue may survive the reset.
    run(*c, uniformNoise<float>(2000, 49u), 64);
    c->reset();
    const auto silent = run(*c, std::vector<float>(4000, 0.0f), 64);
    for (float s : silent)
        ASSERT_EQ(s, 0.0f);
    EXPECT_EQ(c->getResonanceMix(), 0.5f);
    EXPECT_EQ(c->getConvolvers().getLatestResponse().size(), 3000u);
}
