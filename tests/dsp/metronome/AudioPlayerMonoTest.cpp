/*
 * Checks the built-in click images and the player that decodes, resamples and plays them. The
 * images are compared field by field with the expected WAV header, and the rendered audio with the
 * synthesis function that describes the click. A loaded sound waits as pending until render()
 * takes it up, so the tests render before they look at getCurrent(). A failed load must disturb
 * neither silence nor a sound that was loaded earlier.
 */
#include "dsp/metronome/AudioPlayerMono.h"
#include "dsp/metronome/ClickSounds.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace Corvane
{
namespace
{
// Reads a little-endian value byte by byte, so neither the alignment of p nor the byte order of
// the machine matters. The casts come before the shifts, because a byte would otherwise be
// promoted to int and could overflow at << 24.
uint32 read32(const uint8* p)
{
    return static_cast<uint32>(p[0]) | static_cast<uint32>(p[1]) << 8 | static_cast<uint32>(p[2]) << 16
           | static_cast<uint32>(p[3]) << 24;
}

TEST(ClickSounds, AreSixteenBitMonoImagesOf4411Frames)
{
    for (const uint8* image : { ClickSounds::getAccentImage(), ClickSounds::getNormalImage() })
    {
        EXPECT_EQ(std::memcmp(image, "RIFF", 4), 0);
        // The RIFF size counts everything after its own field: 36 header bytes plus 8822 bytes of
        // samples.
        EXPECT_EQ(read32(image + 4), 8858u);
        EXPECT_EQ(std::memcmp(image + 8, "WAVEfmt ", 8), 0);
        EXPECT_EQ(read32(image + 16), 16u);
        // Two 16-bit fields read at once: format 1 (PCM) in the low half, one channel in the high
        // half.
        EXPECT_EQ(read32(image + 20), 1u | (1u << 16));
        EXPECT_EQ(read32(image + 24), 44100u);
        // Bytes per second: 44100 frames of 2 bytes.
        EXPECT_EQ(read32(image + 28), 88200u);
        // Again two fields: 2 bytes per frame and 16 bits per sample.
        EXPECT_EQ(read32(image + 32), 2u | (16u << 16));
        EXPECT_EQ(std::memcmp(image + 36, "data", 4), 0);
        // 4411 frames of 2 bytes each.
        EXPECT_EQ(read32(image + 40), 8822u);
    }
    // Skips the 44 header bytes, which are alike, and compares only the samples.
    EXPECT_NE(std::memcmp(ClickSounds::getAccentImage() + 44, ClickSounds::getNormalImage() + 44, 8822), 0);
}

TEST(ClickSounds, StartAtOnceAndEndInSilence)
{
    EXPECT_NE(ClickSounds::synthesise(0, ClickSounds::accentFrequency, 1.0), 0.0);
    // The last frame is exactly zero, so the sound does not stop with a step.
    EXPECT_EQ(ClickSounds::synthesise(ClickSounds::numFrames - 1, ClickSounds::accentFrequency, 1.0), 0.0);
    for (int i = 0; i < ClickSounds::numFrames; ++i)
        ASSERT_LE(std::abs(ClickSounds::synthesise(i, ClickSounds::accentFrequency, ClickSounds::accentAmplitude)),
                  ClickSounds::accentAmplitude);
}

TEST(AudioPlayerMono, PlaysTheWholeClickAtItsOwnRate)
{
    AudioPlayerMono<double> player(44100.0f, false);
    const Result r = player.loadFromMemory(ClickSounds::getAccentImage(), ClickSounds::imageSize, true, true);
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.message, String("OK"));
    EXPECT_TRUE(player.hasPending());

    std::vector<double> out(5000);
    player.render(out.data(), 5000);
    EXPECT_EQ(player.getCurrent().getLength(), 4411);
    // getEnd() is the index of the last sample, one less than the length.
    EXPECT_EQ(player.getCurrent().getEnd(), 4410);
    for (int i = 0; i < 4411; ++i)
    {
        // The samples were scaled by 32767 and rounded when stored, but decoding divides by 32768,
        // so the expected value has to go through both steps.
        const double expected =
            std::lround(ClickSounds::synthesise(i, ClickSounds::accentFrequency, ClickSounds::accentAmplitude) * 32767.0)
            / 32768.0;
        ASSERT_NEAR(out[static_cast<std::size_t>(i)], expected, 1e-9) << i;
    }
    for (int i = 4411; i < 5000; ++i)
        ASSERT_EQ(out[static_cast<std::size_t>(i)], 0.0);
}

TEST(AudioPlayerMono, RateChangeResamplesTheClickAndKeepsItsDuration)
{
    AudioPlayerMono<double> player(44100.0f, false);
    player.loadFromMemory(ClickSounds::getNormalImage(), ClickSounds::imageSize, true, true);
    player.setSampleRate(48000.0f);
    // 4411 * 48000 / 44100 is 4801.09, rounded up to 4802 so that the tail is not cut.
    std::vector<double> out(4802);
    // One sample is enough to make the player take up the resampled sound; reset() below then goes
    // back to its start.
    player.render(out.data(), 1);
    EXPECT_EQ(player.getCurrent().getLength(), 4802);
    EXPECT_EQ(player.getCurrent().getEnd(), 4801);

    // The resampled click is the same sound: compare against the synthesis at 48 kHz
    // away from the onset and the end fade, where the band limit matters least.
    player.reset();
    player.render(out.data(), 4802);
    double error = 0.0;
    double power = 0.0;
    for (int i = 200; i < 4000; ++i)
    {
        // Maps sample i at 48 kHz to its position in 44.1 kHz frames: 4000 becomes 3675, still
        // inside the 4411 frames.
        const double t = i * 44100.0 / 48000.0;
        const double reference = ClickSounds::normalAmplitude * std::exp(-(t + 1.0) / (0.012 * 44100.0))
                                 * std::sin(2.0 * 3.141592653589793 * ClickSounds::normalFrequency * (t + 1.0) / 44100.0);
        error += (out[static_cast<std::size_t>(i)] - reference) * (out[static_cast<std::size_t>(i)] - reference);
        power += reference * reference;
    }
    // The error may hold at most a millionth of the signal's power.
    EXPECT_LT(10.0 * std::log10(error / power), -60.0);
}

TEST(AudioPlayerMono, UnreadableImageLeavesThePlayerAsItWas)
{
    AudioPlayerMono<double> player(44100.0f, false);
    // Only the first 20 bytes, so the image breaks off right after the size of the format chunk.
    std::vector<uint8> broken(ClickSounds::getAccentImage(), ClickSounds::getAccentImage() + 20);
    for (const auto& [image, size] : { std::pair<const void*, int> { broken.data(), 20 },
                                       std::pair<const void*, int> { nullptr, 100 },
                                       std::pair<const void*, int> { "not a sound file", 16 } })
    {
        const Result r = player.loadFromMemory(image, size, true, true);
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.message, String("Error loading file"));
    }
    // Filled with -1, so the zeros below prove that render() writes silence when it has no sound.
    std::vector<double> out(16, -1.0);
    player.render(out.data(), 16);
    EXPECT_EQ(out, std::vector<double>(16, 0.0));

    EXPECT_TRUE(player.loadFromMemory(ClickSounds::getAccentImage(), ClickSounds::imageSize, true, true).ok);
    // The bad load follows a good one that has not been rendered yet, and the good one must still
    // play.
    EXPECT_FALSE(player.loadFromMemory(broken.data(), 20, true, true).ok);
    player.render(out.data(), 16);
    EXPECT_NE(out[0], 0.0);
}

TEST(AudioPlayerMono, ResetRestartsTheSound)
{
    AudioPlayerMono<double> player(44100.0f, false);
    player.loadFromMemory(ClickSounds::getAccentImage(), ClickSounds::imageSize, true, true);
    std::vector<double> first(100), again(100);
    player.render(first.data(), 100);
    player.reset();
    player.render(again.data(), 100);
    EXPECT_EQ(first, again);
}
} // namespace
} // namespace Corvane
