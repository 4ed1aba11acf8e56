/*
 * Measures the sound of a LabDelayV2: echo levels, pitch modulation, ducking, clipping, routing,
 * block-size independence, recovery and tail length. Most tests take a plain engine from the
 * shared test support, switch on the one feature under test, and compare the output with a value
 * worked out by hand or with a second run. Comparisons between two runs use exact equality, which
 * works because the noise comes from fixed seeds and each run has a fresh engine. State read
 * straight from an engine needs a processed block or applyPendingChanges first.
 */
#include "effects/delay/LabDelayV2.h"

#include "effects/PedalTestSupport.h"
#include "effects/delay/DelayTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>
#include <random>

namespace Corvane
{
namespace
{
using Engine = LabDelayV2;

// The same seed gives the same samples, so a test can build its input anew for each run and still
// compare outputs exactly.
std::vector<double> noise(std::size_t n, unsigned seed)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> u(-0.5, 0.5);
    std::vector<double> x(n);
    for (auto& v : x)
        v = u(rng);
    return x;
}

// Amplitude of the hz component over y[from, from + length).
double toneAmplitude(const std::vector<double>& y, std::size_t from, std::size_t length, double hz, double fs)
{
    std::complex<double> sum = 0.0;
    const double w = 2.0 * std::numbers::pi * hz / fs;
    for (std::size_t j = 0; j < length; ++j)
        sum += y[from + j] * std::polar(1.0, -w * static_cast<double>(j));
    // Not divided by length, so the result grows with the window. Compare it only between windows
    // of equal length.
    return std::abs(sum);
}

TEST(LabDelayV2Signal, EachRepeatIsTheLastTimesTheFeedback)
{
    const float fs = 48000.0f;
    const std::size_t n = 2400; // 50 ms
    // 240 samples are 5 ms, five cycles of 1 kHz. This is far shorter than the 2400-sample delay,
    // so neighbouring repeats don't overlap.
    const std::size_t burst = 240;
    for (float feedback : {0.25f, 0.5f, 0.9f})
    {
        auto e = test::makePlainEngine(fs, 50.0f);
        e->setParameterRealValue(Engine::feedbackParameter, feedback);
        std::vector<double> x(n * 8, 0.0);
        // The raised-cosine envelope starts and ends at zero, which keeps the burst's energy close
        // to 1 kHz, where the loop filters are flat.
        for (std::size_t j = 0; j < burst; ++j)
            x[j] = std::sin(2.0 * std::numbers::pi * 1000.0 * j / fs) *
                   (0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * j / burst));
        const auto out = test::runStereo(*e, x, x);
        // Loop filters (1 Hz high-pass, low-pass near Nyquist, flat peaks) change 1 kHz by well under 0.1 %.
        double previous = toneAmplitude(out.left, n - 8, burst + 16, 1000.0, fs);
        // Makes sure there is an echo to measure before its amplitude is used as a divisor.
        ASSERT_GT(previous, 1.0);
        for (std::size_t k = 2; k < 7; ++k)
        {
            // The window opens 8 samples early and closes 8 late, leaving room for a one-sample
            // shift and some filter smear. The last one, k = 6, ends at 14648 of 19200 samples.
            const double a = toneAmplitude(out.left, k * n - 8, burst + 16, 1000.0, fs);
            EXPECT_NEAR(a / previous, feedback, 0.002 * feedback) << "repeat " << k;
            previous = a;
        }
    }
}

TEST(LabDelayV2Signal, PitchModulationShortensTheTapByUpToItsDepth)
{
    const float fs = 44100.0f;
    auto e = test::makePlainEngine(fs, 100.0f);
    e->setParameterValue(Engine::pitchWaveformParameter, 0.9f); // triangle
    // One cycle takes 10 s, so the 10.5 s run covers the whole sweep.
    e->setParameterRealValue(Engine::pitchRateParameter, 0.1f);
    e->setParameterRealValue(Engine::pitchSmoothingParameter, 1000.0f);
    const std::size_t spacing = 2205;
    const std::size_t total = static_cast<std::size_t>(fs * 10.5f);
    const int delay = 4410;
    for (float depth : {0.5f, 1.0f})
    {
        e->setParameterRealValue(Engine::pitchDepthParameter, depth);
        // Starts each depth from empty lines, so clicks from the previous run can't be taken for
        // echoes.
        e->reset();
        std::vector<double> x(total, 0.0);
        for (std::size_t t = 0; t + spacing < total; t += spacing)
            x[t] = 1.0;
        const auto out = test::runStereo(*e, x, x);
        double largest = -1e9, smallest = 1e9;
        for (std::size_t t = 0; t + delay + 400 < total; t += spacing)
        {
            // Searches from 400 samples before the unmodulated arrival to 10 after it. The largest
            // expected shift is about 199 samples, and clicks are 2205 apart, so just one echo
            // falls in the window.
            const auto peak = static_cast<double>(test::argMaxAbs(out.left, t + delay - 400, t + delay + 10));
            const double shift = static_cast<double>(t + delay) - peak;
            largest = std::max(largest, shift);
            smallest = std::min(smallest, shift);
        }
        // The smoothed sweep reaches 1.1220185 times the LFO's 0..1 at 0.1 Hz; 4 ms is 177 samples.
        const double excursion = 1.1220185 * depth * 177.0;
        // The expected shift is about 99 samples at depth 0.5 and 199 at depth 1.
        EXPECT_NEAR(largest, excursion, 2.0) << depth;
        // The least shift is zero: modulation moves the tap earlier than the set delay, not later.
        EXPECT_NEAR(smallest, 0.0, 2.0) << depth;
    }
}

TEST(LabDelayV2Signal, DuckingDepthFollowsTheInputLevel)
{
    const float fs = 48000.0f;
    for (float factor : {0.0f, 0.5f, 1.0f})
        for (double level : {1.0, 0.1, 0.01, 0.001})
        {
            auto e = test::makePlainEngine(fs, 20.0f);
            e->setParameterValue(Engine::duckingFactorParameter, factor);
            // Very short attack and release let the gain settle well within the 100 ms of input,
            // so the reading after the block is the steady state.
            e->setParameterRealValue(Engine::duckingAttackParameter, 0.1f);
            e->setParameterRealValue(Engine::duckingReleaseParameter, 0.1f);
            // A 500 Hz square: a level the side-chain high-pass at 1 Hz leaves within 1 %.
            std::vector<double> x(4800);
            for (std::size_t i = 0; i < x.size(); ++i)
                x[i] = (i / 48) % 2 == 0 ? level : -level;
            std::vector<double> out(x.size());
            e->processMono(x.data(), out.data(), static_cast<int>(x.size()));
            // The gain falls in proportion to the level above -80 dB. For factor 1 the slope is 1
            // / 1.75 = 0.571, so a level of 0.1 (-20 dB) gives -0.429 * 60, about -25.7 dB. Factor
            // 0 has slope 1 and leaves the gain at 0 dB.
            const double slope = 1.0 / (0.75 * factor + 1.0);
            const double expectedDb = (slope - 1.0) * (20.0 * std::log10(level) + 80.0);
            EXPECT_NEAR(test::dB(e->getDucker().getGain()), expectedDb, 0.2) << factor << " " << level;
        }
}

TEST(LabDelayV2Signal, ClipperCurve)
{
    struct Case
    {
        double knee, x, expected;
    };
    // Values up to the knee k pass unchanged. Above it the expected figures follow (x - k * k) /
    // (x + 1 - 2 * k), which tends to 1, and negative input mirrors this. For k = 0.75 and x = 1
    // that is 0.4375 / 0.5 = 0.875; k = 1 is a hard clip.
    const Case cases[] = {
        {1.0, 0.5, 0.5},   {1.0, 2.0, 1.0},   {1.0, -3.0, -1.0},          {0.0, 1.0, 0.5},
        {0.0, -3.0, -0.75}, {0.75, 0.75, 0.75}, {0.75, 1.0, (1.0 - 0.5625) / 0.5}, {0.75, 1e9, 1.0},
    };
    for (const auto& c : cases)
    {
        Engine::ClipperStage s;
        s.setKnee(c.knee);
        s.setDrive(1.0);
        EXPECT_NEAR(s.softClip(c.x), c.expected, 1e-9) << c.knee << " " << c.x;
    }
    // Continuous with slope 1 at the knee; the stage clips at knee / drive.
    Engine::ClipperStage s;
    s.setKnee(0.5);
    const double h = 1e-6;
    // The two points lie on either side of the knee, so even a tiny jump there would be divided by
    // 2e-6 and fail the check.
    EXPECT_NEAR((s.softClip(0.5 + h) - s.softClip(0.5 - h)) / (2 * h), 1.0, 1e-5);
    s.setKnee(1.0);
    s.setDrive(4.0);
    // Drive is undone after clipping: 10 * 4 clips to 1, and 1 / 4 is 0.25.
    EXPECT_NEAR(s.process(10.0), 0.25, 1e-12);
}

TEST(LabDelayV2Signal, PingPongRoutesTheRightInputIntoTheLeftLine)
{
    auto e = test::makePlainEngine(44100.0f, 10.0f);
    e->setParameterRealValue(Engine::dryLevelParameter, 1.0f);
    // With both wet levels at 0 the output holds just the dry path, so the routing can be checked
    // sample by sample.
    e->setParameterRealValue(Engine::wetLevelParameter, 0.0f);
    e->setParameterRealValue(Engine::wetLevelRightParameter, 0.0f);
    e->setParameterValue(Engine::pingPongParameter, 1.0f);
    const auto l = noise(512, 1), r = noise(512, 2);
    const auto out = test::runStereo(*e, l, r);
    for (std::size_t i = 0; i < l.size(); ++i)
    {
        // Ping-pong sums both inputs at full level into the left side and leaves the right side
        // exactly silent.
        ASSERT_DOUBLE_EQ(out.left[i], l[i] + r[i]);
        ASSERT_EQ(out.right[i], 0.0);
    }
    std::vector<double> ml(512), mr(512);
    // A mono source has no right input to fold in, so with ping-pong still on its dry signal goes
    // to both sides unscaled.
    e->processMonoToStereo(l.data(), ml.data(), mr.data(), 512);
    for (std::size_t i = 0; i < l.size(); ++i)
    {
        ASSERT_DOUBLE_EQ(ml[i], l[i]);
        ASSERT_DOUBLE_EQ(mr[i], l[i]);
    }
}

TEST(LabDelayV2Signal, MonoIgnoresTheRightChannelControls)
{
    auto a = test::makePlainEngine(44100.0f, 30.0f);
    auto b = test::makePlainEngine(44100.0f, 30.0f);
    a->setParameterRealValue(Engine::feedbackParameter, 0.6f);
    b->setParameterRealValue(Engine::feedbackParameter, 0.6f);
    // Only b gets these settings. They cover right levels, both cross-feeds, spread and pans, and
    // none may alter a single bit of the mono output.
    b->setParameterValue(Engine::wetLevelRightParameter, 0.1f);
    b->setParameterValue(Engine::feedbackRightParameter, 0.9f);
    b->setParameterValue(Engine::crossFeedbackLeftToRightParameter, 1.0f);
    b->setParameterValue(Engine::crossFeedbackRightToLeftParameter, 1.0f);
    b->setParameterValue(Engine::spreadParameter, 0.2f);
    b->setParameterValue(Engine::panLeftParameter, 0.7f);
    b->setParameterValue(Engine::panRightParameter, 0.3f);
    const auto x = noise(8192, 3);
    EXPECT_EQ(test::run(*a, x), test::run(*b, x));
}

TEST(LabDelayV2Signal, OutputDoesNotDependOnTheBlockSize)
{
    // Long delays, and a left line of one sample (5 ms less a 15 ms offset) shorter than any block.
    for (float deviation : {0.0f, 15.0f})
    {
        std::vector<test::StereoBlock> outs;
        // Size 1 is the reference. 6000 is not a multiple of 7, 64 or 512, so those runs also end
        // on a shorter block.
        for (int block : {1, 7, 64, 512})
        {
            auto e = test::makePlainEngine(48000.0f, 5.0f);
            e->setParameterRealValue(Engine::stereoDeviationParameter, deviation);
            e->setParameterRealValue(Engine::feedbackParameter, 0.7f);
            e->setParameterRealValue(Engine::feedbackRightParameter, 0.6f);
            e->setParameterValue(Engine::crossFeedbackLeftToRightParameter, 0.3f);
            e->setParameterRealValue(Engine::pitchDepthParameter, 0.5f);
            e->setParameterRealValue(Engine::flutterDepthParameter, 0.5f);
            // Applies the settings before the first block, so that every run starts from the same
            // line lengths whatever its block size.
            e->applyPendingChanges();
            outs.push_back(test::runStereo(*e, noise(6000, 5), noise(6000, 6), block));
        }
        for (std::size_t k = 1; k < outs.size(); ++k)
        {
            EXPECT_EQ(outs[k].left, outs[0].left) << deviation << " " << k;
            EXPECT_EQ(outs[k].right, outs[0].right) << deviation << " " << k;
        }
    }
}

TEST(LabDelayV2Signal, ResetThenSilenceIsSilentAtOnce)
{
    auto e = test::makePlainEngine(44100.0f, 30.0f);
    e->setParameterRealValue(Engine::feedbackParameter, 0.9f);
    e->setParameterValue(Engine::reverseModeParameter, 0.0f);
    const auto x = noise(8192, 4);
    test::runStereo(*e, x, x);
    // Must clear more than the lines: anything left in filters or feedback paths would show up
    // against the exact zeros below.
    e->reset();
    std::vector<double> z(8192, 0.0);
    const auto out = test::runStereo(*e, z, z);
    for (std::size_t i = 0; i < z.size(); ++i)
    {
        ASSERT_EQ(out.left[i], 0.0);
        ASSERT_EQ(out.right[i], 0.0);
    }
}

TEST(LabDelayV2Signal, ABadInputSampleMutesOneBlockAndTheDelayPlaysOn)
{
    for (double bad : {std::nan(""), HUGE_VAL})
    {
        auto e = test::makePlainEngine(44100.0f, 10.0f); // 441 samples
        e->setParameterRealValue(Engine::feedbackParameter, 0.5f);
        // The impulse at 3000 comes well after the bad sample at 100, so its echoes show whether
        // the engine still works.
        auto x = test::impulse(8192, 3000);
        x[100] = bad;
        const auto out = test::runStereo(*e, x, x);
        for (std::size_t i = 0; i < x.size(); ++i)
            ASSERT_TRUE(std::isfinite(out.left[i]) && std::isfinite(out.right[i])) << i;
        // The 441-sample line answers at offset 440, and the second repeat follows 441 later at
        // 881, at half the level for a feedback of 0.5. A NaN left in the loop would fail both
        // checks.
        EXPECT_GT(std::abs(out.left[3000 + 440]), 0.5);
        EXPECT_GT(std::abs(out.left[3000 + 881]), 0.25);
    }
}

TEST(LabDelayV2Signal, ReverseModePlaysTheLineBackwardsThroughTheEngine)
{
    auto e = test::makePlainEngine(44100.0f, 10.0f); // 441 samples
    e->setParameterValue(Engine::reverseModeParameter, 1.0f);
    e->setParameterValue(Engine::reverseFadingParameter, 0.0f);
    e->reset();
    // A click early in a segment comes back late in the reversed segment.
    const std::size_t n = 441;
    const auto out = test::runStereo(*e, test::impulse(4 * n, 50), test::impulse(4 * n, 50));
    const auto peak = test::argMaxAbs(out.left, 0, 4 * n);
    // Offset 50 of the first 441-sample segment is read back to front during the second one, near
    // 2 * 441 - 2 - 50 = 830. A forward delay would put it near 490.
    EXPECT_NEAR(static_cast<double>(peak), static_cast<double>(2 * n - 2 - 50), 2.0);
}

TEST(LabDelayV2Signal, TailLastsFourDelaysPerRepeat)
{
    struct Case
    {
        float wet, feedback, cross;
        double expectedMs; // for a 100 ms delay
    };
    const Case cases[] = {
        {0.0f, 0.5f, 0.0f, 400.0},   // no wet: one repeat
        {0.5f, 0.0f, 0.0f, 800.0},   // no feedback: two repeats
        {1.0f, 1.0f, 0.0f, 120000.0}, // capped
    };
    for (const auto& c : cases)
    {
        auto e = test::makePlainEngine(48000.0f, 100.0f);
        e->setParameterRealValue(Engine::wetLevelParameter, c.wet);
        e->setParameterRealValue(Engine::feedbackParameter, c.feedback);
        // Keeps the right side from asking for a longer tail than the left feedback under test.
        e->setParameterRealValue(Engine::feedbackRightParameter, 0.0f);
        e->applyPendingChanges();
        // The length is in samples, 48 to the millisecond. One repeat is 4 * 100 ms = 400 ms, or
        // 19200 samples; full feedback, which would not die away, stops at 120 s.
        EXPECT_NEAR(e->getTransitionLength(), c.expectedMs * 48.0, 1.0) << c.wet << " " << c.feedback;
    }
    // Cross-feedback counts like feedback, capped at 0.99.
    auto crossed = test::makePlainEngine(48000.0f, 100.0f);
    crossed->setParameterValue(Engine::crossFeedbackRightToLeftParameter, 1.0f);
    auto plain = test::makePlainEngine(48000.0f, 100.0f);
    plain->setParameterRealValue(Engine::feedbackParameter, 0.99f);
    crossed->applyPendingChanges();
    plain->applyPendingChanges();
    EXPECT_EQ(crossed->getTransitionLength(), plain->getTransitionLength());
}
} // namespace
} // namespace Corvane
