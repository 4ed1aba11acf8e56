/*
 * Checks the path from a sample stream to a pitch. PitchDetector turns one window of 4096 samples
 * into a frequency in cycles per sample, with zero for no pitch, so multiplying by the sample rate
 * gives hertz. BufferedAccumulator cuts a stream into overlapping windows, and PitchAccumulator
 * takes a stream and holds the latest estimate. The detector tests work on single windows, while
 * the accumulator tests feed samples in pieces and check when an analysis happens.
 */
#include "dsp/tuner/PitchAccumulator.h"
#include "dsp/tuner/PitchDetector.h"
#include "support/TestSignals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace Corvane
{
namespace
{
constexpr int window = 4096;

double detect(const std::vector<double>& signal, float rate = 44100.0f)
{
    PitchDetector<double> detector(window, rate);
    // Starts at -1 so that a detector that writes nothing cannot pass for one that reports no
    // pitch.
    double result = -1.0;
    detector.detect(signal.data(), result);
    return result;
}

TEST(PitchDetector, AutocorrelationMatchesTheDirectSum)
{
    // Noise plus an offset: every lag and both halves of the window matter.
    auto x = test::whiteNoise(window, 0.7, 31);
    for (auto& v : x)
        v += 0.2;
    PitchDetector<double> detector(window, 44100.0f);
    const double* r = detector.autocorrelate(x.data());
    for (int t = 0; t < window / 2; ++t)
    {
        double direct = 0.0;
        // The sum stops at the end of the window, so lag t has 4096 - t products. A method that
        // wrapped the end round to the start would add t more and fail here.
        for (int j = 0; j + t < window; ++j)
            direct += x[static_cast<std::size_t>(j)] * x[static_cast<std::size_t>(j + t)];
        ASSERT_NEAR(r[t], direct, 1e-9 * window) << "lag " << t;
    }
}

// The expected 0.01 is 1 / 100, in cycles per sample and not in seconds.
TEST(PitchDetector, SineOnAWholePeriodGivesThatPeriod)
{
    // 441 Hz at 44100 Hz lasts exactly 100 samples.
    EXPECT_NEAR(detect(test::sine(441.0, 44100.0, window)), 0.01, 1e-6);
}

// Without refinement 44100 / 401 gives 109.975 Hz, which is 0.025 Hz off and well outside the
// tolerance.
TEST(PitchDetector, RefinementResolvesAFractionalPeriod)
{
    // 110 Hz: 400.909 samples; the dip lands on 401 and the parabola finds the rest.
    EXPECT_NEAR(detect(test::sine(110.0, 44100.0, window)) * 44100.0, 110.0, 0.001);
}

struct HarmonicCase
{
    const char* name;
    std::vector<double> amplitudes;
};

class StrongOvertones : public ::testing::TestWithParam<HarmonicCase>
{
};

// A strong second harmonic nearly repeats at 200.45 samples, half the true 400.9, so a detector
// that settled for that match would answer 220 Hz.
TEST_P(StrongOvertones, StillGiveTheFundamental)
{
    const auto signal = test::harmonics(110.0, 44100.0, window, GetParam().amplitudes);
    // Within a cent: an octave error would be 1200 cents off.
    const double hz = detect(signal) * 44100.0;
    EXPECT_NEAR(1200.0 * std::log2(hz / 110.0), 0.0, 1.0) << hz;
}

INSTANTIATE_TEST_SUITE_P(
    PitchDetector, StrongOvertones,
    ::testing::Values(HarmonicCase { "SecondHarmonic3p3TimesStronger", { 0.1, 0.33 } },
                      HarmonicCase { "SawtoothOfNineHarmonics",
                                     { 0.5, 0.25, 0.5 / 3, 0.125, 0.1, 0.5 / 6, 0.5 / 7, 0.0625, 0.5 / 9 } }),
    [](const auto& info) { return info.param.name; });

struct NoPitchCase
{
    const char* name;
    std::vector<double> signal;
};

class NoPitch : public ::testing::TestWithParam<NoPitchCase>
{
};

TEST_P(NoPitch, IsReportedAsZero)
{
    EXPECT_EQ(detect(GetParam().signal), 0.0);
}

// A constant matches its shifted copy at any lag without having a period, and the two noise levels
// show that loudness does not decide the outcome.
INSTANTIATE_TEST_SUITE_P(
    PitchDetector, NoPitch,
    ::testing::Values(NoPitchCase { "DigitalSilence", std::vector<double>(window, 0.0) },
                      NoPitchCase { "ConstantValue", std::vector<double>(window, 0.25) },
                      NoPitchCase { "WhiteNoise", test::whiteNoise(window, 0.5) },
                      NoPitchCase { "QuietWhiteNoise", test::whiteNoise(window, 1e-4, 99) },
                      // 15 Hz lasts 2940 samples, beyond the 2046 lags searched.
                      NoPitchCase { "BelowTheSearchRange", test::sine(15.0, 44100.0, window) }),
    [](const auto& info) { return info.param.name; });

TEST(PitchDetector, PluckUnderNoiseTwentyDecibelsDownStillReads)
{
    // Guards the aperiodicity limit: hiss on a real input must not hide the note.
    auto signal = test::pluckedString(110.0, 48000.0, window);
    const auto noise = test::whiteNoise(window, 1.0, 4242);
    double signalPower = 0.0;
    double noisePower = 0.0;
    for (int i = 0; i < window; ++i)
    {
        signalPower += signal[static_cast<std::size_t>(i)] * signal[static_cast<std::size_t>(i)];
        noisePower += noise[static_cast<std::size_t>(i)] * noise[static_cast<std::size_t>(i)];
    }
    // Twenty decibels is a factor of 100 in power, and the square root turns it into an amplitude
    // gain: with equal powers the gain would be 0.1.
    const double gain = std::sqrt(signalPower / noisePower / 100.0);
    for (int i = 0; i < window; ++i)
        signal[static_cast<std::size_t>(i)] += gain * noise[static_cast<std::size_t>(i)];
    const double hz = detect(signal, 48000.0f) * 48000.0;
    EXPECT_NEAR(1200.0 * std::log2(hz / 110.0), 0.0, 1.0) << hz;
}

TEST(PitchDetector, LeavesTheWindowUntouched)
{
    const auto signal = test::sine(220.0, 44100.0, window);
    auto copy = signal;
    PitchDetector<double> detector(window, 44100.0f);
    double result = 0.0;
    detector.detect(copy.data(), result);
    EXPECT_EQ(copy, signal);
}

// The limit is a number of lags, so the lowest frequency found rises with the rate: 44100 / 2046
// is 21.6 Hz, while 96000 / 2046 is 46.9 Hz.
TEST(PitchDetector, LongestDetectablePeriodIsJustInsideTheSearch)
{
    // 2046 lags at most: 22 Hz (2004.5 samples) is found, 21 Hz (2100) is not.
    EXPECT_NEAR(detect(test::sine(22.0, 44100.0, window)) * 44100.0, 22.0, 0.01);
    EXPECT_EQ(detect(test::sine(21.0, 44100.0, window)), 0.0);
}

// Stands in for a real analysis: it keeps a copy of each window it is given, so that tests can
// compare contents and counts after the stream has moved on.
class CountingAccumulator : public BufferedAccumulator<double, double>
{
public:
    using BufferedAccumulator::BufferedAccumulator;
    void getResult(double& r) const override { r = static_cast<double>(windows.size()); }

    std::vector<std::vector<double>> windows;
    std::vector<std::size_t> atSample;
    std::size_t fed = 0;

    void feed(const double* in, int n)
    {
        // Records the stream position of each analysis by feeding one sample at a time
        // when asked for exact positions.
        process(in, n);
        fed += static_cast<std::size_t>(n);
    }

protected:
    void analyse(const double* w, int n) override
    {
        windows.emplace_back(w, w + n);
        atSample.push_back(fed);
    }
};

TEST(BufferedAccumulator, AnalysesDoNotDependOnHowTheStreamIsSplit)
{
    std::vector<double> stream(4096 + 1024 * 3);
    // The ramp makes a sample's value equal to its position, so the front of a window tells where
    // it starts: 2048 for the third.
    for (std::size_t i = 0; i < stream.size(); ++i)
        stream[i] = static_cast<double>(i);

    CountingAccumulator whole(4096, 1024);
    whole.feed(stream.data(), static_cast<int>(stream.size()));

    CountingAccumulator single(4096, 1024);
    std::vector<std::size_t> positions;
    for (std::size_t i = 0; i < stream.size(); ++i)
    {
        const std::size_t before = single.windows.size();
        single.feed(&stream[i], 1);
        if (single.windows.size() != before)
            positions.push_back(i + 1);
    }

    ASSERT_EQ(whole.windows.size(), 4u);
    EXPECT_EQ(whole.windows, single.windows);
    EXPECT_EQ(positions, (std::vector<std::size_t> { 4096, 5120, 6144, 7168 }));
    // Each window holds the newest samples, oldest first.
    for (std::size_t k = 0; k < whole.windows.size(); ++k)
        EXPECT_EQ(whole.windows[k].front(), static_cast<double>(1024 * k));
    // Covered counts distinct stream samples, 7168 here; analysed counts the overlap again for
    // each window, which makes 16384.
    EXPECT_EQ(whole.getNumSamplesCovered(), 4 * 1024 + 4096 - 1024);
    EXPECT_EQ(whole.getNumSamplesAnalysed(), 4 * 4096);
}

TEST(BufferedAccumulator, ResetStartsAFreshWindowAndZeroHopMeansWholeWindow)
{
    CountingAccumulator acc(8, 0);
    std::vector<double> ones(8, 1.0);
    acc.feed(ones.data(), 8);
    // With a hop of zero the next analysis waits for eight new samples, so seven are not enough.
    acc.feed(ones.data(), 7);
    EXPECT_EQ(acc.windows.size(), 1u);
    acc.feed(ones.data(), 1);
    EXPECT_EQ(acc.windows.size(), 2u);

    // Clears the base class's count but not the windows recorded by the subclass, so the totals
    // below go on from two.
    acc.reset();
    EXPECT_EQ(acc.getNumSamplesCovered(), 0);
    acc.feed(ones.data(), 7);
    EXPECT_EQ(acc.windows.size(), 2u);
    acc.feed(ones.data(), 1);
    EXPECT_EQ(acc.windows.size(), 3u);
}

TEST(PitchAccumulator, HoldsTheLastEstimateUntilReset)
{
    PitchAccumulator<double> acc(window, 44100.0f, 1024);
    const auto signal = test::sine(441.0, 44100.0, window);
    double result = -1.0;
    acc.process(signal.data(), window - 1);
    acc.getResult(result);
    // Until the first window is full the result is written as zero, not left at the caller's -1.
    EXPECT_EQ(result, 0.0);
    acc.process(signal.data() + window - 1, 1);
    acc.getResult(result);
    EXPECT_NEAR(result, 0.01, 1e-6);
    acc.reset();
    acc.getResult(result);
    EXPECT_EQ(result, 0.0);
}
} // namespace
} // namespace Corvane
