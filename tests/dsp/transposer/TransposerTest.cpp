/*
 * Checks the complete transposer: how its settings choose what runs, what latency it reports, and
 * whether the sound arrives at the right pitch and time. The Algorithm text picks an engine, one
 * of three vocoders or a filter bank, while status and shift decide whether that engine or a plain
 * delayed copy handles the block. The tests therefore look at getEngine and getRoutine separately.
 * Audio tests build a transposer with makeTransposer, set the shift, which otherwise stays at
 * zero, and send signals through run or processMono. The last test drives two of them through the
 * stereo wrapper.
 */
#include "dsp/transposer/Transposer.h"
#include "framework/processors/SynchronizedSpecializedAudioProcessorStereoWrapper.h"
#include "TransposerSignals.h"
#include "support/BlockRunner.h"

#include "core/Result.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <cmath>
#include <memory>
#include <vector>

namespace
{
using Corvane::Result;
using Corvane::String;
using Corvane::Transposer;
using Corvane::Variant;
using namespace TransposerSignals;

const char* const vocoderAlgorithms[] = { "Holdtone LQ / LL", "Holdtone MQ / ML", "Holdtone HQ / HL" };
// The order matters: the latency table and the engine list below are indexed by position in this
// array, with the filter bank last.
const char* const allAlgorithms[] = { "Holdtone LQ / LL", "Holdtone MQ / ML", "Holdtone HQ / HL",
                                      "Shredline LQ / LL" };

// Normalised Shift for a whole semitone count in semitone mode.
float shiftFor(int semitones)
{
    // Semitone mode splits 0 to 1 into 25 equal steps for -12 to 12, and the added half aims at
    // the middle of a step so that rounding cannot reach a neighbour. For 3 this gives 15.5 / 25 =
    // 0.62, for 0 it gives 0.5 and for -12 it gives 0.02.
    return (static_cast<float>(semitones) + 12.5f) / 25.0f;
}

// Leaves status and shift at their defaults, so the result passes its input through until a test
// sets a shift. The object is built at 44.1 kHz and then moved to fs, which takes other rates
// through setSampleRate as well.
std::unique_ptr<Transposer> makeTransposer(const char* algorithm, float fs, int blockSize)
{
    auto t = std::make_unique<Transposer>("Transposer", 44100.0f);
    t->setSampleRate(fs);
    t->setBlockSize(blockSize);
    t->setMetadataValue("Algorithm", Variant(algorithm));
    return t;
}

// The transposer keeps its state between calls, so a second run on the same object continues the
// stream where the first one ended.
std::vector<double> run(Transposer& t, const std::vector<double>& x, int blockSize)
{
    return Corvane::test::processInBlocks(x, blockSize, [&](const double* in, double* out, int n) { t.processMono(in, out, n); });
}

TEST(Transposer, SemitonesAndRatioFollowShiftAndMode)
{
    struct Case
    {
        float shift, mode, semitones, ratio;
    };
    // With mode 1, 0.54 x 25 = 13.5 falls in step 13, and 13 - 12 = 1 semitone; a shift of 1.0
    // would reach step 25 and is held at 12. With mode 0 the value is (shift - 0.5) x 24, so 0.49
    // gives -0.24 semitones and a ratio of 2^(-0.24 / 12) = 0.98623.
    const Case cases[] = {
        { 0.54f, 1.0f, 1.0f, 1.0594631f }, { 0.0f, 1.0f, -12.0f, 0.5f },  { 1.0f, 1.0f, 12.0f, 2.0f },
        { 0.49f, 1.0f, 0.0f, 1.0f },       { 0.96f, 1.0f, 12.0f, 2.0f },  { 0.95f, 1.0f, 11.0f, 1.8877486f },
        { 0.75f, 0.0f, 6.0f, 1.4142135f }, { 0.49f, 0.0f, -0.24f, 0.98623f },
    };
    for (const Case& c : cases)
    {
        EXPECT_NEAR(Transposer::semitonesFor(c.shift, c.mode), c.semitones, 1e-4f) << c.shift << " " << c.mode;
        Transposer t("Transposer", 44100.0f);
        t.setParameterValue(Transposer::semitoneModeParameter, c.mode);
        t.setParameterValue(Transposer::shiftParameter, c.shift);
        EXPECT_NEAR(t.getRatio(), c.ratio, 1e-5f) << c.shift << " " << c.mode;
        // A new transposer has the filter bank selected, so this shows that the ratio also reaches
        // a vocoder that is not running.
        EXPECT_NEAR(t.getVocoder(0).getRatio(), c.ratio, 1e-5) << c.shift;
    }
}

TEST(Transposer, RoutineFollowsStatusShiftAndAlgorithm)
{
    Transposer t("Transposer", 44100.0f);
    // Without a shift the copy runs, although an engine is already chosen.
    EXPECT_EQ(t.getRoutine(), Transposer::copyRoutine);
    EXPECT_EQ(t.getEngine(), Transposer::filterBankRoutine);

    t.setParameterValue(Transposer::shiftParameter, shiftFor(3));
    EXPECT_EQ(t.getRoutine(), Transposer::filterBankRoutine);
    t.setMetadataValue("Algorithm", Variant("Holdtone MQ / ML"));
    EXPECT_EQ(t.getRoutine(), Transposer::mediumVocoderRoutine);

    t.setParameterValue(Transposer::statusParameter, 0.2f);
    EXPECT_EQ(t.getRoutine(), Transposer::copyRoutine);
    // Switching off keeps the medium vocoder's latency, so the copy has to be delayed by as much
    // and the sound does not jump in time.
    EXPECT_EQ(t.getLatency(), 2048.0f);
    t.setParameterValue(Transposer::statusParameter, 1.0f);

    // Semitone mode rounds 0.49 to no shift; continuous mode engages the engine.
    t.setParameterValue(Transposer::shiftParameter, 0.49f);
    EXPECT_EQ(t.getRoutine(), Transposer::copyRoutine);
    t.setParameterValue(Transposer::semitoneModeParameter, 0.0f);
    EXPECT_EQ(t.getRoutine(), Transposer::mediumVocoderRoutine);
    // In continuous mode exactly 0.5 means no shift, so the copy takes over again.
    t.setParameterValue(Transposer::shiftParameter, 0.5f);
    EXPECT_EQ(t.getRoutine(), Transposer::copyRoutine);
}

// A text that names no algorithm keeps the running engine, and the reported
// latency stays the one of the engine that runs.
TEST(Transposer, UnknownAlgorithmKeepsTheEngineAndItsLatency)
{
    Transposer t("Transposer", 44100.0f);
    t.setMetadataValue("Algorithm", Variant("Holdtone LQ / LL"));
    t.setParameterValue(Transposer::shiftParameter, shiftFor(-5));
    // The result only says that a text was accepted, not that it named an algorithm.
    EXPECT_TRUE(t.setMetadataValue("Algorithm", Variant("Warp Drive")).ok);
    EXPECT_EQ(t.getRoutine(), Transposer::lowVocoderRoutine);
    EXPECT_EQ(t.getLatency(), 1024.0f);
}

// The names the settings popup offers are the ones the engine choice reads.
TEST(Transposer, AlgorithmNamesPickTheirEngines)
{
    const Transposer::Routine engines[] = { Transposer::lowVocoderRoutine, Transposer::mediumVocoderRoutine,
                                            Transposer::highVocoderRoutine, Transposer::filterBankRoutine };
    // The loop indexes two arrays of four entries by this count, so a different count must stop
    // the test before it reads past them.
    ASSERT_EQ(Transposer::numAlgorithms, 4);
    for (int i = 0; i < Transposer::numAlgorithms; ++i)
    {
        EXPECT_EQ(Transposer::getAlgorithmName(i).toStdString(), allAlgorithms[i]);
        Transposer t("Transposer", 44100.0f);
        t.setMetadataValue("Algorithm", Variant(Transposer::getAlgorithmName(i)));
        EXPECT_EQ(t.getEngine(), engines[i]);
    }
    // Indices just outside 0 to 3 give an empty name, so a caller can ask without checking the
    // range first.
    EXPECT_TRUE(Transposer::getAlgorithmName(-1).isEmpty());
    EXPECT_TRUE(Transposer::getAlgorithmName(4).isEmpty());
    Transposer fresh("Transposer", 44100.0f);
    // The default text must name the filter bank, the engine a new transposer starts with;
    // otherwise the settings would show one algorithm while another runs.
    EXPECT_TRUE(fresh.getMetadataValue("Algorithm").getString() == Transposer::getAlgorithmName(3));
}

TEST(Transposer, AlgorithmMetadataMustBeText)
{
    Transposer t("Transposer", 44100.0f);
    struct Case
    {
        const char* key;
        Variant value;
        bool ok;
    };
    const Case cases[] = {
        { "Algorithm", Variant("Holdtone HQ / HL"), true },
        { "Algorithm", Variant(""), true },
        { "Algorithm", Variant(3), false },
        { "Algorithm", Variant(2.5), false },
        { "Colour", Variant("Holdtone HQ / HL"), false },
    };
    // One transposer goes through all rows, so the check after the loop shows that no later row
    // moved the engine away from the one the first row chose.
    for (const Case& c : cases)
    {
        const Result r = t.setMetadataValue(c.key, c.value);
        EXPECT_EQ(r.ok, c.ok) << c.key;
        EXPECT_TRUE(r.message == String(c.ok ? "OK" : "KO")) << c.key;
    }
    EXPECT_EQ(t.getEngine(), Transposer::highVocoderRoutine);
}

TEST(Transposer, ReportedLatencyPerAlgorithmAndRate)
{
    struct Case
    {
        float rate;
        float latencies[4];
    };
    // Columns follow allAlgorithms. A vocoder's latency doubles when the rate reaches twice 44.1
    // kHz and again at four times, which keeps the delay similar in time: 1024 / 44100 is 23 ms
    // and 2048 / 96000 is 21 ms. The filter bank reports none.
    const Case cases[] = {
        { 44100.0f, { 1024, 2048, 4096, 0 } },
        { 48000.0f, { 1024, 2048, 4096, 0 } },
        { 96000.0f, { 2048, 4096, 8192, 0 } },
        { 192000.0f, { 4096, 8192, 16384, 0 } },
    };
    for (const Case& c : cases)
        for (int a = 0; a < 4; ++a)
        {
            auto t = makeTransposer(allAlgorithms[a], c.rate, 512);
            EXPECT_EQ(t->getLatency(), c.latencies[a]) << allAlgorithms[a] << " at " << c.rate;
        }
}

// An impulse through the engine at a shift just off zero (continuous mode),
// and through the pass-through, peaks exactly at the reported latency. A
// larger shift would move the impulse: the vocoder's phase advance turns a
// frequency shift into a slow drift of the waveform against the input.
TEST(Transposer, ImpulseArrivesAtTheReportedLatencyForAnyBlockSize)
{
    for (const char* algorithm : vocoderAlgorithms)
        for (int blockSize : { 1, 64, 480, 512, 4096 })
            for (bool engaged : { true, false })
            {
                auto t = makeTransposer(algorithm, 44100.0f, blockSize);
                if (engaged)
                {
                    t->setParameterValue(Transposer::semitoneModeParameter, 0.0f);
                    // The smallest float above 0.5 is about 6e-8 away, some 1.4e-6 semitones:
                    // enough to engage the vocoder, too little to move the impulse.
                    t->setParameterValue(Transposer::shiftParameter, std::nextafter(0.5f, 1.0f));
                    // If so small a shift were rounded to zero, the engaged case would only test
                    // the copy a second time.
                    ASSERT_NE(t->getRoutine(), Transposer::copyRoutine);
                }
                std::vector<double> x(20000, 0.0);
                // The longest latency here is 4096, so the impulse comes out by sample 9096, well
                // inside the 20000.
                x[5000] = 1.0;
                const auto y = run(*t, x, blockSize);
                // Compares magnitudes, so a peak of negative sign is found too.
                const auto peak = std::max_element(y.begin(), y.end(),
                                                   [](double a, double b) { return std::fabs(a) < std::fabs(b); });
                EXPECT_EQ(static_cast<int>(peak - y.begin()) - 5000, static_cast<int>(t->getLatency()))
                    << algorithm << " block " << blockSize << (engaged ? " engaged" : " pass-through");
            }
}

TEST(Transposer, DefaultSettingsPassTheInputThrough)
{
    for (const char* algorithm : allAlgorithms)
    {
        auto t = makeTransposer(algorithm, 44100.0f, 480);
        const auto x = sines({ 321.0 }, 44100.0, 10000, 0.7);
        // Runs in place, so the delayed copy must save each input sample before it overwrites it.
        // The last block is shorter, 10000 - 9600 = 400 samples.
        auto y = x;
        for (int i = 0; i < 10000; i += 480)
            t->processMono(y.data() + i, y.data() + i, std::min(480, 10000 - i));
        const int latency = static_cast<int>(t->getLatency());
        // With the filter bank the latency is 0 and the output must equal the input from the first
        // sample. Exact equality means the copy may not scale or filter.
        for (int i = latency; i < 10000; ++i)
            ASSERT_EQ(y[static_cast<std::size_t>(i)], x[static_cast<std::size_t>(i - latency)]) << algorithm;
    }
}

struct ShiftCase
{
    const char* algorithm;
    float rate;
};

class TransposerPitch : public ::testing::TestWithParam<ShiftCase>
{
};

// Sine and chord come out at ratio x f, within 2 cents. The chord (A3, E4,
// A4) keeps its notes over 2.5 analysis bins apart in the shortest frame;
// closer notes blur into one peak there.
TEST_P(TransposerPitch, NotesLandOnTheShiftedFrequencies)
{
    const ShiftCase c = GetParam();
    const double fs = c.rate;
    const std::vector<std::vector<double>> inputs = { { 440.0 }, { 220.0, 329.63, 440.0 } };
    // The outer values are the ends of the range, an octave down and up; the inner two give ratios
    // of 0.749 and 1.498.
    for (int semitones : { -12, -5, 7, 12 })
        for (const auto& notes : inputs)
        {
            auto t = makeTransposer(c.algorithm, c.rate, 512);
            t->setParameterValue(Transposer::shiftParameter, shiftFor(semitones));
            // Of the 1.6 seconds only the last one is measured, which leaves 0.6 seconds for the
            // latency and the onset to pass.
            const int length = static_cast<int>(1.6 * fs);
            const auto y = run(*t, sines(notes, fs, length, 0.25), 512);
            const int window = static_cast<int>(fs);
            const double ratio = std::exp2(semitones / 12.0);
            for (double f : notes)
            {
                const double found = peakFrequency(y, length - window, window, f * ratio, fs);
                EXPECT_NEAR(centsBetween(found, f * ratio), 0.0, 2.0)
                    << c.algorithm << " at " << fs << ", " << f << " Hz by " << semitones;
                // peakFrequency returns a frequency however weak the content is, so this check
                // shows that the note is really there. The input amplitude is 0.25 per note.
                EXPECT_GT(windowedMagnitude(y, length - window, window, found, fs), 0.1)
                    << c.algorithm << " at " << fs << ", " << f << " Hz by " << semitones;
            }
        }
}

INSTANTIATE_TEST_SUITE_P(Algorithms, TransposerPitch,
                         ::testing::Values(ShiftCase { "Holdtone LQ / LL", 44100.0f },
                                           ShiftCase { "Holdtone MQ / ML", 44100.0f },
                                           ShiftCase { "Holdtone HQ / HL", 44100.0f },
                                           ShiftCase { "Holdtone LQ / LL", 96000.0f },
                                           ShiftCase { "Holdtone MQ / ML", 96000.0f },
                                           ShiftCase { "Holdtone HQ / HL", 96000.0f },
                                           ShiftCase { "Shredline LQ / LL", 44100.0f },
                                           ShiftCase { "Shredline LQ / LL", 96000.0f }),
                         [](const ::testing::TestParamInfo<ShiftCase>& info) {
                             // GoogleTest wants letters and digits in these names, and each name
                             // must be unique in the suite. The first 11 characters plus the rate,
                             // with spaces removed, give HoldtoneLQ44100 or ShredlineL44100.
                             std::string name = std::string(info.param.algorithm).substr(0, 11) +
                                                std::to_string(static_cast<int>(info.param.rate));
                             // The cast is needed because isalnum is undefined for negative char
                             // values.
                             name.erase(std::remove_if(name.begin(), name.end(),
                                                       [](char ch) { return !std::isalnum(static_cast<unsigned char>(ch)); }),
                                        name.end());
                             return name;
                         });

// The largest sample-to-sample step of a sum of sines is bounded by
// 2 pi sum(a f) / fs; a click at a ratio change would exceed it.
TEST(Transposer, RatioChangesWhileRunningDoNotClick)
{
    for (const char* algorithm : allAlgorithms)
    {
        auto t = makeTransposer(algorithm, 44100.0f, 256);
        t->setParameterValue(Transposer::shiftParameter, shiftFor(7));
        const double amplitude = 0.3;
        const auto x = sines({ 330.0 }, 44100.0, 44100, amplitude);
        std::vector<double> y(x.size());
        double worst = 0.0;
        // One entry applies for 8192 samples. The sixth stretch, from 40960, wraps round to the
        // first entry, so the shifts run 7, -5, 12, -12, 3, 7.
        const int changes[] = { 7, -5, 12, -12, 3 };
        for (int i = 0; i < 44100; i += 256)
        {
            // 8192 is 32 blocks of 256, so this holds for exactly one block in each stretch, and
            // the shift changes between two processMono calls.
            if (i % 8192 < 256)
                t->setParameterValue(Transposer::shiftParameter, shiftFor(changes[(i / 8192) % 5]));
            const int n = std::min(256, 44100 - i);
            t->processMono(x.data() + i, y.data() + i, n);
        }
        // Starting at 10000 leaves out the onset of the tone, which is a step of its own. The
        // changes at 16384, 24576, 32768 and 40960 lie within the checked part.
        for (std::size_t i = 10000; i < y.size(); ++i)
            worst = std::max(worst, std::fabs(y[i] - y[i - 1]));
        // The highest output is 660 Hz; allow for a level overshoot of 50 %.
        const double bound = 1.5 * 2.0 * pi * amplitude * 660.0 / 44100.0;
        // The bound is 1.5 x 2 pi x 0.3 x 660 / 44100, about 0.042, while the tone itself swings
        // between -0.3 and 0.3, so a jump of a fraction of its height fails.
        EXPECT_LT(worst, bound) << algorithm;
    }
}

// Both transposers first reach the same state; then a alone spends 4096 samples in the copy while
// its vocoder waits.
TEST(Transposer, VocoderResumesFromItsOverlapAddStateAfterACopySpell)
{
    auto a = makeTransposer("Holdtone LQ / LL", 44100.0f, 128);
    auto b = makeTransposer("Holdtone LQ / LL", 44100.0f, 128);
    a->setParameterValue(Transposer::shiftParameter, shiftFor(5));
    b->setParameterValue(Transposer::shiftParameter, shiftFor(5));
    const auto x = sines({ 400.0 }, 44100.0, 4096, 0.5);
    run(*a, x, 128);
    run(*b, x, 128);
    a->setParameterValue(Transposer::statusParameter, 0.0f);
    run(*a, x, 128);
    a->setParameterValue(Transposer::statusParameter, 1.0f);
    // b never paused: its next block is what a would have given without the pause.
    std::vector<double> ya(128), yb(128);
    a->processMono(x.data(), ya.data(), 128);
    b->processMono(x.data(), yb.data(), 128);
    // Both got the same 128 samples, so exact equality shows that the copy spell neither fed a's
    // vocoder nor cleared it.
    EXPECT_EQ(ya, yb);
}

TEST(Transposer, ResetClearsEveryEngine)
{
    for (const char* algorithm : allAlgorithms)
    {
        auto t = makeTransposer(algorithm, 44100.0f, 512);
        t->setParameterValue(Transposer::shiftParameter, shiftFor(4));
        // 8000 samples exceed the longest latency of 4096, so the buffers of each engine hold
        // sound when reset is called.
        run(*t, sines({ 250.0 }, 44100.0, 8000, 0.5), 512);
        t->reset();
        // The shift is still set, so the silence runs through the engine and not the copy, and the
        // old tail would appear in the first samples.
        for (double v : run(*t, std::vector<double>(8000, 0.0), 512))
            ASSERT_EQ(v, 0.0) << algorithm;
    }
}
} // namespace

namespace
{
// As the application runs them: two transposers behind the synchronised
// stereo wrapper, set through the wrapper.
TEST(Transposer, StereoWrapperDrivesBothChannels)
{
    // The wrapper takes ownership of both transposers, so from here on the test can reach them
    // only through it.
    Corvane::SynchronizedSpecializedAudioProcessorStereoWrapper<double> stereo(
        std::make_unique<Transposer>("Transposer", 44100.0f), std::make_unique<Transposer>("Transposer", 44100.0f),
        false);
    stereo.setBlockSize(256);
    EXPECT_TRUE(stereo.setMetadataValue("Algorithm", Variant("Holdtone LQ / LL")).ok);
    stereo.setParameterValue(Transposer::shiftParameter, shiftFor(7));
    EXPECT_EQ(stereo.getLatency(), 1024.0f);

    const int length = 66150;
    // The channels carry different notes so that a swap or a mix-up shows: a fifth up they land
    // near 659 and 494 Hz, much further apart than the 60 cents peakFrequency searches to either
    // side.
    const auto left = sines({ 440.0 }, 44100.0, length, 0.25);
    const auto right = sines({ 330.0 }, 44100.0, length, 0.25);
    std::vector<double> outLeft(length), outRight(length);
    for (int i = 0; i < length; i += 256)
    {
        // 66150 is no multiple of 256, so the last block holds 102 samples.
        const int n = std::min(256, length - i);
        stereo.processStereo(left.data() + i, right.data() + i, outLeft.data() + i, outRight.data() + i, n);
    }
    const double ratio = std::exp2(7.0 / 12.0);
    // The window skips the first half second and ends exactly at the last sample, 22050 + 44100 =
    // 66150.
    EXPECT_NEAR(centsBetween(peakFrequency(outLeft, 22050, 44100, 440.0 * ratio, 44100.0), 440.0 * ratio), 0.0, 2.0);
    EXPECT_NEAR(centsBetween(peakFrequency(outRight, 22050, 44100, 330.0 * ratio, 44100.0), 330.0 * ratio), 0.0, 2.0);
}
} // namespace
