/*
 * Runs a MultiChorus on sines and compares output levels, or the state of its voices and tremolos,
 * with values worked out by hand. Parameters are set as positions from 0 to 1 and take hold when
 * the next block is processed, so tests that inspect a voice or tremolo after a parameter change
 * first process some samples, often a single zero. Each voice pairs a delay line swept by a
 * modulation LFO with a tremolo that scales its level.
 */
#include "effects/modulation/MultiChorus.h"
#include "effects/modulation/TempoDivisions.h"

#include "tests/effects/PedalTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace Corvane
{
namespace
{
// The analysis helpers are given this rate, so it must equal the one makeChorus passes to the
// effect.
constexpr double fs = 44100.0;

// Returns a chorus with default settings and room for 512-frame blocks. Tests that pass longer
// buffers directly to a process method have to raise the block size first.
std::unique_ptr<MultiChorus> makeChorus()
{
    auto c = std::make_unique<MultiChorus>("Chorus", 44100.0f);
    c->setBlockSize(512);
    return c;
}

TEST(MultiChorus, UnmodulatedVoicesAddUpToTwoTimesRootOfTheCountTimesWet)
{
    // Depth 0: every voice is the same 1323-sample delay, so a 1 kHz tone comes
    // back at N x (2 / sqrt N) x wet (filters at 5 Hz and the top of the band are
    // flat there to well under 1 %).
    struct Case
    {
        float voices;
        int count;
    };
    const Case cases[] = {{0.0f, 2}, {0.5f, 4}, {0.6666f, 4}, {1.0f, 8}};
    for (const auto& k : cases)
    {
        auto c = makeChorus();
        c->setParameterValue(MultiChorus::voicesParameter, k.voices);
        c->setParameterValue(MultiChorus::depthParameter, 0.0f);
        // With the dry path silent, the output is the delayed voices alone, which lets the loop
        // below demand exact zeros until the delay has passed.
        c->setParameterValue(MultiChorus::dryParameter, 0.0f);
        const auto x = test::sine(1.0, 1000.0, fs, 8192);
        const auto out = test::run(*c, x);
        EXPECT_EQ(c->getVoiceCount(), k.count);
        for (int i = 0; i < 1323; ++i)
            ASSERT_EQ(out[static_cast<std::size_t>(i)], 0.0) << i;
        // The trailing 0.5 is the default wet gain. Two voices give 2 x 1.414 x 0.5 = 1.414, four
        // give 2 and eight give 2.828: in-phase voices grow with the root of their count.
        const double expected = k.count * (2.0 / std::sqrt(static_cast<double>(k.count))) * 0.5;
        // Measuring from sample 3000 skips the delay and the settling of the filters.
        EXPECT_NEAR(test::amplitudeAt(out, 3000, 1000.0, fs), expected, 0.01 * expected) << k.count;
    }
}

TEST(MultiChorus, WetZeroPassesTheDryGainOnly)
{
    auto c = makeChorus();
    c->setParameterValue(MultiChorus::wetParameter, 0.0f);
    c->setParameterValue(MultiChorus::dryParameter, 0.7f);
    const auto x = test::sine(0.5, 440.0, fs, 4096);
    const auto out = test::run(*c, x);
    // The tolerance covers the gain being given as a float: 0.7f is not quite 0.7.
    for (std::size_t i = 0; i < x.size(); ++i)
        ASSERT_NEAR(out[i], 0.7 * x[i], 1e-6) << i;
}

TEST(MultiChorus, VoicePhasesAreSpreadOverThePeriod)
{
    // Rows hold the offsets for 2, 4 and 8 voices. With four, voices 0 and 1 are half a period
    // apart and so are voices 2 and 3, so each side's sweeps oppose one another. Reordering a row
    // would change which voices meet on a side.
    const std::vector<std::vector<double>> offsets = {
        {0.0, 0.5},
        {0.0, 0.5, 0.75, 0.25},
        {0.0, 0.25, 0.5, 0.75, 0.875, 0.625, 0.375, 0.125},
    };
    const float settings[] = {0.0f, 0.5f, 1.0f};
    for (int s = 0; s < 3; ++s)
    {
        auto c = makeChorus();
        c->setParameterValue(MultiChorus::voicesParameter, settings[s]);
        test::run(*c, std::vector<double>(1, 0.0)); // the audio thread applies the change
        for (std::size_t k = 0; k < offsets[s].size(); ++k)
        {
            // A voice's sweep and its tremolo share one offset.
            EXPECT_NEAR(c->getVoice(static_cast<int>(k)).modulationLfo.getPhaseOffset(), offsets[s][k], 1e-7);
            EXPECT_NEAR(c->getTremolo(static_cast<int>(k)).lfo.getPhaseOffset(), offsets[s][k], 1e-7);
        }
    }
}

TEST(MultiChorus, SyncedRatesFollowTheDivisionsIncludingSlowOnes)
{
    // At 120 BPM a whole note lasts 2 s: the sweep runs at 1 / (2 x fraction) Hz.
    auto c = makeChorus();
    c->setTempo(120.0f);
    c->setParameterValue(MultiChorus::bpmSyncParameter, 1.0f);
    for (int index = 0; index < TempoDivisions::count; ++index)
    {
        // Aims at the middle of each division's slice of the slider, so float rounding cannot tip
        // the choice into a neighbour.
        const float v = (static_cast<float>(index) + 0.5f) / static_cast<float>(TempoDivisions::count);
        c->setParameterValue(MultiChorus::tempoParameter, v);
        test::run(*c, std::vector<double>(1, 0.0));
        // A quarter note gives 1 / (2 x 0.25) = 2 Hz, and the tremolo, at ten times the sweep, 20
        // Hz.
        const double expected = 1.0 / (2.0 * static_cast<double>(TempoDivisions::fractions[index]));
        const auto& lfo = c->getVoice(0).modulationLfo;
        EXPECT_NEAR(lfo.getFrequency(), expected, 1e-4 * expected) << TempoDivisions::labels[index];
        EXPECT_NEAR(c->getTremolo(3).lfo.getFrequency(), 10.0 * expected, 1e-3 * expected);
        // Long divisions make a very small increment, which must not end up as 0, or the sweep
        // would stand still.
        EXPECT_GT(lfo.getIncrement(), 0.0);
    }
    // A tempo change moves the synced rate; switching sync off returns to "Rate".
    c->setParameterValue(MultiChorus::tempoParameter, 0.5f); // "1/4"
    c->setTempo(60.0f);
    test::run(*c, std::vector<double>(1, 0.0));
    // At 60 BPM a quarter note lasts one second, hence 1 Hz.
    EXPECT_NEAR(c->getVoice(0).modulationLfo.getFrequency(), 1.0, 1e-6);
    c->setParameterValue(MultiChorus::bpmSyncParameter, 0.0f);
    test::run(*c, std::vector<double>(1, 0.0));
    // The free-running rate at the default slider position; setting the tempo or division must not
    // have overwritten it.
    EXPECT_NEAR(c->getVoice(0).modulationLfo.getFrequency(), 1.00192, 1e-4);
    EXPECT_NEAR(c->getTremolo(0).lfo.getFrequency(), 10.0192, 1e-3);
}

TEST(MultiChorus, WaveformAndDepthReachEveryVoice)
{
    struct Case
    {
        float v;
        int code;
    };
    // The slider splits into five equal parts: 0.19 x 5 = 0.95 is still waveform 0, 0.7 x 5 = 3.5
    // is waveform 3, and 1.0 is held at the last code, 4.
    const Case cases[] = {{0.0f, 0}, {0.19f, 0}, {0.25f, 1}, {0.5f, 2}, {0.7f, 3}, {1.0f, 4}};
    for (const auto& k : cases)
    {
        auto c = makeChorus();
        c->setParameterValue(MultiChorus::waveformParameter, k.v);
        c->setParameterValue(MultiChorus::depthParameter, 0.6f);
        test::run(*c, std::vector<double>(1, 0.0));
        // Goes up to maxVoices rather than the current count, so voices that are idle now already
        // carry the right settings when the count rises.
        for (int voice = 0; voice < MultiChorus::maxVoices; ++voice)
        {
            EXPECT_EQ(c->getVoice(voice).modulationLfo.getWaveform(), k.code);
            // Amplitude and offset are each half the depth, so the sweep runs from 0 to 0.6 and
            // never goes negative.
            EXPECT_NEAR(c->getVoice(voice).modulationLfo.getAmplitude(), 0.3, 1e-7);
            EXPECT_NEAR(c->getVoice(voice).modulationLfo.getOffset(), 0.3, 1e-7);
        }
    }
}

TEST(MultiChorus, SpreadZeroMakesTheWetSignalMonoAndOneKeepsTheSides)
{
    const auto x = test::sine(0.5, 330.0, fs, 22050);
    for (float spreadValue : {0.0f, 0.5f})
    {
        auto c = makeChorus();
        c->setParameterValue(MultiChorus::spreadParameter, spreadValue);
        // The input is mono, so the sides can differ only through voices at different sweep
        // phases; without depth there would be little for the spread to act on.
        c->setParameterValue(MultiChorus::depthParameter, 0.5f);
        std::vector<double> l(x.size()), r(x.size());
        // The whole signal goes through in one call, which is longer than the 512 frames set by
        // makeChorus.
        c->setBlockSize(static_cast<int>(x.size()));
        c->processMonoToStereo(x.data(), l.data(), r.data(), static_cast<int>(x.size()));
        double difference = 0.0;
        for (std::size_t i = 0; i < x.size(); ++i)
            difference = std::max(difference, std::abs(l[i] - r[i]));
        if (spreadValue == 0.0f)
        {
            EXPECT_LT(difference, 1e-12);
        }
        else
        {
            EXPECT_GT(difference, 0.05);
        }
    }
}

TEST(MultiChorus, TremoloScalesTheVoicesBetweenOneMinusDepthAndOne)
{
    // A slow 1 Hz sweep, tremolo 10 Hz at full depth: the voice level dips to 0.
    auto c = makeChorus();
    c->setParameterValue(MultiChorus::depthParameter, 0.0f);
    c->setParameterValue(MultiChorus::tremoloParameter, 1.0f);
    test::run(*c, std::vector<double>(1, 0.0));
    // Both start outside the expected range of 0 to 1, so the first value replaces them.
    double lowest = 2.0, highest = -1.0;
    // Works on a copy, so stepping it leaves the chorus's own tremolo where it was. One second
    // covers about ten tremolo periods, enough to meet both extremes.
    SmoothedLFO lfo = c->getTremolo(0);
    for (int i = 0; i < 44100; ++i)
    {
        const double v = lfo.getNextValue();
        lowest = std::min(lowest, v);
        highest = std::max(highest, v);
    }
    EXPECT_NEAR(lowest, 0.0, 1e-3);
    EXPECT_NEAR(highest, 1.0, 1e-3);
}

TEST(MultiChorus, OutputStaysFiniteUnderParameterSweepsAndBadInput)
{
    auto c = makeChorus();
    std::vector<double> l(256), r(256), x(256);
    double bound = 0.0;
    for (int block = 0; block < 400; ++block)
    {
        // 37 and 101 share no factor, so the value visits each hundredth from 0 to 1 in a
        // scattered order; block 3 gives 111 % 101 = 10, or 0.10.
        const float v = static_cast<float>((block * 37) % 101) / 100.0f;
        // Skips parameter 0 and moves one other parameter per block, leaving the rest at their
        // last values.
        c->setParameterValue(1 + block % (MultiChorus::numParameters - 1), v);
        for (int i = 0; i < 256; ++i)
            x[static_cast<std::size_t>(i)] = std::sin(0.05 * (block * 256 + i));
        if (block == 200)
            x[7] = std::nan("");
        c->processStereo(x.data(), x.data(), l.data(), r.data(), 256);
        for (int i = 0; i < 256; ++i)
        {
            ASSERT_TRUE(std::isfinite(l[static_cast<std::size_t>(i)]) && std::isfinite(r[static_cast<std::size_t>(i)]));
            bound = std::max({bound, std::abs(l[static_cast<std::size_t>(i)]), std::abs(r[static_cast<std::size_t>(i)])});
        }
    }
    EXPECT_LT(bound, 20.0);
}

TEST(MultiChorus, SidesTakeTheirOwnInputsAndDiffusionLeaksTheInnerVoices)
{
    // Four unmodulated voices, left input only: voices 0 and 1 carry it. With
    // diffusion d, voice 1 sends d / 4 to the right and keeps 1 - d / 4.
    for (float d : {0.0f, 1.0f, 0.5f})
    {
        auto c = makeChorus();
        c->setParameterValue(MultiChorus::depthParameter, 0.0f);
        c->setParameterValue(MultiChorus::dryParameter, 0.0f);
        c->setParameterValue(MultiChorus::diffusionParameter, d);
        const auto x = test::sine(1.0, 1000.0, fs, 8192);
        const std::vector<double> silence(x.size(), 0.0);
        std::vector<double> l(x.size()), r(x.size());
        c->setBlockSize(static_cast<int>(x.size()));
        c->processStereo(x.data(), silence.data(), l.data(), r.data(), static_cast<int>(x.size()));
        const double voice = 1.0 * 0.5; // voiceGain 2 / sqrt(4) = 1, wet 0.5
        const double leak = d / 4.0;
        // The voices are identical here, so their amplitudes simply add. For d = 1 the leak is
        // 0.25: left 0.5 x 1.75 = 0.875, right 0.5 x 0.25 = 0.125. The tolerance is relative to
        // one voice, since the right side expects 0 when d = 0.
        EXPECT_NEAR(test::amplitudeAt(l, 3000, 1000.0, fs), voice * (2.0 - leak), 0.01 * voice) << d;
        EXPECT_NEAR(test::amplitudeAt(r, 3000, 1000.0, fs), voice * leak, 0.01 * voice) << d;
    }
}

TEST(MultiChorus, RateChangeKeepsTheVoiceDelayInMilliseconds)
{
    auto c = makeChorus();
    c->setSampleRate(48000.0f);
    // Delay lines count in samples, so a new rate means a new count for each voice, idle ones
    // included; an unchanged 1323 would last only 27.6 ms at 48 kHz.
    for (int k = 0; k < MultiChorus::maxVoices; ++k)
        EXPECT_EQ(c->getVoice(k).line.getDelayInSamples(), 1442);
    EXPECT_FLOAT_EQ(c->getLowPass(1).sampleRate, 48000.0f);
}
// The chorus runs its voices' tremolos and sweeps a block at a time, the
// tremolo low-passes side by side; each must end a block where the voice's own
// oscillators, stepped one sample at a time, would. Voice counts 2, 4 and 8
// take the one-, two- and four-wide paths; the mono path runs all voices.
TEST(MultiChorus, BlockwiseTremolosAndSweepsEndWhereSampleBySampleOnesWould)
{
    constexpr int frames = 300; // several inner chunks, the last one partial
    const auto x = test::sine(0.5, 440.0, fs, frames);
    std::vector<double> l(frames), r(frames);
    for (float voices : {0.0f, 0.5f, 1.0f})
        for (bool mono : {false, true})
        {
            auto c = makeChorus();
            c->setParameterValue(MultiChorus::voicesParameter, voices);
            c->setParameterValue(MultiChorus::tremoloParameter, 0.6f);
            c->setParameterValue(MultiChorus::waveformParameter, 0.0f);
            c->setParameterValue(MultiChorus::depthParameter, 0.4f);
            // This first block applies the parameters and moves the oscillators and filter
            // histories away from their starting values, so the comparison begins in mid-course.
            c->processStereo(x.data(), x.data(), l.data(), r.data(), frames);
            const int n = c->getVoiceCount();
            std::vector<SmoothedLFO> tremolos;
            std::vector<LFO<double>> sweeps;
            for (int k = 0; k < n; ++k)
            {
                tremolos.push_back(c->getTremolo(k));
                // Copies taken between the two blocks: the chorus advances its own oscillators in
                // the second block while these are stepped by hand over the same frames.
                sweeps.push_back(c->getVoice(k).modulationLfo);
            }
            if (mono)
                c->processMono(x.data(), l.data(), frames);
            else
                c->processStereo(x.data(), x.data(), l.data(), r.data(), frames);
            for (int k = 0; k < n; ++k)
            {
                double last = 0.0;
                for (int i = 0; i < frames; ++i)
                {
                    last = tremolos[static_cast<std::size_t>(k)].getNextValue();
                    // The value is dropped, since only the phase the sweep reaches is compared.
                    sweeps[static_cast<std::size_t>(k)].nextValue();
                }
                const auto& t = c->getTremolo(k);
                // y1 is the filter's latest output, so it must equal the last stepped value. The
                // comparisons are exact: a block path that orders its arithmetic differently could
                // fail here through rounding alone.
                EXPECT_EQ(t.smoothingFilter.y1, last) << n << " voices, voice " << k << " mono " << mono;
                EXPECT_EQ(t.smoothingFilter.y2, tremolos[static_cast<std::size_t>(k)].smoothingFilter.y2) << k;
                EXPECT_EQ(t.smoothingFilter.x1, tremolos[static_cast<std::size_t>(k)].smoothingFilter.x1) << k;
                EXPECT_EQ(t.lfo.getPhase(), tremolos[static_cast<std::size_t>(k)].lfo.getPhase()) << k;
                EXPECT_EQ(c->getVoice(k).modulationLfo.getPhase(), sweeps[static_cast<std::size_t>(k)].getPhase()) << k;
            }
        }
}
} // namespace
} // namespace Corvane
