/*
 * Checks a phase vocoder that shifts pitch by a ratio, from the layout of its analysis centres to
 * the sound it gives. Most tests build a vocoder, set the ratio, send sines through run in blocks
 * and measure the later part of the output, once the start-up has passed. Others compare two
 * outputs sample for sample, where a tolerance would hide leftover state or a kernel that differs.
 */
#include "dsp/transposer/PhaseLockedVocoder.h"
#include "TransposerSignals.h"
#include "support/BlockRunner.h"
#include "support/TestSignals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
using Corvane::PhaseLockedVocoder;
using namespace TransposerSignals;

std::vector<double> run(PhaseLockedVocoder<double>& v, const std::vector<double>& x, int blockSize = 256)
{
    return Corvane::test::processInBlocks(x, blockSize, [&](const double* in, double* out, int n) { v.process(in, out, n); });
}

TEST(PhaseLockedVocoder, CentresAreEveryLowBinThenLogarithmic)
{
    struct Case
    {
        int bins, first, lastConsecutive, last;
    };
    // A lastConsecutive of -1 means the layout is not checked for a run of neighbouring bins, as
    // for 4097 bins here.
    for (const Case& c : { Case { 2049, 2, 380, 2021 }, Case { 4097, 4, -1, 4040 } })
    {
        int centres[PhaseLockedVocoder<double>::centreTarget];
        const int count = PhaseLockedVocoder<double>::layOutCentres(c.bins, centres);
        ASSERT_EQ(count, 499) << c.bins;
        EXPECT_EQ(centres[0], c.first);
        EXPECT_EQ(centres[count - 1], c.last);
        for (int k = 1; k < count; ++k)
            ASSERT_GT(centres[k], centres[k - 1]);
        if (c.lastConsecutive > 0)
        {
            for (int k = 0; centres[k] < c.lastConsecutive; ++k)
                ASSERT_EQ(centres[k + 1], centres[k] + 1) << k;
            // Within the consecutive run a bin's index is its number less the first one: bin 380
            // sits at 380 - 2 = 378. The centre after it must skip at least one bin.
            const int at = c.lastConsecutive - c.first;
            EXPECT_EQ(centres[at], c.lastConsecutive);
            EXPECT_GT(centres[at + 1], c.lastConsecutive + 1);
        }
    }
}

// Every rate change lays the centres out again; the count must not wear away.
TEST(PhaseLockedVocoder, RateChangesKeepTheCentreCount)
{
    PhaseLockedVocoder<double> vocoder(1024, 128, 4, 44100.0f);
    const int initial = vocoder.getNumCentres();
    // The last pass has i = 599, which is odd, so the loop ends at 44.1 kHz and the count is
    // compared at the rate it was first taken.
    for (int i = 0; i < 600; ++i)
        vocoder.setSampleRate(i % 2 == 0 ? 96000.0f : 44100.0f);
    EXPECT_EQ(vocoder.getNumCentres(), initial);

    vocoder.setRatio(2.0);
    const auto x = sines({ 440.0 }, 44100.0, 44100, 0.5);
    const auto y = run(vocoder, x);
    EXPECT_NEAR(windowedMagnitude(y, 22050, 22050, 880.0, 44100.0), 0.5, 0.05);
}

TEST(PhaseLockedVocoder, RatioOneReproducesTheDelayedInput)
{
    PhaseLockedVocoder<double> vocoder(1024, 128, 4, 44100.0f);
    vocoder.setRatio(1.0);
    const auto x = sines({ 220.0, 331.0, 1234.5 }, 44100.0, 20000, 0.2);
    const auto y = run(vocoder, x, 333);
    double worst = 0.0;
    // Starting at 3000 leaves out the 1024 samples of delay and the frame after it, in which the
    // overlapping windows are still filling.
    for (std::size_t i = 3000; i < x.size(); ++i)
        worst = std::max(worst, std::fabs(y[i] - x[i - 1024]));
    EXPECT_LT(worst, 1e-9);
}

TEST(PhaseLockedVocoder, SilenceGivesExactZeros)
{
    PhaseLockedVocoder<double> vocoder(2048, 256, 4, 44100.0f);
    vocoder.setRatio(1.5);
    // Exact comparison also catches a NaN from a bin without magnitude, because NaN equals
    // nothing.
    for (double v : run(vocoder, std::vector<double>(10000, 0.0)))
        ASSERT_EQ(v, 0.0);
}

// A stationary sine's phase advances by 2 pi x delta x hop / N per hop more
// than the input's, so the output is a clean sine at ratio x f.
TEST(PhaseLockedVocoder, ShiftedSineKeepsItsLevel)
{
    for (double ratio : { 0.5, 0.75, 1.5, 2.0 })
    {
        PhaseLockedVocoder<double> vocoder(1024, 128, 4, 44100.0f);
        vocoder.setRatio(ratio);
        const auto x = sines({ 523.25 }, 44100.0, 44100, 0.5);
        const auto y = run(vocoder, x);
        // The level is then measured at the peak found, not at the nominal pitch, so a small pitch
        // error does not also count as a loss of level.
        const double f = peakFrequency(y, 22050, 22050, 523.25 * ratio, 44100.0);
        EXPECT_NEAR(centsBetween(f, 523.25 * ratio), 0.0, 2.0) << ratio;
        EXPECT_NEAR(windowedMagnitude(y, 22050, 22050, f, 44100.0), 0.5, 0.03) << ratio;
    }
}

TEST(PhaseLockedVocoder, ResetReturnsToTheStartingState)
{
    PhaseLockedVocoder<double> a(1024, 128, 4, 44100.0f);
    PhaseLockedVocoder<double> b(1024, 128, 4, 44100.0f);
    a.setRatio(1.5);
    b.setRatio(1.5);
    const auto x = sines({ 300.0, 450.0 }, 44100.0, 8000, 0.3);
    run(a, x);
    a.reset();
    // The ratio has to survive reset: b is fresh, also at 1.5, and must match a in each sample.
    EXPECT_EQ(run(a, x), run(b, x));
}
} // namespace

// The four-lane kernels must give what the two-lane ones give, bit for bit:
// partials, noise, and silence (zero-magnitude bins), at both sizes the
// transposer runs and ratios either side of one.
TEST(PhaseLockedVocoder, WideAndNarrowKernelsGiveTheSameOutput)
{
    auto x = sines({ 196.0, 523.25, 3000.0 }, 44100.0, 22050, 0.3);
    const auto noise = Corvane::test::uniformNoise<double>(x.size(), 5u);
    for (std::size_t i = 0; i < x.size(); ++i)
        x[i] = i >= 8000 && i < 12000 ? 0.0 : x[i] + 0.05 * noise[i];
    struct Case
    {
        int frame, hop;
        double ratio;
    };
    for (const Case& c : { Case { 1024, 128, 1.4983 }, Case { 2048, 256, 0.7071 } })
    {
        std::vector<double> outputs[2];
        for (const bool wide : { false, true })
        {
            // The switch is static and so shared by all vocoders; it is set before the object is
            // built so that the whole run uses one setting.
            PhaseLockedVocoder<double>::allowWideVectors(wide);
            PhaseLockedVocoder<double> vocoder(c.frame, c.hop, 4, 44100.0f);
            vocoder.setRatio(c.ratio);
            outputs[wide] = run(vocoder, x);
        }
        // Restores the wide kernels for tests that run later in the same process.
        PhaseLockedVocoder<double>::allowWideVectors(true);
        for (std::size_t i = 0; i < x.size(); ++i)
            ASSERT_EQ(outputs[1][i], outputs[0][i]) << "frame " << c.frame << " sample " << i;
    }
}
