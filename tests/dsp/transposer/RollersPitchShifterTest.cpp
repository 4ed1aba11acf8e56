#include "dsp/transposer/RollersPitchShifter.h"
#include "TransposerSignals.h"
#include "support/BlockRunner.h"
#include "support/SignalMeasurements.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <vector>

namespace
{
using Corvane::BandPassSection;
using Corvane::FilterBank;
using Corvane::RollersPitchShifter;
using namespace TransposerSignals;
using Corvane::test::rms;

std::vector<double> run(RollersPitchShifter& shifter, const std::vector<double>& input, int blockSize)
{
    const std::vector<float> y = Corvane::test::processInBlocks(
        std::vector<float>(input.begin(), input.end()), blockSize,
        [&](const float* in, float* out, int n) { shifter.process(in, out, n); });
    return std::vector<double>(y.begin(), y.end());
}

TEST(FilterBank, BandsShareTheLogRangeButNoneIsNarrowerThanTheMinimum)
{
    const FilterBank bank(6.0f, 11757.0f, 196, 4, 37.0f, 44100.0f);
    ASSERT_EQ(bank.getNumBands(), 196);
    EXPECT_NEAR(bank.getLowEdge(0), 6.0f, 1e-3f);
    for (int j = 0; j < 84; ++j)
        ASSERT_NEAR(bank.getHighEdge(j) - bank.getLowEdge(j), 37.0f, 0.01f) << j;
    EXPECT_NEAR(bank.getHighEdge(83), 3114.0f, 0.5f);
    EXPECT_GT(bank.getHighEdge(84) - bank.getLowEdge(84), 37.0f);
    for (int j = 1; j < 196; ++j)
    {
        ASSERT_FLOAT_EQ(bank.getLowEdge(j), bank.getHighEdge(j - 1)) << j;
        ASSERT_GT(bank.getHighEdge(j) - bank.getLowEdge(j), bank.getHighEdge(j - 1) - bank.getLowEdge(j - 1) - 0.01f);
    }
    EXPECT_NEAR(bank.getLowEdge(195), 11618.0f, 1.0f);
    EXPECT_NEAR(bank.getHighEdge(195), 11757.0f, 0.5f);
    EXPECT_NEAR(bank.getCentre(195), 11687.0f, 1.0f);
}

// Frequency response of the coefficients, evaluated independently of the
// section's own recursion: unit gain at the centre, -3 dB near the edges.
TEST(FilterBank, SectionPassesItsCentreAndHalvesPowerAtItsEdges)
{
    struct Case
    {
        float lo, hi, fs;
    };
    for (const Case& c : { Case { 400.0f, 437.0f, 44100.0f }, Case { 5000.0f, 5400.0f, 44100.0f },
                           Case { 400.0f, 437.0f, 96000.0f } })
    {
        BandPassSection section;
        for (int lane = 0; lane < 4; ++lane)
            section.design(lane, c.lo, c.hi, c.fs);
        auto response = [&](double f) {
            const std::complex<double> z1 = std::polar(1.0, -2.0 * pi * f / c.fs);
            const std::complex<double> z2 = z1 * z1;
            return std::abs(static_cast<double>(section.b0[0]) * (1.0 - z2) /
                            (1.0 + static_cast<double>(section.a1[0]) * z1 + static_cast<double>(section.a2[0]) * z2));
        };
        const double centre = std::sqrt(static_cast<double>(c.lo) * c.hi);
        EXPECT_NEAR(response(centre), 1.0, 1e-3) << c.lo << " at " << c.fs;
        // The edges of the -3 dB band sit bandwidth apart, around the centre.
        const double half = 0.5 * (c.hi - c.lo);
        EXPECT_NEAR(response(centre - half) * response(centre + half), 0.5, 0.02) << c.lo;
    }
}

struct PitchCase
{
    float ratio;
    float rate;
};

// A sine lands on ratio x f: each band shifts by (ratio - 1) times the
// frequency it carries rather than its centre.
TEST(RollersPitchShifter, SineLandsOnRatioTimesItsFrequency)
{
    const PitchCase cases[] = { { 0.5f, 44100.0f }, { 0.7491535f, 44100.0f }, { 1.4983071f, 44100.0f },
                                { 2.0f, 44100.0f },  { 0.5f, 96000.0f },       { 2.0f, 96000.0f } };
    for (const PitchCase& c : cases)
        for (double f : { 110.0, 440.0, 1000.0, 2500.0 })
        {
            RollersPitchShifter shifter(0.5f, 196, 4, 37.0f, c.rate);
            shifter.setMaximumBlockSize(512);
            shifter.setRatio(c.ratio);
            const int length = static_cast<int>(1.5 * c.rate);
            const auto y = run(shifter, sines({ f }, c.rate, length, 0.25), 512);
            const int window = static_cast<int>(c.rate);
            const double found = peakFrequency(y, length - window, window, f * c.ratio, c.rate);
            EXPECT_NEAR(centsBetween(found, f * c.ratio), 0.0, 2.0) << f << " by " << c.ratio << " at " << c.rate;
        }
}

// The bands that carry one partial must add up after the shift as they did
// before it: the reference is the same bank at ratio 1. Independent band
// oscillators would leave them at arbitrary phases, up to 12 dB down and
// beating. The level must also hold steady over the note (no warble).
TEST(RollersPitchShifter, ShiftedNotesKeepTheUnshiftedLevel)
{
    auto levels = [](float ratio, double f) {
        RollersPitchShifter shifter(0.5f, 196, 4, 37.0f, 44100.0f);
        shifter.setMaximumBlockSize(512);
        shifter.setRatio(ratio);
        const auto y = run(shifter, sines({ f }, 44100.0, 88200, 0.25), 512);
        double lo = 1e9, hi = 0.0;
        for (int w = 44100; w + 882 <= 88200; w += 882)
        {
            double e = 0.0;
            for (int i = w; i < w + 882; ++i)
                e += y[static_cast<std::size_t>(i)] * y[static_cast<std::size_t>(i)];
            lo = std::min(lo, e);
            hi = std::max(hi, e);
        }
        return std::make_pair(windowedMagnitude(y, 44100, 44100, f * ratio, 44100.0), std::sqrt(lo / hi));
    };
    for (double f : { 440.0, 600.0, 784.0, 2000.0, 5000.0 })
    {
        const double reference = levels(1.0f, f).first;
        for (float ratio : { 0.5f, 0.7491535f, 1.4983071f, 2.0f })
        {
            const auto [level, steadiness] = levels(ratio, f);
            EXPECT_NEAR(20.0 * std::log10(level / reference), 0.0, 0.5) << f << " by " << ratio;
            EXPECT_GT(steadiness, 0.97) << f << " by " << ratio;
        }
    }
}

TEST(RollersPitchShifter, BandTracksTheFrequencyItCarries)
{
    RollersPitchShifter shifter(0.5f, 196, 4, 37.0f, 44100.0f);
    shifter.setRatio(1.5f);
    const FilterBank& bank = shifter.getRealBank();
    int band = 0;
    while (bank.getHighEdge(band) < 455.0f)
        ++band;
    run(shifter, sines({ 455.0 }, 44100.0, 8820, 0.25), 256);
    const auto& oscillators = shifter.getShifter(band / 4);
    EXPECT_NEAR(oscillators.getTrackedFrequency(band % 4), 455.0f, 0.5f);
    EXPECT_NEAR(oscillators.getShift(band % 4), 0.5f * 455.0f, 0.25f);
}

// Recursive oscillators drift in single precision unless they are brought
// back to the exact phase; after half a minute they must still be on the unit
// circle and the output level must not have moved.
TEST(RollersPitchShifter, OscillatorsKeepTheirAmplitudeOverLongRuns)
{
    RollersPitchShifter shifter(0.5f, 196, 4, 37.0f, 44100.0f);
    shifter.setMaximumBlockSize(512);
    shifter.setRatio(1.5f);
    const auto second = sines({ 523.0 }, 44100.0, 44100, 0.25);
    const double early = windowedMagnitude(run(shifter, second, 512), 22050, 22050, 784.5, 44100.0);
    for (int s = 0; s < 29; ++s)
        run(shifter, second, 512);
    const double late = windowedMagnitude(run(shifter, second, 512), 22050, 22050, 784.5, 44100.0);
    EXPECT_NEAR(late / early, 1.0, 0.01);
    for (int g = 0; g < 49; ++g)
        for (int lane = 0; lane < 4; ++lane)
        {
            const auto& o = shifter.getShifter(g);
            ASSERT_NEAR(o.sine[lane] * o.sine[lane] + o.cosine[lane] * o.cosine[lane], 1.0f, 1e-5f) << g;
        }
}

TEST(RollersPitchShifter, BlockSizesDoNotChangeTheOutput)
{
    const auto x = sines({ 300.0, 710.0 }, 44100.0, 20000, 0.2);
    RollersPitchShifter a(0.5f, 196, 4, 37.0f, 44100.0f);
    RollersPitchShifter b(0.5f, 196, 4, 37.0f, 44100.0f);
    a.setRatio(1.26f);
    b.setRatio(1.26f);
    b.setMaximumBlockSize(64);
    // b gets blocks longer than its block size and runs them in pieces.
    EXPECT_EQ(run(a, x, 100), run(b, x, 1000));
}

// Each kernel the processor can run must give what the four-lane one gives,
// up to rounding: fused multiply-adds change the narrow bands' single-
// precision recursions by about 1e-3 of the output (output level about 0.5);
// a misplaced lane or state would be off by the signal itself.
TEST(RollersPitchShifter, EveryKernelGivesTheSameOutput)
{
    const auto x = sines({ 180.0, 523.0, 2100.0 }, 44100.0, 12000, 0.2);
    auto outputFor = [&](bool wide, bool sixteen) {
        RollersPitchShifter::allowWideVectors(wide);
        RollersPitchShifter::allowSixteenLanes(sixteen);
        RollersPitchShifter shifter(0.5f, 196, 4, 37.0f, 44100.0f);
        RollersPitchShifter::allowWideVectors(true);
        RollersPitchShifter::allowSixteenLanes(true);
        shifter.setMaximumBlockSize(512);
        shifter.setRatio(1.3348f);
        return run(shifter, x, 512);
    };
    const auto reference = outputFor(false, false);
    for (const auto& [wide, sixteen] : { std::pair { true, false }, std::pair { true, true } })
    {
        const auto y = outputFor(wide, sixteen);
        double worst = 0.0;
        for (std::size_t i = 0; i < y.size(); ++i)
            worst = std::max(worst, std::fabs(y[i] - reference[i]));
        EXPECT_LT(worst, 5e-3) << "wide " << wide << " sixteen " << sixteen;
    }
}

TEST(RollersPitchShifter, ResetThenSilenceGivesExactZeros)
{
    RollersPitchShifter shifter(0.5f, 196, 4, 37.0f, 44100.0f);
    shifter.setRatio(0.8f);
    run(shifter, sines({ 200.0 }, 44100.0, 5000, 0.5), 256);
    shifter.reset();
    for (double v : run(shifter, std::vector<double>(5000, 0.0), 256))
        ASSERT_EQ(v, 0.0);
}

TEST(RollersPitchShifter, ContentAboveTheTopBandIsNotReproduced)
{
    RollersPitchShifter shifter(0.5f, 196, 4, 37.0f, 44100.0f);
    shifter.setRatio(1.0f);
    const auto y = run(shifter, sines({ 15000.0 }, 44100.0, 22050, 0.5), 256);
    EXPECT_LT(rms(y, 11025), 0.01 * 0.5 / std::sqrt(2.0));
}

// At ratio 2 the top bands would land above half the sample rate and fold
// back; they are muted, and a 96 kHz rate has room for them.
TEST(RollersPitchShifter, BandsThatWouldAliasAreMuted)
{
    RollersPitchShifter shifter(0.5f, 196, 4, 37.0f, 44100.0f);
    shifter.setRatio(2.0f);
    EXPECT_EQ(shifter.getBandGain(195), 0.0f);
    EXPECT_EQ(shifter.getBandGain(100), RollersPitchShifter::outputGain);
    const auto y = run(shifter, sines({ 11500.0 }, 44100.0, 22050, 0.5), 256);
    EXPECT_LT(windowedMagnitude(y, 11025, 11025, 44100.0 - 23000.0, 44100.0), 0.005);
    EXPECT_LT(rms(y, 11025), 0.02);

    shifter.setSampleRate(96000.0f);
    EXPECT_EQ(shifter.getBandGain(195), RollersPitchShifter::outputGain);
    shifter.setRatio(1.0f);
    shifter.setSampleRate(44100.0f);
    EXPECT_EQ(shifter.getBandGain(195), RollersPitchShifter::outputGain);
}
} // namespace
