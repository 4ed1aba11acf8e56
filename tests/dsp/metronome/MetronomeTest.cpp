/*
 * Checks the metronome sample by sample against output assembled from the click sounds and
 * independently computed beat positions. Metadata or host calls set tempo and signature, run()
 * renders silence through the metronome in chosen block sizes, and expectedClicks() lays accent
 * and normal clicks on the expected starts. The reference sounds come from the metronome's own
 * players, so the tests render first and read them afterwards. Further cases cover limits on tempo
 * and signature, level, reset, rate change and bypass.
 */
#include "dsp/metronome/Metronome.h"

#include "framework/processors/ProcessingMode.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace Corvane
{
namespace
{
// Runs the metronome on silence in blocks of the given size (cycled) and returns the clicks.
std::vector<double> run(Metronome& m, int total, std::vector<int> blocks)
{
    // The largest block sizes both the metronome's announced block and the scratch buffers, so it
    // has to be found before anything is processed.
    int largest = *std::max_element(blocks.begin(), blocks.end());
    m.setBlockSize(largest);
    std::vector<double> silence(static_cast<std::size_t>(largest), 0.0);
    std::vector<double> out(static_cast<std::size_t>(total));
    std::vector<double> right(static_cast<std::size_t>(largest));
    std::size_t next = 0;
    for (int done = 0; done < total;)
    {
        // The sizes are used in rotation, starting over with each call, and the last block is
        // shortened to end exactly at total.
        const int n = std::min(blocks[next++ % blocks.size()], total - done);
        m.processStereo(silence.data(), silence.data(), out.data() + done, right.data(), n);
        // Both channels must carry the same click, so callers need only the left one.
        for (int i = 0; i < n; ++i)
            EXPECT_EQ(right[static_cast<std::size_t>(i)], out[static_cast<std::size_t>(done + i)]);
        done += n;
    }
    return out;
}

// The click sound the player holds, rendered through the player after adoption.
std::vector<double> clickOf(const AudioPlayerMono<double>& player)
{
    const SamplePlayer<double>& s = player.getCurrent();
    return std::vector<double>(s.getData(), s.getData() + s.getLength());
}

// What the output must be: beat k starts on its sample, the accent on every
// numerator-th beat, each click cut where the next starts.
std::vector<double> expectedClicks(const std::vector<std::int64_t>& starts, int numerator, int total,
                                   const std::vector<double>& accent, const std::vector<double>& normal,
                                   double gain = 1.0)
{
    std::vector<double> out(static_cast<std::size_t>(total), 0.0);
    for (std::size_t k = 0; k < starts.size(); ++k)
    {
        const auto& sound = (k % static_cast<std::size_t>(numerator) == 0) ? accent : normal;
        // The next beat ends the current click, and the last click may run to the end of the
        // output. At 960 BPM and 44100 Hz a beat lasts 2756 samples, so the 4411-sample click is
        // cut.
        const std::int64_t end = k + 1 < starts.size() ? starts[k + 1] : total;
        for (std::int64_t i = starts[k]; i < end && i < total && i - starts[k] < static_cast<std::int64_t>(sound.size());
             ++i)
            out[static_cast<std::size_t>(i)] = sound[static_cast<std::size_t>(i - starts[k])] * gain;
    }
    return out;
}

// Beat k starts at trunc(k * L), L = rate * 60 * 4 / (bpm * denominator), in exact integers.
std::vector<std::int64_t> beatStarts(std::int64_t rate, std::int64_t bpm, std::int64_t denominator, int total)
{
    std::vector<std::int64_t> starts;
    for (std::int64_t k = 0;; ++k)
    {
        // Multiplies before dividing, so rounding errors do not add up from beat to beat. At 97
        // BPM and 44100 Hz L is 27278.35 and beat 3 starts at 81835; adding three truncated
        // lengths would give 81834.
        const std::int64_t s = k * rate * 240 / (bpm * denominator);
        if (s >= total)
            return starts;
        starts.push_back(s);
    }
}

struct TimingCase
{
    const char* name;
    int bpm;
    int rate;
    std::vector<int> blocks;
};

class ClickTiming : public ::testing::TestWithParam<TimingCase>
{
};

TEST_P(ClickTiming, EveryClickLandsOnItsSample)
{
    const TimingCase& c = GetParam();
    Metronome m("Metronome", static_cast<float>(c.rate));
    m.setMetadataValue("Bpm", Variant(static_cast<double>(c.bpm)));
    // Nine seconds hold at least nine beats even at 60 BPM, so accents on beats 0, 4 and 8 are
    // covered.
    const int total = c.rate * 9;
    const auto out = run(m, total, c.blocks);
    const auto starts = beatStarts(c.rate, c.bpm, 4, total);
    const auto expected =
        expectedClicks(starts, 4, total, clickOf(m.getAccentPlayer()), clickOf(m.getNormalPlayer()));
    // With the gain at 1 the samples must match exactly, so a click that is off by one sample
    // fails here, and the message names the place.
    for (int i = 0; i < total; ++i)
        ASSERT_EQ(out[static_cast<std::size_t>(i)], expected[static_cast<std::size_t>(i)]) << "sample " << i;
}

// The block sizes aim at the edges: 441 divides the 22050-sample beat, so beats fall on block
// boundaries; 8192 exceeds the 6000-sample beat, so one block can hold two starts; the mixed sizes
// include a block of a single sample.
INSTANTIATE_TEST_SUITE_P(
    Metronome, ClickTiming,
    ::testing::Values(TimingCase { "Bpm60", 60, 44100, { 512 } },
                      TimingCase { "Bpm120BeatOnBlockEnd", 120, 44100, { 441 } },
                      TimingCase { "Bpm133", 133, 44100, { 256 } },
                      TimingCase { "Bpm133OddBlocks", 133, 48000, { 1, 7, 300, 64, 1023 } },
                      TimingCase { "Bpm97Fractional", 97, 44100, { 128 } },
                      TimingCase { "Bpm960", 960, 44100, { 512 } },
                      TimingCase { "Bpm960BlocksLongerThanABeat", 960, 96000, { 8192 } },
                      TimingCase { "Bpm120At96k", 120, 96000, { 480 } }),
    [](const auto& info) { return info.param.name; });

TEST(Metronome, SignatureChangeAccentsTheNextMultipleOfTheNewNumerator)
{
    Metronome m("Metronome", 44100.0f);
    // Runs 100 samples into beat 2, so the signature changes while that beat's click is sounding.
    auto out = run(m, 22050 * 2 + 100, { 256 });
    // Only the numerator changes, so the beat grid stays at 22050 samples and the beat count goes
    // on. Just the choice of accents differs from here.
    ASSERT_TRUE(m.setMetadataValue("Signature", Variant("3/4")).ok);
    const auto rest = run(m, 22050 * 5, { 256 });
    out.insert(out.end(), rest.begin(), rest.end());

    const auto accent = clickOf(m.getAccentPlayer());
    const auto normal = clickOf(m.getNormalPlayer());
    // Beats 0 1 in 4/4, then beat 2 normal, beat 3 a multiple of 3: accent, and so on.
    std::vector<double> expected(out.size(), 0.0);
    // 1 marks an accent. The eighth beat starts at 154350, 100 samples before the end of the
    // output, so its click is only partly compared.
    const int kinds[] = { 1, 0, 0, 1, 0, 0, 1, 0 };
    for (int k = 0; k < 8; ++k)
    {
        const auto& sound = kinds[k] ? accent : normal;
        for (std::size_t i = 0; i < sound.size() && k * 22050 + i < expected.size(); ++i)
            expected[k * 22050 + i] = sound[i];
    }
    for (std::size_t i = 0; i < out.size(); ++i)
        ASSERT_EQ(out[i], expected[i]) << "sample " << i;
}

TEST(Metronome, ShorterBeatAfterASignatureChangeComesWithinOneNewBeat)
{
    // 60 BPM 4/4: 44100 samples to wait; 4/64 shortens the beat to 2756.25.
    Metronome m("Metronome", 44100.0f);
    m.setMetadataValue("Bpm", Variant(60.0));
    auto out = run(m, 1000, { 500 });
    // 43100 samples of the old beat are still to come; the change has to cut that wait to one new
    // beat of 2756 samples.
    ASSERT_TRUE(m.setMetadataValue("Signature", Variant("4/64")).ok);
    EXPECT_EQ(m.getSamplesPerBeat(), 2756);
    EXPECT_LE(m.getCountdown(), m.getSamplesPerBeat());
    const auto rest = run(m, 20000, { 500 });
    out.insert(out.end(), rest.begin(), rest.end());

    const auto accent = clickOf(m.getAccentPlayer());
    const auto normal = clickOf(m.getNormalPlayer());
    // Beat 1 at 1000 + 2756; then beats of 2756 or 2757 samples; beat 4 accented.
    std::vector<std::int64_t> starts { 0 };
    // The length 2756.25 is kept as 11025 / 4 and truncated only after the multiplication: k = 3
    // gives 8268 and k = 4 gives 11025, a beat of 2757 samples after shorter ones.
    for (std::int64_t k = 0; 3756 + k * 11025 / 4 < static_cast<std::int64_t>(out.size()); ++k)
        starts.push_back(3756 + k * 11025 / 4);
    const auto expected = expectedClicks(starts, 4, static_cast<int>(out.size()), accent, normal);
    EXPECT_EQ(out, expected);
    for (double v : out)
        ASSERT_TRUE(std::isfinite(v));
}

// For a rejected value, numerator and denominator hold the initial 4/4, which has to remain in
// force.
struct SignatureCase
{
    const char* name;
    Variant value;
    bool valid;
    int numerator;
    int denominator;
};

class Signatures : public ::testing::TestWithParam<SignatureCase>
{
};

TEST_P(Signatures, ValidateAndClamp)
{
    const SignatureCase& c = GetParam();
    Metronome m("Metronome", 44100.0f);
    const Result r = m.setMetadataValue("Signature", c.value);
    EXPECT_EQ(r.ok, c.valid);
    EXPECT_EQ(r.message, String(c.valid ? "OK" : "KO"));
    EXPECT_EQ(m.getNumerator(), c.numerator);
    EXPECT_EQ(m.getDenominator(), c.denominator);
}

// Out-of-range numbers are accepted and clamped: 4/0 becomes 4/1 and 100/4 becomes 64/4. Spaces
// are ignored and 3.5 is cut to 3. Text of another shape, or a value that is not text, is refused.
INSTANTIATE_TEST_SUITE_P(
    Metronome, Signatures,
    ::testing::Values(SignatureCase { "SixEight", Variant("6/8"), true, 6, 8 },
                      SignatureCase { "ZeroDenominator", Variant("4/0"), true, 4, 1 },
                      SignatureCase { "HugeNumerator", Variant("100/4"), true, 64, 4 },
                      SignatureCase { "Spaces", Variant(" 3 / 4 "), true, 3, 4 },
                      SignatureCase { "Fraction", Variant("3.5/4"), true, 3, 4 },
                      SignatureCase { "OneBeat", Variant("1/4"), true, 1, 4 },
                      SignatureCase { "TwoSlashes", Variant("3/4/4"), false, 4, 4 },
                      SignatureCase { "NoSlash", Variant("3-4"), false, 4, 4 },
                      SignatureCase { "Letter", Variant("a/4"), false, 4, 4 },
                      SignatureCase { "EmptyNumerator", Variant("/4"), false, 4, 4 },
                      SignatureCase { "NumberValue", Variant(3.0), false, 4, 4 }),
    [](const auto& info) { return info.param.name; });

TEST(Metronome, SixEightGivesEighthNoteBeatsWithAnAccentOnEverySixth)
{
    Metronome m("Metronome", 44100.0f);
    m.setMetadataValue("Signature", Variant("6/8"));
    // The denominator sets the beat: 44100 * 240 / (120 * 8) = 11025 samples.
    EXPECT_EQ(m.getSamplesPerBeat(), 11025);
    // Thirteen beats reach the accents on beats 0, 6 and 12.
    const int total = 11025 * 13;
    const auto out = run(m, total, { 512 });
    const auto expected = expectedClicks(beatStarts(44100, 120, 8, total), 6, total, clickOf(m.getAccentPlayer()),
                                         clickOf(m.getNormalPlayer()));
    EXPECT_EQ(out, expected);
}

// samplesPerBeat is the length in force after the call; a refused tempo leaves the 22050 samples
// of the initial 120 BPM.
struct TempoCase
{
    const char* name;
    Variant bpm;
    bool accepted;
    int samplesPerBeat;
};

class TempoLimits : public ::testing::TestWithParam<TempoCase>
{
};

TEST_P(TempoLimits, KeepTheBeatLengthDefined)
{
    const TempoCase& c = GetParam();
    Metronome m("Metronome", 44100.0f);
    EXPECT_EQ(m.setMetadataValue("Bpm", c.bpm).ok, c.accepted);
    EXPECT_EQ(m.getSamplesPerBeat(), c.samplesPerBeat);
    for (double v : run(m, 30000, { 512 }))
        ASSERT_TRUE(std::isfinite(v));
}

// The two extreme lengths show the limits: 1323000 samples is 2 BPM, and 2756 is 960 BPM. Zero and
// negative tempos are raised to the lower limit, while NaN, infinity and text are refused.
INSTANTIATE_TEST_SUITE_P(
    Metronome, TempoLimits,
    ::testing::Values(TempoCase { "Zero", Variant(0.0), true, 1323000 },
                      TempoCase { "Negative", Variant(-40.0), true, 1323000 },
                      TempoCase { "IntegerTempo", Variant(100), true, 26460 },
                      TempoCase { "Huge", Variant(1e12), true, 2756 },
                      TempoCase { "NotANumber", Variant(std::nan("")), false, 22050 },
                      TempoCase { "Infinite", Variant(HUGE_VAL), false, 22050 },
                      TempoCase { "Text", Variant("fast"), false, 22050 }),
    [](const auto& info) { return info.param.name; });

TEST(Metronome, HostTempoOutsideTheRangeIsClampedAndRestartsTheBar)
{
    Metronome m("Metronome", 44100.0f);
    // The order matters for NaN: the tempo before it is the lower limit, yet the result is 22050,
    // so NaN selects 120 BPM here instead of keeping the last tempo.
    for (auto [bpm, length] : { std::pair { 0.0f, 1323000 }, std::pair { -1.0f, 1323000 },
                                std::pair { NAN, 22050 }, std::pair { 5000.0f, 2756 }, std::pair { 100.0f, 26460 } })
    {
        // Moves the count away from the start of the bar, so that the zeros checked below come
        // from setTempo().
        run(m, 1000, { 500 });
        m.setTempo(bpm);
        EXPECT_EQ(m.getSamplesPerBeat(), length) << bpm;
        EXPECT_EQ(m.getCountdown(), 0);
        EXPECT_EQ(m.getBeat(), 0);
    }
}

TEST(Metronome, LevelScalesTheClick)
{
    Metronome m("Metronome", 44100.0f);
    m.setParameterValue(Metronome::levelParameter, 0.0f);
    // The lowest level is -18 dB, a gain of 10^-0.9, so the click is quiet but not mute.
    EXPECT_NEAR(m.getLevelGain(), 0.12589254117941673, 1e-12);
    const auto out = run(m, 22050 * 2, { 512 });
    const auto expected = expectedClicks({ 0, 22050 }, 4, 22050 * 2, clickOf(m.getAccentPlayer()),
                                         clickOf(m.getNormalPlayer()), std::pow(10.0, -0.9));
    for (std::size_t i = 0; i < out.size(); ++i)
        ASSERT_NEAR(out[i], expected[i], 1e-15) << i;
}

TEST(Metronome, ResetStartsABarOnTheNextSample)
{
    Metronome m("Metronome", 44100.0f);
    // Stops between beats 1 and 2, after the click of beat 1 has ended at 26461, so the sound that
    // follows can only come from the reset.
    run(m, 30000, { 333 });
    m.reset();
    // The ten samples must be the opening of the accent, so the reset restarts both the count and
    // the sound.
    const auto out = run(m, 10, { 10 });
    const auto accent = clickOf(m.getAccentPlayer());
    EXPECT_EQ(out, std::vector<double>(accent.begin(), accent.begin() + 10));
    EXPECT_NE(out[0], 0.0);
}

TEST(Metronome, BlockStartingFortySamplesBeforeABeatKeepsTheTailThenClicks)
{
    Metronome m("Metronome", 44100.0f);
    // Stops at sample 22010; the next beat is due at 22050, in the middle of the following
    // 64-sample block.
    run(m, 22050 - 40, { 1000 });
    EXPECT_EQ(m.getCountdown(), 40);
    const auto out = run(m, 64, { 64 });
    const auto normal = clickOf(m.getNormalPlayer());
    for (int i = 0; i < 40; ++i)
        EXPECT_EQ(out[static_cast<std::size_t>(i)], 0.0); // the 100 ms accent has ended
    for (int i = 40; i < 64; ++i)
        EXPECT_EQ(out[static_cast<std::size_t>(i)], normal[static_cast<std::size_t>(i - 40)]);
}

TEST(Metronome, RateChangeResamplesTheClicksAndRestartsTheBar)
{
    Metronome m("Metronome", 44100.0f);
    run(m, 5000, { 500 });
    m.setSampleRate(48000.0f);
    // Half a second at the new rate, available right after the change and before any block is
    // processed.
    EXPECT_EQ(m.getSamplesPerBeat(), 24000);
    const int total = 48000 * 2;
    const auto out = run(m, total, { 480 });
    EXPECT_EQ(m.getAccentPlayer().getCurrent().getLength(), 4802);
    // The expected starts count from 0, which holds only if the rate change restarts the bar; the
    // 5000 samples already played must leave no offset.
    const auto expected = expectedClicks(beatStarts(48000, 120, 4, total), 4, total, clickOf(m.getAccentPlayer()),
                                         clickOf(m.getNormalPlayer()));
    EXPECT_EQ(out, expected);
}

TEST(Metronome, BypassPassesTheInputAndFreezesTheCount)
{
    Metronome m("Metronome", 44100.0f);
    run(m, 10000, { 500 });
    // 22050 - 10000 = 12050 samples to go.
    const int countdown = m.getCountdown();
    m.setParameterValue(Metronome::statusParameter, 0.0f);
    EXPECT_EQ(m.getProcessingMode(), ProcessingMode::Bypass);
    std::vector<double> in(500, 0.25), out(500);
    m.processMono(in.data(), out.data(), 500);
    // The input is a constant 0.25 and not silence, so equality shows that the signal is passed on
    // with no click added.
    EXPECT_EQ(out, in);
    EXPECT_EQ(m.getCountdown(), countdown);
    m.setParameterValue(Metronome::statusParameter, 1.0f);
    m.processMono(in.data(), out.data(), 500);
    // Counting resumes where it stopped: one block of 500 brings it to 11550.
    EXPECT_EQ(m.getCountdown(), countdown - 500);
}

TEST(Metronome, BlocksLargerThanTheAnnouncedSizeStayInsideTheClickBuffer)
{
    Metronome m("Metronome", 44100.0f);
    // Announces 64 samples, while the call below passes 4096 at once.
    m.setBlockSize(64);
    std::vector<double> in(4096, 0.0), out(4096);
    m.processMono(in.data(), out.data(), 4096);
    const auto accent = clickOf(m.getAccentPlayer());
    // 4096 is less than the click's 4411 samples, so the whole output is one unbroken stretch of
    // the accent. A gap or repeat at an inner 64-sample boundary would show up here.
    EXPECT_EQ(out, std::vector<double>(accent.begin(), accent.begin() + 4096));
}
} // namespace
} // namespace Corvane
