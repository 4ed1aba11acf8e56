/*
 * Builds two complete WAV images in memory, so that the clicks can go through the same loader as a
 * sound file. makeImage writes the header byte by byte and then the quantised output of
 * synthesise. Each getter keeps its image in a function-local static, built on the first call and
 * valid until the program ends.
 */
#include "dsp/metronome/ClickSounds.h"

#include <array>
#include <cmath>
#include <numbers>

namespace Corvane
{
namespace
{
using Image = std::array<uint8, ClickSounds::imageSize>;

// Stores the low byte first, as RIFF requires, whatever the byte order of the machine.
void put32(Image& image, int at, uint32 v)
{
    for (int i = 0; i < 4; ++i)
        image[static_cast<std::size_t>(at + i)] = static_cast<uint8>(v >> (8 * i));
}

void put16(Image& image, int at, uint32 v)
{
    image[static_cast<std::size_t>(at)] = static_cast<uint8>(v);
    image[static_cast<std::size_t>(at + 1)] = static_cast<uint8>(v >> 8);
}

void putTag(Image& image, int at, const char* tag)
{
    for (int i = 0; i < 4; ++i)
        image[static_cast<std::size_t>(at + i)] = static_cast<uint8>(tag[i]);
}

Image makeImage(double frequency, double amplitude)
{
    Image image {};
    constexpr uint32 dataBytes = 2 * ClickSounds::numFrames;
    putTag(image, 0, "RIFF");
    // The RIFF size leaves out the tag and the size field itself: 8866 - 8 = 8858.
    put32(image, 4, ClickSounds::imageSize - 8);
    putTag(image, 8, "WAVE");
    putTag(image, 12, "fmt ");
    put32(image, 16, 16);
    put16(image, 20, 1);
    put16(image, 22, 1);
    put32(image, 24, ClickSounds::sampleRate);
    put32(image, 28, ClickSounds::sampleRate * 2);
    put16(image, 32, 2);
    put16(image, 34, 16);
    putTag(image, 36, "data");
    put32(image, 40, dataBytes);
    for (int i = 0; i < ClickSounds::numFrames; ++i)
    {
        // The larger amplitude, 0.9, peaks below 29491, so the rounded value fits 16 bits without
        // clipping.
        const double v = ClickSounds::synthesise(i, frequency, amplitude) * 32767.0;
        const auto q = static_cast<int32>(std::lround(v));
        put16(image, 44 + 2 * i, static_cast<uint32>(static_cast<uint16>(static_cast<int16>(q))));
    }
    return image;
}
} // namespace

double ClickSounds::synthesise(int frame, double frequency, double amplitude)
{
    // 1 ms onset keeps the attack crisp without a step; a 12 ms decay and a
    // 5 ms fade at the end leave the 100 ms sound ending in silence.
    constexpr double onsetFrames = 44.0;
    constexpr double decayFrames = 0.012 * sampleRate;
    constexpr double fadeFrames = 0.005 * sampleRate;
    // Counted from one so that the very first sample already sounds.
    const double t = static_cast<double>(frame + 1);
    // After 529.2 frames the level has fallen to about 37 %.
    double envelope = std::exp(-t / decayFrames);
    if (t < onsetFrames)
        envelope *= 0.5 - 0.5 * std::cos(std::numbers::pi * t / onsetFrames);
    const double toEnd = static_cast<double>(numFrames - 1 - frame);
    // The fade covers frames 4190 to 4410. On the last one toEnd is 0, so the sound ends in exact
    // silence.
    if (toEnd < fadeFrames)
        envelope *= toEnd / fadeFrames;
    return amplitude * envelope * std::sin(2.0 * std::numbers::pi * frequency * t / sampleRate);
}

const uint8* ClickSounds::getAccentImage()
{
    static const Image image = makeImage(accentFrequency, accentAmplitude);
    return image.data();
}

const uint8* ClickSounds::getNormalImage()
{
    static const Image image = makeImage(normalFrequency, normalAmplitude);
    return image.data();
}
} // namespace Corvane
