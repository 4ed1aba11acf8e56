/*
 * Compares the 2x up and down stages with a plain scalar model, then measures their delay, image
 * and alias levels on sines. Each stage runs two all-pass chains: when upsampling, chain a gives
 * the even outputs and chain b the odd ones from the same input; when downsampling, the two chains
 * take the even and odd inputs and their outputs are averaged. States persist between calls and
 * are separate for left and right, so the order and the channel of the calls matter.
 */
#include "dsp/oversampling/PolyphaseIIR2XDownsampler.h"
#include "dsp/oversampling/PolyphaseIIR2XUpsampler.h"
#include "dsp/oversampling/PolyphaseIIRDesign.h"
#include "support/SignalMeasurements.h"
#include "support/TestSignals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>
#include <vector>

using namespace Corvane;
using Corvane::test::amplitudeAt;
using Corvane::test::uniformNoise;
using Up = PolyphaseIIR2XUpsampler<double, 1>;
using Down = PolyphaseIIR2XDownsampler<double, 1>;

namespace
{
struct Chains
{
    std::vector<double> a, b;
};

// The middle field is an attenuation, left at 0 because the section count is given outright.
// Copying into vectors keeps the coefficients alive after the local arrays are gone.
Chains design(double transition, int sections)
{
    Array<double> a, b;
    PolyphaseIIRDesign::designChains({ transition, 0.0, sections }, a, b);
    return { { a.begin(), a.end() }, { b.begin(), b.end() } };
}

// Plain per-sample, per-section all-pass chain, written from the stage's definition.
struct ReferenceChain
{
    std::vector<double> c, x1, y1;
    explicit ReferenceChain(const std::vector<double>& coefficients)
        : c(coefficients), x1(coefficients.size(), 0.0), y1(coefficients.size(), 0.0)
    {
    }
    // Each section computes y = c * (x - y1) + x1, the all-pass (c + z^-1) / (1 + c z^-1). The
    // input must be stored in x1 before x is overwritten, since x then carries this section's
    // output into the next one.
    double run(double x)
    {
        for (std::size_t s = 0; s < c.size(); ++s)
        {
            const double y = (x - y1[s]) * c[s] + x1[s];
            x1[s] = x;
            y1[s] = y;
            x = y;
        }
        return x;
    }
};
} // namespace

// Every section count, including those without a register-held variant, over
// blocks of uneven length on both channels, one after the other and at once.
TEST(PolyphaseIIR2XStage, matchesTheDirectChainsAcrossBlocksAndChannels)
{
    for (bool wide : { true, false })
    for (int sections : { 1, 2, 3, 4, 5, 8, 10 })
    {
        // This switch is static and shared by the stages, so it is set before the ones for this
        // pass are built.
        PolyphaseIIR2XResampler<double, 1>::allowWideVectors(wide);
        const Chains chains = design(0.05, sections);
        Up up(chains.a.data(), chains.b.data(), sections);
        Down down(chains.a.data(), chains.b.data(), sections);
        // The stereo pair has its own objects, so its states advance through processStereo alone
        // and can be compared with the per-channel runs.
        Up upStereo(chains.a.data(), chains.b.data(), sections);
        Down downStereo(chains.a.data(), chains.b.data(), sections);
        ReferenceChain upA[2] = { ReferenceChain(chains.a), ReferenceChain(chains.a) };
        ReferenceChain upB[2] = { ReferenceChain(chains.b), ReferenceChain(chains.b) };
        ReferenceChain downA[2] = { ReferenceChain(chains.a), ReferenceChain(chains.a) };
        ReferenceChain downB[2] = { ReferenceChain(chains.b), ReferenceChain(chains.b) };
        // Holds chain b's result from the previous input pair for each channel; it has to survive
        // from one block to the next, like the filter states.
        double lastB[2] = { 0.0, 0.0 };

        // The stages and references are not reset between blocks, so a state lost at a boundary,
        // or disturbed by the empty block, makes the next block differ.
        for (int block : { 7, 0, 64, 1, 33 })
        {
            std::vector<double> ins[2], highs[2], highIns[2], backs[2];
            for (int ch = 0; ch < 2; ++ch)
            {
                const auto channel = ch == 0 ? Up::left : Up::right;
                // The seed includes the channel, so left and right get different noise and a
                // mix-up of channels is visible. For 2 sections and block 7 the seeds are 207 and
                // 208.
                const auto in = uniformNoise<double>(static_cast<std::size_t>(block), static_cast<unsigned>(sections * 100 + block + ch));
                // The spare element gives an empty block a real array. It also takes part in the
                // stereo comparison below, where a stray write by just one of the two paths would
                // show.
                std::vector<double> high(2 * block + 1, 0.0), back(block + 1, 0.0);
                up.process(in.data(), high.data(), block, channel);
                for (int k = 0; k < block; ++k)
                {
                    ASSERT_DOUBLE_EQ(high[2 * k], upA[ch].run(in[k])) << sections << " sections, sample " << k;
                    ASSERT_DOUBLE_EQ(high[2 * k + 1], upB[ch].run(in[k])) << sections << " sections, sample " << k;
                }

                const auto highIn = uniformNoise<double>(static_cast<std::size_t>(2 * block), static_cast<unsigned>(sections * 7 + block + ch));
                down.process(highIn.data(), back.data(), block, channel);
                for (int k = 0; k < block; ++k)
                {
                    const double a = downA[ch].run(highIn[2 * k]);
                    const double expected = 0.5 * a + 0.5 * lastB[ch];
                    // Updated after expected is formed, because output k pairs chain a on input 2k
                    // with chain b on input 2k - 1. The first output therefore uses 0 for the b
                    // half.
                    lastB[ch] = downB[ch].run(highIn[2 * k + 1]);
                    ASSERT_NEAR(back[k], expected, 1e-15) << sections << " sections, sample " << k;
                }
                ins[ch] = in;
                highs[ch] = high;
                highIns[ch] = highIn;
                backs[ch] = back;
            }

            std::vector<double> highL(2 * block + 1, 0.0), highR(2 * block + 1, 0.0), backL(block + 1, 0.0), backR(block + 1, 0.0);
            upStereo.processStereo(ins[0].data(), ins[1].data(), highL.data(), highR.data(), block);
            downStereo.processStereo(highIns[0].data(), highIns[1].data(), backL.data(), backR.data(), block);
            // Equality is exact: processing both channels at once must give the same bits as one
            // after the other.
            ASSERT_EQ(highL, highs[0]) << sections;
            ASSERT_EQ(highR, highs[1]) << sections;
            ASSERT_EQ(backL, backs[0]) << sections;
            ASSERT_EQ(backR, backs[1]) << sections;
        }
    }
    // The loop ends with the switch off, so it is turned on again for the tests that run later in
    // the process.
    PolyphaseIIR2XResampler<double, 1>::allowWideVectors(true);
}

TEST(PolyphaseIIR2XStage, upThenDownDelaysALowSineByTheStageLatency)
{
    const Chains chains = design(0.01, 8);
    Up up(chains.a.data(), chains.b.data(), 8);
    Down down(chains.a.data(), chains.b.data(), 8);
    EXPECT_NEAR(up.getLatency(), 5.242, 1e-3);

    const int n = 4096;
    const double f = 0.002; // cycles per base-rate sample
    std::vector<double> in(n), high(2 * n), out(n);
    for (int k = 0; k < n; ++k)
        in[k] = std::sin(2.0 * std::numbers::pi * f * k);
    up.process(in.data(), high.data(), n, Up::left);
    down.process(high.data(), out.data(), n, Down::left);

    // Stage latencies count high-rate samples, two per base-rate sample. If both directions have
    // 5.242, the round trip is (5.242 + 5.242) / 2 = 5.242 base-rate samples.
    const double delay = (up.getLatency() + down.getLatency()) / 2.0;
    // The first 2000 samples are skipped so that the start-up transient has died away before the
    // comparison.
    for (int k = 2000; k < n; ++k)
        ASSERT_NEAR(out[k], std::sin(2.0 * std::numbers::pi * f * (k - delay)), 2e-5) << k;
}

// Full-scale sines near the band edges: the upsampler's image and the
// downsampler's alias must sit below each stage's stop band.
TEST(PolyphaseIIR2XStage, imagesAndAliasesAreBelowTheStopBand)
{
    struct Case
    {
        double transition;
        int sections;
        double stopBandDb;
    };
    const Case cases[] = { { 0.01, 8, -139.9 }, { 0.025, 4, -86.7 }, { 0.05, 2, -53.6 } };
    const std::size_t window = 8192; // high-rate samples analysed
    const std::size_t settle = 16384;

    for (const Case& c : cases)
    {
        const Chains chains = design(c.transition, c.sections);
        // Allows 0.5 dB over the design figure and converts to amplitude, hence the 20: -53.6
        // becomes -53.1 dB, about 0.0022.
        const double limit = std::pow(10.0, (c.stopBandDb + 0.5) / 20.0);
        const double passEdge = 0.25 - c.transition / 2.0; // of the high rate

        // Upsampling a base-rate sine at the pass-band edge: its image lies at
        // 0.5 - f of the high rate, just inside the stop band.
        {
            Up up(chains.a.data(), chains.b.data(), c.sections);
            // A whole bin gives whole cycles in the window, so the tone does not leak into the bin
            // of the image. Rounding down keeps it inside the pass band: for transition 0.01,
            // 0.245 * 8192 = 2007.04 gives bin 2007, and the image falls on 4096 - 2007 = 2089.
            const std::size_t bin = static_cast<std::size_t>(std::floor(passEdge * window));
            const double f = static_cast<double>(bin) / window;
            const std::size_t n = (settle + window) / 2;
            std::vector<double> in(n), high(2 * n);
            // f is relative to the high rate, and one base-rate step spans two high-rate samples,
            // hence the extra factor of 2.
            for (std::size_t k = 0; k < n; ++k)
                in[k] = std::sin(2.0 * std::numbers::pi * 2.0 * f * static_cast<double>(k));
            up.process(in.data(), high.data(), static_cast<int32>(n), Up::left);
            const double* tail = high.data() + settle;
            EXPECT_NEAR(amplitudeAt(tail, window, bin), 1.0, 1e-4) << c.transition;
            EXPECT_LT(amplitudeAt(tail, window, window / 2 - bin), limit) << c.transition;
        }

        // Downsampling a high-rate sine at the stop-band edge: it would alias to
        // 0.5 - f of the high rate, i.e. into the pass band of the base rate.
        {
            Down down(chains.a.data(), chains.b.data(), c.sections);
            // Rounding up keeps the tone inside the stop band: for transition 0.01, 0.51 * 4096 =
            // 2088.96 gives bin 2089, just above 0.255 of the high rate. Its alias lands on bin
            // 2007.
            const std::size_t bin = static_cast<std::size_t>(std::ceil((1.0 - passEdge * 2.0) * window / 2.0));
            const double f = static_cast<double>(bin) / window;
            const std::size_t n = (settle + window) / 2;
            std::vector<double> high(2 * n), out(n);
            for (std::size_t k = 0; k < 2 * n; ++k)
                high[k] = std::sin(2.0 * std::numbers::pi * f * static_cast<double>(k));
            down.process(high.data(), out.data(), static_cast<int32>(n), Down::left);
            // Base-rate window of window/2 samples; the alias sits at window/2 - bin there.
            const double* tail = out.data() + settle / 2;
            EXPECT_LT(amplitudeAt(tail, window / 2, window / 2 - bin), limit) << c.transition;
        }
    }
}

TEST(PolyphaseIIR2XStage, resetClearsBothChannelsAndZeroCoefficientsSilence)
{
    const Chains chains = design(0.05, 2);
    Up up(chains.a.data(), chains.b.data(), 2);
    std::vector<double> in(16, 1.0), out(32), fresh(32);
    up.process(in.data(), out.data(), 16, Up::left);
    up.process(in.data(), out.data(), 16, Up::right);
    up.reset();
    up.process(in.data(), out.data(), 16, Up::right);
    // A stage that has not run yet supplies the expected output, so anything the earlier blocks
    // left in the right channel would show as a difference.
    Up other(chains.a.data(), chains.b.data(), 2);
    other.process(in.data(), fresh.data(), 16, Up::right);
    EXPECT_EQ(out, fresh);

    up.clearCoefficients();
    // With zero coefficients a section puts out the input it stored last, so the states must be
    // empty for the first two even outputs to be 0.
    up.reset();
    up.process(in.data(), out.data(), 16, Up::left);
    // With c = 0 each section is a one-sample delay: two sections delay by two samples.
    for (int k = 0; k < 16; ++k)
        EXPECT_EQ(out[2 * k], k >= 2 ? 1.0 : 0.0) << k;
}
