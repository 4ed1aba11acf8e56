/*
 * Plays synthetic tones, plucks, silence and noise into a GuitarTuner and checks the reported
 * note, the smoothed needle, the reference pitch and the output in the process, mute and bypass
 * modes. Audio goes in through play or a direct process call, getTuningInfo then fills the
 * caller's record, and getTuningPosition moves the needle one step per call. Order and count of
 * calls therefore matter: 4096 samples must arrive before the first reading, and an extra needle
 * call shifts the expected values.
 */
#include "dsp/tuner/GuitarTuner.h"
#include "support/TestSignals.h"

#include "framework/processors/ProcessingMode.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace Corvane
{
namespace
{
constexpr int analysisWindow = 4096;

// Feeds the signal in blocks of 256, stereo with a decoy on the right channel.
void play(GuitarTuner& tuner, const std::vector<double>& left, int frames)
{
    // Nothing is reset between calls, so two calls to play form one continuous stream, though the
    // decoy's phase starts again. left must hold at least the given number of frames.
    constexpr int block = 256;
    tuner.setBlockSize(block);
    std::vector<double> right(block, 0.0);
    std::vector<double> out0(block), out1(block);
    for (int start = 0; start < frames; start += block)
    {
        const int n = std::min(block, frames - start);
        // At 0.05 radians a sample the decoy is about 351 Hz at 44100 Hz, so a tuner that listened
        // to the right channel would miss the expected note.
        for (int i = 0; i < n; ++i)
            right[static_cast<std::size_t>(i)] = 0.3 * std::sin(0.05 * (start + i));
        tuner.processStereo(left.data() + start, right.data(), out0.data(), out1.data(), n);
    }
}

// Positive when f is above the reference; an octave is 1200. A frequency of zero gives minus
// infinity, so the caller asserts a pitch first.
double cents(double f, double reference)
{
    return 1200.0 * std::log2(f / reference);
}

struct StringCase
{
    const char* name;
    double frequency;
};

const StringCase openStrings[] = { { "E2", 82.4069 }, { "A2", 110.0 }, { "D3", 146.8324 },
                                   { "G3", 195.9977 }, { "B3", 246.9417 }, { "E4", 329.6276 } };

struct TuneCase
{
    std::string name;
    double frequency;
    float rate;
    bool plucked;
};

// Three rates, six strings and two kinds of signal give 36 cases. Names such as PluckedE2At48000
// must be unique and free of punctuation for GoogleTest to accept them.
std::vector<TuneCase> tuneCases()
{
    std::vector<TuneCase> cases;
    for (float rate : { 44100.0f, 48000.0f, 96000.0f })
        for (const StringCase& s : openStrings)
            for (bool plucked : { false, true })
                cases.push_back({ std::string(plucked ? "Plucked" : "Sine") + s.name + "At" +
                                      std::to_string(static_cast<int>(rate)),
                                  s.frequency, rate, plucked });
    return cases;
}

class OpenStrings : public ::testing::TestWithParam<TuneCase>
{
};

TEST_P(OpenStrings, ReadWithinACentAfterTheFirstWindow)
{
    const TuneCase& c = GetParam();
    GuitarTuner tuner("Guitar Tuner", c.rate);
    const int frames = analysisWindow;
    const auto signal = c.plucked ? test::pluckedString(c.frequency, c.rate, frames)
                                  : test::sine(c.frequency, c.rate, frames, 0.3);

    GuitarTuner::TuningInfo info;
    play(tuner, signal, frames - 1);
    tuner.getTuningInfo(info);
    EXPECT_FALSE(info.hasPitch());

    // The tuner still holds the 4095 samples played before, so this single sample completes the
    // window and pins down when the first reading appears.
    play(tuner, std::vector<double>(signal.end() - 1, signal.end()), 1);
    tuner.getTuningInfo(info);
    ASSERT_TRUE(info.hasPitch());
    EXPECT_NEAR(cents(info.frequency, c.frequency), 0.0, 1.0) << info.frequency;
    // Range i is centred on 440 * 2^((i - 60) / 12).
    const int expectedIndex = static_cast<int>(std::lround(60 + 12 * std::log2(c.frequency / 440.0)));
    // E2 lies 29 semitones under 440 Hz, so its index is 60 - 29 = 31; E4 gives 55.
    EXPECT_EQ(info.noteIndex, expectedIndex);
    EXPECT_EQ(info.pitchClass, Tuner<double>::getPitchClass(expectedIndex));
    // In tune within a cent puts the needle within 0.03 of the middle.
    EXPECT_NEAR(info.position, 0.5, 0.03);
}

INSTANTIATE_TEST_SUITE_P(GuitarTuner, OpenStrings, ::testing::ValuesIn(tuneCases()),
                         [](const auto& info) { return info.param.name; });

TEST(GuitarTuner, SaysNothingOnSilenceOrNoise)
{
    GuitarTuner tuner("Guitar Tuner", 48000.0f);
    GuitarTuner::TuningInfo info;
    // Two full windows of zeros, so the empty result comes from an analysis and not from a lack of
    // samples.
    play(tuner, std::vector<double>(8192, 0.0), 8192);
    tuner.getTuningInfo(info);
    EXPECT_FALSE(info.hasPitch());
    EXPECT_EQ(info.position, 0.0);
    EXPECT_NE(info.noteIndex, 87);

    // Noise after a note: the note's reading goes away.
    play(tuner, test::sine(110.0, 48000.0, 4096), 4096);
    tuner.getTuningInfo(info);
    EXPECT_TRUE(info.hasPitch());
    play(tuner, test::whiteNoise(8192, 0.5), 8192);
    tuner.getTuningInfo(info);
    EXPECT_FALSE(info.hasPitch());
}

TEST(GuitarTuner, StartsWithDefaultsApplied)
{
    GuitarTuner tuner("Guitar Tuner", 44100.0f);
    EXPECT_EQ(tuner.getProcessingMode(), ProcessingMode::Process);
    // With a sensitivity of 500 at 44100 Hz, w = 2 * pi * 500 / 44100 = 0.0712 and w / (w + 1) =
    // 0.0665.
    EXPECT_NEAR(tuner.getNeedleCoefficient(), 0.0665, 1e-4);
    EXPECT_DOUBLE_EQ(tuner.getReferenceFrequency(), 440.0);
    GuitarTuner::TuningInfo info;
    tuner.getTuningInfo(info);
    EXPECT_EQ(info.frequency, 0.0);
    // Index 0 and class 9 are also what the lowest A gives, so a reader has to check for a pitch
    // before showing a note.
    EXPECT_EQ(info.noteIndex, 0);
    EXPECT_EQ(info.pitchClass, 9);
}

TEST(GuitarTuner, SensitivitySetsTheNeedleCoefficient)
{
    GuitarTuner tuner("Guitar Tuner", 44100.0f);
    for (auto [s, b] : { std::pair { 200.0f, 0.0277 }, std::pair { 500.0f, 0.0665 }, std::pair { 800.0f, 0.1023 } })
    {
        tuner.setParameterRealValue(GuitarTuner::sensitivityParameter, s);
        const double w = 2.0 * std::numbers::pi * s / 44100.0;
        EXPECT_NEAR(tuner.getNeedleCoefficient(), w / (w + 1.0), 1e-9);
        EXPECT_NEAR(tuner.getNeedleCoefficient(), b, 1e-4);
    }
}

TEST(GuitarTuner, NeedleMovesOneSmoothingStepPerCall)
{
    GuitarTuner tuner("Guitar Tuner", 44100.0f);
    // 442.5 Hz: raw position near 0.83, found after one window.
    play(tuner, test::sine(442.5, 44100.0, analysisWindow), analysisWindow);
    GuitarTuner::TuningInfo info;
    tuner.getTuningInfo(info);
    const double b = tuner.getNeedleCoefficient();
    // The needle starts at zero and closes a share b of the remaining distance per call, so after
    // n calls it has covered 1 - (1 - b)^n of the way: about half after ten.
    double expected = 0.0;
    for (int call = 1; call <= 10; ++call)
    {
        expected = b * info.position + (1.0 - b) * expected;
        // Reading the needle also moves it, so it is read exactly once a turn, in step with the
        // sum above.
        EXPECT_NEAR(tuner.getTuningPosition(), expected, 1e-12);
    }
    EXPECT_NEAR(expected / info.position, 1.0 - std::pow(1.0 - 0.0665, 10), 1e-3);
    // Reading the record leaves the needle where it is.
    tuner.getTuningInfo(info);
    // This is the eleventh step; had getTuningInfo moved the needle too, it would be the twelfth.
    EXPECT_NEAR(tuner.getTuningPosition(), b * info.position + (1.0 - b) * expected, 1e-12);
}

TEST(GuitarTuner, RateChangeKeepsTheSmoothingFrequency)
{
    GuitarTuner tuner("Guitar Tuner", 44100.0f);
    tuner.setSampleRate(48000.0f);
    const double w = 2.0 * std::numbers::pi * 500.0 / 48000.0;
    EXPECT_NEAR(tuner.getNeedleCoefficient(), w / (w + 1.0), 1e-6);
    EXPECT_NEAR(tuner.getNeedleCoefficient(), 0.0614, 1e-4);

    // The frequency scale follows the new rate.
    play(tuner, test::sine(110.0, 48000.0, analysisWindow), analysisWindow);
    GuitarTuner::TuningInfo info;
    tuner.getTuningInfo(info);
    // With the old rate still in use, the same period of 436.4 samples would read as 101.06 Hz.
    EXPECT_NEAR(info.frequency, 110.0, 0.01);
}

TEST(GuitarTuner, ReferenceMovesEveryRange)
{
    GuitarTuner tuner("Guitar Tuner", 44100.0f);
    tuner.setReferenceFrequency(432.0);
    EXPECT_DOUBLE_EQ(tuner.getReferenceFrequency(), 432.0);
    EXPECT_NEAR(tuner.getTuner().getRanges()[60].centre, 432.0, 1e-4);
    EXPECT_NEAR(tuner.getTuner().getRawPosition(432.0), 0.5, 1e-3);
    EXPECT_EQ(tuner.getTuner().getRanges()[60].name, String("A5"));

    tuner.setReferenceFrequency(0.0);
    tuner.setReferenceFrequency(NAN);
    // Zero and NaN are refused, and the last valid reference stays.
    EXPECT_DOUBLE_EQ(tuner.getReferenceFrequency(), 432.0);
}

TEST(GuitarTuner, MuteSilencesButKeepsListeningWhileStatusOffFreezes)
{
    GuitarTuner tuner("Guitar Tuner", 44100.0f);
    tuner.setBlockSize(analysisWindow);
    const auto a = test::sine(110.0, 44100.0, analysisWindow);
    const auto e = test::sine(329.6276, 44100.0, analysisWindow);
    std::vector<double> out0(analysisWindow), out1(analysisWindow);
    GuitarTuner::TuningInfo info;

    tuner.setParameterValue(GuitarTuner::muteParameter, 1.0f);
    EXPECT_EQ(tuner.getProcessingMode(), ProcessingMode::Mute);
    tuner.processStereo(a.data(), a.data(), out0.data(), out1.data(), analysisWindow);
    for (std::size_t i = 0; i < out0.size(); ++i)
        ASSERT_TRUE(out0[i] == 0.0 && out1[i] == 0.0);
    tuner.getTuningInfo(info);
    EXPECT_NEAR(info.frequency, 110.0, 0.01);

    tuner.setParameterValue(GuitarTuner::statusParameter, 0.0f);
    // Mute is still on here, so status off takes precedence over it.
    EXPECT_EQ(tuner.getProcessingMode(), ProcessingMode::Bypass);
    tuner.processStereo(e.data(), e.data(), out0.data(), out1.data(), analysisWindow);
    EXPECT_EQ(out0, e);
    tuner.getTuningInfo(info);
    // A full window of the E string has gone through; the unchanged 110 Hz shows that detection
    // was not fed.
    EXPECT_NEAR(info.frequency, 110.0, 0.01);

    tuner.setParameterValue(GuitarTuner::statusParameter, 1.0f);
    tuner.setParameterValue(GuitarTuner::muteParameter, 0.0f);
    EXPECT_EQ(tuner.getProcessingMode(), ProcessingMode::Process);
    tuner.processMono(e.data(), out0.data(), analysisWindow);
    EXPECT_EQ(out0, e);
    tuner.getTuningInfo(info);
    EXPECT_NEAR(info.frequency, 329.6276, 0.05);
}

TEST(GuitarTuner, ResetForgetsTheNoteAndTheNeedle)
{
    GuitarTuner tuner("Guitar Tuner", 44100.0f);
    play(tuner, test::sine(440.0, 44100.0, analysisWindow), analysisWindow);
    // This call also moves the needle off zero, without which the check after reset would prove
    // nothing.
    EXPECT_GT(tuner.getTuningPosition(), 0.0);
    tuner.reset();
    GuitarTuner::TuningInfo info;
    tuner.getTuningInfo(info);
    EXPECT_EQ(info.frequency, 0.0);
    EXPECT_EQ(tuner.getTuningPosition(), 0.0);
}
} // namespace
} // namespace Corvane
