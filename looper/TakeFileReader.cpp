#include "looper/TakeFileReader.h"

#include "looper/project/ProjectFormat.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <new>

namespace
{
// Far beyond any take, and narrow enough for the WAV reader, which reads a
// frame at a time into a block of 5760 bytes and never ends on wider ones.
constexpr unsigned maximumChannels = 256;
constexpr double minimumRate = 1000.0;
constexpr double maximumRate = 768000.0;

Corvane::Result refused(const char* why)
{
    return Corvane::Result(false, why);
}
} // namespace

Corvane::Result readTakeFile(juce::AudioFormatManager& formats, const juce::File& file, juce::AudioBuffer<float>& audio,
                             double& rate)
{
    if (!VorloProject::isRegularFile(file))
        return refused("Not a readable file");
    std::unique_ptr<juce::AudioFormatReader> reader(formats.createReaderFor(file));
    if (reader == nullptr)
        return refused("Not an audio file");
    if (reader->numChannels < 1 || reader->numChannels > maximumChannels)
        return refused("The file has no channels or too many");
    if (!(reader->sampleRate >= minimumRate && reader->sampleRate <= maximumRate))
        return refused("The file's sample rate is out of range");
    const juce::String format = reader->getFormatName();
    const bool uncompressed = format.containsIgnoreCase("WAV") || format.containsIgnoreCase("AIFF");
    const unsigned bits = reader->bitsPerSample;
    // Other widths the reader passes over and leaves silence; float is 32-bit only.
    if (uncompressed
        && ((bits != 8 && bits != 16 && bits != 24 && bits != 32) || (reader->usesFloatingPointData && bits != 32)))
        return refused("The file's sample format is not supported");

    // A header can claim more than the file holds: uncompressed frames have a
    // fixed size after a header of at least a WAV's 44 bytes, and compressed
    // ones are kept to a generous ratio.
    juce::int64 frames = reader->lengthInSamples;
    const juce::int64 bytes = file.getSize();
    const juce::int64 frameBytes = std::max<juce::int64>(1, reader->numChannels * std::max(1u, bits) / 8);
    frames = std::min(frames, uncompressed ? (bytes - 44) / frameBytes : bytes * 1024);
    if (frames <= 0 || frames > INT_MAX)
        return refused("The file holds no audio or too much");
    try
    {
        audio.setSize(2, static_cast<int>(frames));
    }
    catch (const std::bad_alloc&)
    {
        return refused("Not enough memory for the file");
    }
    audio.clear();
    if (!reader->read(&audio, 0, static_cast<int>(frames), 0, true, true))
        return refused("The file could not be read");
    for (int c = 0; c < 2; ++c)
    {
        float* s = audio.getWritePointer(c);
        for (int i = 0; i < audio.getNumSamples(); ++i)
            if (!std::isfinite(s[i]))
                s[i] = 0.0f;
    }
    rate = reader->sampleRate;
    return Corvane::Result(true, "OK");
}
