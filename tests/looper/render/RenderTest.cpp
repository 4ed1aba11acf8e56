/*
 * Renders projects through the engine's renderProject and reads the WAV files back to check
 * length, format, level, mixing, rate conversion and what a failed render leaves behind. The tests
 * put takes with known sample values on the tracks of a fresh 44.1 kHz engine, so each expected
 * sample can be worked out by hand. Ranges are given in engine positions and include both ends. An
 * event log listens from construction to destruction, which lets a test check whether a render was
 * announced as well as what it wrote.
 */
#include "core/audio/Resample.h"
#include "looper/LooperTestSupport.h"
#include "support/FileSizeLimit.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
class RenderTest : public testing::Test
{
protected:
    RenderTest() : engine(LooperTest::makeEngine(44100.0f)) { engine->addActionListener(&log); }
    // log is declared after engine and so is destroyed before it; it has to be detached here,
    // while both still exist.
    ~RenderTest() override { engine->removeActionListener(&log); }

    juce::File file(const char* name) const { return juce::File(juce::String(folder / name)); }
    // Action messages arrive through the message queue, so it is pumped before the log is read.
    // The log is not cleared: the list covers everything since the fixture was built.
    juce::StringArray events()
    {
        LooperTest::pumpMessages();
        return log.events;
    }

    Corvane::test::TempFolder folder;
    std::unique_ptr<VorloAudioProcessor> engine;
    LooperTest::EventLog log;
};

// 2^23 steps lie between zero and full scale. Sums of several tracks are allowed two steps.
constexpr float quantum = 1.0f / 8388608.0f; // one step of 24-bit PCM
} // namespace

TEST_F(RenderTest, LengthAndFormatFollowTheRangeAndTheRate)
{
    // Opposite signs tell the channels apart, and 50000 samples reach past the rendered range, so
    // no take edge falls inside it.
    engine->getTrack(0).addTake(LooperTest::constantTake(0, 50000, 0.25f, -0.25f), false);
    // Positions 0..44099 are exactly one second at the engine's rate, so the expected frame count
    // equals the target rate.
    for (const auto& [rate, frames] : { std::pair<float, int> { 44100.0f, 44100 }, { 48000.0f, 48000 },
                                        { 88200.0f, 88200 }, { 96000.0f, 96000 } })
    {
        // The name is the same in each pass, so the later renders also replace an existing file.
        const juce::File out = file("take.wav");
        ASSERT_TRUE(engine->renderProject(out, 0, 44099, rate).wasOk()) << rate;
        const auto wav = LooperTest::readWav(out);
        ASSERT_TRUE(wav.read);
        EXPECT_EQ(wav.audio.getNumSamples(), frames) << rate;
        EXPECT_EQ(wav.numChannels, 2);
        EXPECT_EQ(wav.bitsPerSample, 24);
        EXPECT_FALSE(wav.floatingPoint);
        EXPECT_EQ(wav.sampleRate, rate);
        // Away from the edges the level comes through the conversion unchanged.
        EXPECT_NEAR(wav.audio.getSample(0, frames / 2), 0.25f, 1e-4f);
        EXPECT_NEAR(wav.audio.getSample(1, frames / 2), -0.25f, 1e-4f);
    }
    EXPECT_EQ(events(), (juce::StringArray { "VorloAudioProcessor_ProjectRenderStarted", "VorloAudioProcessor_ProjectRenderEnded",
                                             "VorloAudioProcessor_ProjectRenderStarted", "VorloAudioProcessor_ProjectRenderEnded",
                                             "VorloAudioProcessor_ProjectRenderStarted", "VorloAudioProcessor_ProjectRenderEnded",
                                             "VorloAudioProcessor_ProjectRenderStarted", "VorloAudioProcessor_ProjectRenderEnded" }));
}

// A range in the middle starts at its first position; an end of 0 or less is the end of the last take.
TEST_F(RenderTest, RangesAndTheWholeProject)
{
    // Sample k holds k / 1024, which 24 bits store exactly, so a value read back names the source
    // position it came from.
    auto ramp = std::make_shared<AudioTake::Audio>(2, 900);
    for (int k = 0; k < 900; ++k)
        for (int c = 0; c < 2; ++c)
            ramp->setSample(c, k, k / 1024.0f);
    engine->getTrack(0).addTake(AudioTake::finishedAt(ramp, 100), false);
    // Covers 2000..2999; the offset of -400 moves the visible end to 2599, which makes the whole
    // project 2600 samples long.
    auto trimmed = LooperTest::constantTake(2000, 1000, 0.5f, 0.5f);
    trimmed->endIndexOffset = -400;
    engine->getTrack(1).addTake(trimmed, false);

    const juce::File out = file("range.wav");
    // The ramp starts at 100, so the first sample of 500..599 must be ramp sample 400, or
    // 0.390625.
    ASSERT_TRUE(engine->renderProject(out, 500, 599, 44100.0f).wasOk());
    auto wav = LooperTest::readWav(out);
    ASSERT_EQ(wav.audio.getNumSamples(), 100);
    for (int i = 0; i < 100; ++i)
        ASSERT_NEAR(wav.audio.getSample(0, i), (500 + i - 100) / 1024.0f, quantum) << i;

    for (const int end : { 0, -1 })
    {
        ASSERT_TRUE(engine->renderProject(out, 0, end, 44100.0f).wasOk());
        wav = LooperTest::readWav(out);
        EXPECT_EQ(wav.audio.getNumSamples(), 2600) << "0 .. the trimmed take's visible end 2599";
        EXPECT_NEAR(wav.audio.getSample(0, 2599), 0.5f, quantum);
    }
}

TEST_F(RenderTest, AnEmptyOrReversedRangeTouchesNothing)
{
    const juce::File out = file("old.wav");
    ASSERT_TRUE(out.replaceWithText("old contents"));
    // There are no takes, so the two ranges ending at 0 or less resolve to an empty project; the
    // others are reversed or start below zero.
    for (const auto& [start, end] : { std::pair<int, int> { 0, -1 }, { 0, 0 }, { 10, 5 }, { -1, 100 } })
    {
        const juce::Result r = engine->renderProject(out, start, end, 44100.0f);
        EXPECT_TRUE(r.failed());
        EXPECT_EQ(r.getErrorMessage(), juce::String("Invalid render time selection"));
    }
    EXPECT_EQ(out.loadFileAsString(), juce::String("old contents"));
    // The range is rejected before the start event, unlike a write error, which comes after it.
    EXPECT_TRUE(events().isEmpty());
}

// Solo, mute, level and pan of each track count; the engine's solo mask does not.
TEST_F(RenderTest, EveryTrackIsMixedByItsOwnSettingsOnly)
{
    // Distinct powers of two: the sum shows which tracks went into it.
    const float values[] = { 0.25f, 0.125f, 0.0625f, 0.03125f };
    for (int t = 0; t < 4; ++t)
        engine->getTrack(t).addTake(LooperTest::constantTake(0, 1000, values[t], values[t]), false);
    engine->getTrack(1).setSolo(true);  // silences 0 and 3 while playing, not in the file
    engine->getTrack(2).setMute(true);  // silent in the file
    engine->getTrack(3).setMute(true);
    engine->getTrack(3).setSolo(true);  // soloed: heard although muted
    engine->getTrack(0).setPan(0.5f);   // right at unity, left at half
    // Makes sure the solo mask is really active; otherwise the mix below would not show that
    // rendering ignores it.
    ASSERT_TRUE(engine->isSilencedBySolo(0));

    const juce::File out = file("mix.wav");
    ASSERT_TRUE(engine->renderProject(out, 0, 999, 44100.0f).wasOk());
    const auto wav = LooperTest::readWav(out);
    // Left is track 0 halved by its pan, plus tracks 1 and 3: 0.28125. Right has track 0 in full:
    // 0.40625. Track 2 would add 0.0625 if its mute were ignored.
    EXPECT_NEAR(wav.audio.getSample(0, 500), 0.125f + 0.125f + 0.03125f, 2 * quantum);
    EXPECT_NEAR(wav.audio.getSample(1, 500), 0.25f + 0.125f + 0.03125f, 2 * quantum);

    engine->getTrack(1).setLevel(1.0f); // +12 dB
    ASSERT_TRUE(engine->renderProject(out, 0, 999, 44100.0f).wasOk());
    // The expected value takes the gain from the track itself, so this checks that the level is
    // applied, not the curve behind it.
    EXPECT_NEAR(LooperTest::readWav(out).audio.getSample(1, 500),
                0.25f + 0.125f * engine->getTrack(1).getGain() + 0.03125f, 2 * quantum);
}

TEST_F(RenderTest, TheNewerOfOverlappingTakesWinsAndNothingIsNormalisedOrLimited)
{
    // Position 250 has the first take alone, 750 both takes of track 0, and 1250 the newer one
    // plus track 1. Adding overlapping takes would give 0.55 at 750 instead of 0.45.
    engine->getTrack(0).addTake(LooperTest::constantTake(0, 1000, 0.1f, 0.1f), false);
    engine->getTrack(0).addTake(LooperTest::constantTake(500, 1000, 0.45f, 0.45f), false);
    engine->getTrack(1).addTake(LooperTest::constantTake(1000, 500, 0.45f, 0.45f), false);
    const juce::File out = file("overlap.wav");
    ASSERT_TRUE(engine->renderProject(out, 0, 1499, 44100.0f).wasOk());
    const auto wav = LooperTest::readWav(out);
    EXPECT_NEAR(wav.audio.getSample(0, 250), 0.1f, quantum);
    EXPECT_NEAR(wav.audio.getSample(0, 750), 0.45f, quantum);
    EXPECT_NEAR(wav.audio.getSample(0, 1250), 0.9f, 2 * quantum);
}

// At another rate the file holds the conversion of the whole mix at the engine's rate.
TEST_F(RenderTest, AnotherRateIsTheConversionOfTheMix)
{
    engine->getTrack(0).addTake(LooperTest::sineTake(0, 30000, 1000.0 / 44100.0, 0.5f), false);
    engine->getTrack(1).addTake(LooperTest::sineTake(10000, 30000, 3000.0 / 44100.0, 0.25f), false);
    const juce::File out = file("converted.wav");
    ASSERT_TRUE(engine->renderProject(out, 0, 39999, 96000.0f).wasOk());
    const auto wav = LooperTest::readWav(out);
    // 40000 samples become 87074.83 at 96 kHz, rounded up to 87075 so that the tail is kept.
    const int n = static_cast<int>(std::ceil(40000.0 * 96000.0 / 44100.0));
    ASSERT_EQ(wav.audio.getNumSamples(), n);

    std::vector<float> mix(40000, 0.0f), expected(static_cast<size_t>(n));
    // Rebuilds the mix by hand: the first sine alone up to 9999, both up to 29999, then the second
    // alone. The second one's phase counts from its own start at 10000.
    for (int i = 0; i < 40000; ++i)
    {
        if (i < 30000)
            mix[static_cast<size_t>(i)] += 0.5f * static_cast<float>(std::sin(2.0 * juce::MathConstants<double>::pi * 1000.0 / 44100.0 * i));
        if (i >= 10000)
            mix[static_cast<size_t>(i)] += 0.25f * static_cast<float>(std::sin(2.0 * juce::MathConstants<double>::pi * 3000.0 / 44100.0 * (i - 10000)));
    }
    // The reference converts the mix in one piece, so seams between separately converted blocks
    // would show up as a difference.
    ASSERT_TRUE(Corvane::resample(mix.data(), 40000, expected.data(), n, 44100.0f, 96000.0f).ok);
    float worst = 0.0f;
    for (int i = 0; i < n; ++i)
        worst = std::max(worst, std::abs(wav.audio.getSample(0, i) - expected[static_cast<size_t>(i)]));
    EXPECT_LT(worst, 1e-5f);
}

// A failed render leaves the old file; the render was announced, so it ends too.
TEST_F(RenderTest, AFailedRenderKeepsTheOldTarget)
{
    engine->getTrack(0).addTake(LooperTest::constantTake(0, 441000, 0.25f, 0.25f), false);
    const juce::File out = file("keep.wav");
    ASSERT_TRUE(out.replaceWithText("old contents"));
    {
        // The audio alone needs 441000 * 2 * 3 = 2646000 bytes, so writing fails partway. The
        // inner scope lifts the limit before the checks that follow.
        Corvane::test::ScopedFileSizeLimit limit(100000);
        const juce::Result r = engine->renderProject(out, 0, 440999, 44100.0f);
        EXPECT_TRUE(r.failed());
        EXPECT_EQ(r.getErrorMessage(), juce::String("Error writing file"));
    }
    EXPECT_EQ(out.loadFileAsString(), juce::String("old contents"));
    EXPECT_EQ(juce::File(juce::String(folder.path)).getNumberOfChildFiles(juce::File::findFiles), 1) << "no temporary left";

    // A directory in the target's place is the second way to fail; it must survive as well.
    const juce::File folderTarget = file("folder.wav");
    ASSERT_TRUE(folderTarget.createDirectory().wasOk());
    EXPECT_EQ(engine->renderProject(folderTarget, 0, 100, 44100.0f).getErrorMessage(), juce::String("Error writing file"));
    EXPECT_TRUE(folderTarget.isDirectory());
    EXPECT_EQ(events(), (juce::StringArray { "VorloAudioProcessor_ProjectRenderStarted", "VorloAudioProcessor_ProjectRenderEnded",
                                             "VorloAudioProcessor_ProjectRenderStarted", "VorloAudioProcessor_ProjectRenderEnded" }));
}
