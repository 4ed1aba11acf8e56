/*
 * Loads one take file into a stereo float buffer, within a budget of frames that several takes can
 * share. readTakeFile() tries the WAV and AIFF readers first and the compressed decoders after
 * them, checks channel count and rate, asks the budget how many frames fit at that rate, and only
 * then reads. What was read is cleared of non-finite samples and charged to the budget. Failures
 * come back as a Result with a reason, and cut says that the budget shortened the take or had no
 * room for it.
 */
#include "looper/TakeFileReader.h"

#include "looper/CompressedTakeDecoder.h"
#include "looper/project/ProjectFormat.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <memory>
#include <new>
#include <vector>

namespace
{
// Far beyond any take, and narrow enough for the WAV reader, which reads a
// frame at a time into a block of 5760 bytes and never ends on wider ones.
constexpr unsigned maximumChannels = 256;
constexpr double minimumRate = 1000.0;
constexpr double maximumRate = 768000.0;
// A compressed take grows by this many frames at a time, as it decodes.
constexpr int decodeStep = 1 << 16;

Corvane::Result refused(const char* why)
{
    return Corvane::Result(false, why);
}

Corvane::Result checkShape(int channels, double rate)
{
    if (channels < 1 || channels > static_cast<int>(maximumChannels))
        return refused("The file has no channels or too many");
    // Written as a negated range so that a NaN rate is refused too.
    if (!(rate >= minimumRate && rate <= maximumRate))
        return refused("The file's sample rate is out of range");
    return Corvane::Result(true, "OK");
}

std::unique_ptr<juce::AudioFormatReader> uncompressedReader(juce::AudioFormatManager& formats, const juce::File& file)
{
    for (int i = 0; i < formats.getNumKnownFormats(); ++i)
    {
        juce::AudioFormat* format = formats.getKnownFormat(i);
        const juce::String name = format->getFormatName();
        if (!name.containsIgnoreCase("WAV") && !name.containsIgnoreCase("AIFF"))
            continue;
        // Each attempt needs a fresh stream: createReaderFor() takes it over and, with true
        // passed, deletes it when the format does not match.
        auto in = std::make_unique<juce::FileInputStream>(file);
        if (!in->openedOk())
            return nullptr;
        if (std::unique_ptr<juce::AudioFormatReader> reader { format->createReaderFor(in.release(), true) })
            return reader;
    }
    return nullptr;
}

Corvane::Result readUncompressed(juce::AudioFormatReader& reader, const juce::File& file, juce::int64 limit,
                                 juce::AudioBuffer<float>& audio, bool& cut)
{
    const unsigned bits = reader.bitsPerSample;
    // Other widths the reader passes over and leaves silence; float is 32-bit only.
    if ((bits != 8 && bits != 16 && bits != 24 && bits != 32) || (reader.usesFloatingPointData && bits != 32))
        return refused("The file's sample format is not supported");
    // A header can claim more than the file holds: frames have a fixed size
    // after a header of at least a WAV's 44 bytes.
    const juce::int64 frameBytes = std::max<juce::int64>(1, reader.numChannels * bits / 8);
    // For 16-bit stereo a frame is 4 bytes, so a file of 4044 bytes gives at most 1000 frames
    // whatever its header says. A file shorter than 44 bytes comes out at 0 or below and is
    // refused.
    juce::int64 frames = std::min(reader.lengthInSamples, (file.getSize() - 44) / frameBytes);
    if (frames <= 0 || frames > INT_MAX)
        return refused("The file holds no audio or too much");
    // Compared before the length is trimmed, or the cut would never show.
    cut = frames > limit;
    frames = std::min(frames, limit);
    try
    {
        audio.setSize(2, static_cast<int>(frames));
    }
    catch (const std::bad_alloc&)
    {
        return refused("Not enough memory for the file");
    }
    audio.clear();
    // The two true flags ask for left and right; a mono file fills both.
    if (!reader.read(&audio, 0, static_cast<int>(frames), 0, true, true))
        return refused("The file could not be read");
    return Corvane::Result(true, "OK");
}

Corvane::Result readCompressed(CompressedTakeDecoder& decoder, juce::int64 limit, juce::AudioBuffer<float>& audio,
                               bool& cut)
{
    // Only what decodes takes memory: steps of a fixed size, joined at the end.
    std::vector<juce::AudioBuffer<float>> steps;
    juce::int64 total = 0;
    try
    {
        for (;;)
        {
            // The limit counts the whole take, and INT_MAX is there because a buffer's length is
            // an int. With a limit of 100000 the steps are 65536 and 34464 frames, then no room is
            // left.
            const juce::int64 room = std::min<juce::int64>(limit - total, INT_MAX - total);
            if (room <= 0)
            {
                // Decoding one more frame tells a take that exactly fits from one that goes on
                // past the limit.
                float probeLeft = 0, probeRight = 0;
                cut = decoder.decode(&probeLeft, &probeRight, 1) > 0;
                break;
            }
            juce::AudioBuffer<float>& step = steps.emplace_back(2, static_cast<int>(std::min<juce::int64>(decodeStep, room)));
            const int n = decoder.decode(step.getWritePointer(0), step.getWritePointer(1), step.getNumSamples());
            total += n;
            if (n < step.getNumSamples())
            {
                // Shrinks the last step to what was decoded and keeps its samples, so the join
                // below can use each step's own length.
                step.setSize(2, n, true, false, true);
                break;
            }
        }
        if (total == 0)
            return refused("The file holds no audio or too much");
        // The steps are still held while the joined buffer is filled, so memory peaks at about
        // twice the take's size.
        audio.setSize(2, static_cast<int>(total));
    }
    catch (const std::bad_alloc&)
    {
        return refused("Not enough memory for the file");
    }
    int at = 0;
    for (const auto& step : steps)
    {
        for (int c = 0; c < 2; ++c)
            audio.copyFrom(c, at, step, c, 0, step.getNumSamples());
        at += step.getNumSamples();
    }
    return Corvane::Result(true, "OK");
}
} // namespace

// The budget counts frames at the engine's rate. With 48000 left at 48000 Hz, a 96000 Hz file may
// give 96000 frames and a 44100 Hz file 44100. Rounding is down here and up in spend(), so a take
// is not charged less than it will occupy.
juce::int64 TakeBudget::framesAt(double fileRate) const
{
    if (left <= 0 || !(fileRate > 0 && engineRate > 0))
        return 0;
    return static_cast<juce::int64>(std::floor(static_cast<double>(left) * fileRate / engineRate));
}

// At an engine rate of 48000, 44101 frames at 44100 Hz come to 48001.09 and are charged as 48002.
void TakeBudget::spend(juce::int64 fileFrames, double fileRate)
{
    if (fileRate > 0 && engineRate > 0)
        left -= static_cast<juce::int64>(std::ceil(static_cast<double>(fileFrames) * engineRate / fileRate));
}

Corvane::Result readTakeFile(juce::AudioFormatManager& formats, const juce::File& file, juce::AudioBuffer<float>& audio,
                             double& rate, TakeBudget& budget, bool& cut)
{
    cut = false;
    if (!VorloProject::isRegularFile(file))
        return refused("Not a readable file");
    Corvane::Result r(true, "OK");
    double fileRate = 0;
    // The budget is checked once the rate is known, before anything is read.
    auto limit = [&budget, &cut](double fileRate, juce::int64& frames) {
        frames = budget.framesAt(fileRate);
        // No room at all also counts as cut, so the caller can tell a full budget from a bad file.
        cut = frames <= 0;
        return cut ? refused("The takes loaded before it fill the memory a load may take") : Corvane::Result(true, "OK");
    };
    juce::int64 frames = 0;
    if (auto reader = uncompressedReader(formats, file))
    {
        fileRate = reader->sampleRate;
        // Limited before the cast: a huge unsigned count would otherwise turn negative.
        r = checkShape(static_cast<int>(std::min<unsigned>(reader->numChannels, INT_MAX)), fileRate);
        if (r.ok)
            r = limit(fileRate, frames);
        if (r.ok)
            r = readUncompressed(*reader, file, frames, audio, cut);
    }
    else if (auto decoder = CompressedTakeDecoder::open(file))
    {
        fileRate = decoder->getSampleRate();
        r = checkShape(decoder->getNumChannels(), fileRate);
        if (r.ok)
            r = limit(fileRate, frames);
        if (r.ok)
            r = readCompressed(*decoder, frames, audio, cut);
    }
    else
        return refused("Not an audio file");
    // A failed take costs no budget and leaves rate untouched, though audio may already have been
    // resized.
    if (!r.ok)
        return r;
    for (int c = 0; c < 2; ++c)
    {
        float* s = audio.getWritePointer(c);
        for (int i = 0; i < audio.getNumSamples(); ++i)
            if (!std::isfinite(s[i]))
                s[i] = 0.0f;
    }
    // Charges the frames really read, not the allowance, so a short take leaves the rest to the
    // next one.
    budget.spend(audio.getNumSamples(), fileRate);
    rate = fileRate;
    return Corvane::Result(true, "OK");
}
