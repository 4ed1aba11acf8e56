#include "looper/CompressedTakeFixtures.h"
#include "looper/TakeFileReader.h"
#include "looper/TakeFormats.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace
{
constexpr int heldFrames = 30000;
constexpr double fileRate = 44100.0;

struct LyingFile
{
    const char* name;
    // Writes the file into the folder; false when its encoder is missing.
    std::function<bool(const juce::File& folder, juce::File& out)> make;
    // What decodes of it: the frames written, give or take the codec's padding.
    int slack;
    // Lossless files give back the samples written.
    bool exact;
};

// The fixture lies as meant: a reader that trusts the header sees over a billion frames.
bool claimsBillions(juce::AudioFormat& format, const juce::File& file)
{
    std::unique_ptr<juce::AudioFormatReader> reader(format.createReaderFor(new juce::FileInputStream(file), true));
    return reader != nullptr && reader->lengthInSamples > 1000000000;
}

std::vector<LyingFile> lyingFiles()
{
    const auto audio = TakeFixtures::rampAudio(heldFrames);
    std::vector<LyingFile> files;
    files.push_back({ "FLAC claiming 2^36 frames",
                      [audio](const juce::File& folder, juce::File& out) {
                          const auto plain = folder.getChildFile("plain.flac");
                          juce::FlacAudioFormat flac;
                          if (!TakeFixtures::writeWith(flac, plain, audio, fileRate, 16, 0))
                              return false;
                          out = folder.getChildFile("lying.flac");
                          return TakeFixtures::writeBytes(out,
                                                          TakeFixtures::flacClaimingMostFrames(TakeFixtures::bytesOf(plain)))
                              && claimsBillions(flac, out);
                      },
                      0, true });
    files.push_back({ "Ogg Vorbis whose last page claims 2^32 frames",
                      [audio](const juce::File& folder, juce::File& out) {
                          const auto plain = folder.getChildFile("plain.ogg");
                          juce::OggVorbisAudioFormat ogg;
                          if (!TakeFixtures::writeWith(ogg, plain, audio, fileRate, 16, 5))
                              return false;
                          out = folder.getChildFile("lying.ogg");
                          return TakeFixtures::writeBytes(out,
                                                          TakeFixtures::oggClaimingMostFrames(TakeFixtures::bytesOf(plain)))
                              && claimsBillions(ogg, out);
                      },
                      4096, false });
    files.push_back({ "MP3 whose Xing frame claims 2^31 frames",
                      [audio](const juce::File& folder, juce::File& out) {
                          const auto wav = folder.getChildFile("plain.wav");
                          juce::WavAudioFormat format;
                          const auto mp3 = folder.getChildFile("plain.mp3");
                          if (!TakeFixtures::haveLame() || !TakeFixtures::writeWith(format, wav, audio, fileRate, 16, 0)
                              || !TakeFixtures::encodeMp3(wav, mp3))
                              return false;
                          const auto lying = TakeFixtures::mp3ClaimingMostFrames(TakeFixtures::bytesOf(mp3));
                          out = folder.getChildFile("lying.mp3");
                          return !lying.empty() && TakeFixtures::writeBytes(out, lying);
                      },
                      3000, false });
    return files;
}

class TakeFileReaderTest : public testing::Test
{
protected:
    juce::File dir() const { return juce::File(juce::String(folder.path)); }
    juce::AudioFormatManager& formats()
    {
        if (takeFormats.getNumKnownFormats() == 0)
            registerTakeFormats(takeFormats);
        return takeFormats;
    }
    juce::AudioFormatManager takeFormats;
    Corvane::test::TempFolder folder;
};

// A compressed header's length is never trusted: the take holds what decodes,
// and no more than the budget allows, which says it was cut.
TEST_F(TakeFileReaderTest, LyingCompressedHeadersGiveWhatDecodesWithinTheBound)
{
    const auto reference = TakeFixtures::rampAudio(heldFrames);
    for (const auto& c : lyingFiles())
    {
        SCOPED_TRACE(c.name);
        juce::File file;
        if (!c.make(dir(), file))
        {
            ADD_FAILURE() << "the lying file could not be made (lame, for the MP3, comes with scripts/setup-deps.sh)";
            continue;
        }

        juce::AudioBuffer<float> audio;
        double rate = 0;
        bool cut = true;
        TakeBudget plenty(fileRate);
        ASSERT_TRUE(readTakeFile(formats(), file, audio, rate, plenty, cut).ok);
        EXPECT_FALSE(cut);
        EXPECT_EQ(rate, fileRate);
        EXPECT_GE(audio.getNumSamples(), heldFrames - c.slack);
        EXPECT_LE(audio.getNumSamples(), heldFrames + c.slack);
        if (c.exact)
        {
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < heldFrames; ++i)
                    ASSERT_NEAR(audio.getSample(ch, i), reference.getSample(ch, i), 1.0f / 32768.0f) << ch << " " << i;
        }

        // A bound below the file: exactly the bound, and the take says it was cut.
        TakeBudget small(fileRate, 10000);
        ASSERT_TRUE(readTakeFile(formats(), file, audio, rate, small, cut).ok);
        EXPECT_TRUE(cut);
        EXPECT_EQ(audio.getNumSamples(), 10000);
        // Spent: the next take gets nothing and is cut too.
        EXPECT_FALSE(readTakeFile(formats(), file, audio, rate, small, cut).ok);
        EXPECT_TRUE(cut);
    }
}

// The bound counts frames at the engine's rate, where takes end up, across every take it serves.
TEST_F(TakeFileReaderTest, TheBoundIsSharedAndCountedAtTheEngineRate)
{
    juce::WavAudioFormat wav;
    const auto file = dir().getChildFile("take.wav");
    ASSERT_TRUE(TakeFixtures::writeWith(wav, file, TakeFixtures::rampAudio(heldFrames), fileRate, 16, 0));
    juce::AudioBuffer<float> audio;
    double rate = 0;
    bool cut = true;
    // 50000 frames at 88.2 kHz are 25000 of the file's.
    TakeBudget budget(2 * fileRate, 50000 + 2 * 20000);
    ASSERT_TRUE(readTakeFile(formats(), file, audio, rate, budget, cut).ok);
    EXPECT_FALSE(cut);
    EXPECT_EQ(audio.getNumSamples(), heldFrames);
    ASSERT_TRUE(readTakeFile(formats(), file, audio, rate, budget, cut).ok);
    EXPECT_TRUE(cut);
    EXPECT_EQ(audio.getNumSamples(), 90000 / 2 - heldFrames);
}

// Streams on which JUCE's own MP3 decoder writes past its arrays: decoded (or
// refused) within bounds, every sample finite. The sanitizer builds see it.
TEST_F(TakeFileReaderTest, CraftedIntensityStereoMp3sStayWithinTheDecoder)
{
    struct Case
    {
        std::uint32_t seed;
        bool midSide;
    };
    for (const Case c : { Case { 0, true }, Case { 1, false } })
    {
        SCOPED_TRACE(c.midSide ? "intensity and mid/side stereo" : "intensity stereo");
        const auto file = dir().getChildFile("crafted.mp3");
        ASSERT_TRUE(TakeFixtures::writeBytes(file, TakeFixtures::intensityStereoFrames(c.seed, c.midSide)));
        juce::AudioBuffer<float> audio;
        double rate = 0;
        bool cut = false;
        TakeBudget budget(fileRate);
        if (!readTakeFile(formats(), file, audio, rate, budget, cut).ok)
            continue;
        EXPECT_FALSE(cut);
        EXPECT_LE(audio.getNumSamples(), 8 * 1152);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < audio.getNumSamples(); ++i)
                ASSERT_TRUE(std::isfinite(audio.getSample(ch, i))) << ch << " " << i;
    }
}
} // namespace
