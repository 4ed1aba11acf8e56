/*
 * Builds finished takes from audio and converts takes between sample rates. resampled copies the
 * take, has resampleAudio make new audio, then either recomputes the end from the new length or
 * lets rescaleIndices move the whole take along the timeline. The source audio is not modified, so
 * other takes can go on sharing it.
 */
#include "looper/AudioTake.h"

#include "core/audio/Resample.h"

#include <climits>
#include <cmath>
#include <cstdlib>
#include <new>

std::shared_ptr<AudioTake> AudioTake::finishedAt(std::shared_ptr<const Audio> audio, int start)
{
    auto take = std::make_shared<AudioTake>();
    // Read before the pointer is moved away. The end is inclusive: 50 samples from 100 end at 149,
    // and without audio the end lies one before the start, so the take is not playable.
    const int length = audio != nullptr ? audio->getNumSamples() : 0;
    take->audio = std::move(audio);
    take->startIndex = start;
    take->endIndex = start + length - 1;
    take->finished = true;
    return take;
}

Corvane::Result AudioTake::resampleAudio(const Audio& source, double fromRate, double toRate,
                                         std::shared_ptr<const Audio>& out)
{
    const int length = source.getNumSamples();
    // In double: single precision puts a spurious sample on whole-second takes (44100 -> 48001).
    const double frames = std::ceil(static_cast<double>(length) * toRate / fromRate);
    // Written as a negated condition so that NaN, as from a zero rate, fails it too. The cast to
    // int below relies on this range.
    if (!(fromRate > 0 && toRate > 0 && frames >= 0 && frames <= static_cast<double>(INT_MAX)))
        return Corvane::Result(false, "The converted audio would be too long");
    const int n = static_cast<int>(frames);
    std::shared_ptr<Audio> converted;
    try
    {
        converted = std::make_shared<Audio>(2, n);
    }
    catch (const std::bad_alloc&)
    {
        return Corvane::Result(false, "Not enough memory to convert the audio");
    }
    // Gives silence where the loop below stops early, for an empty source or one without channels.
    converted->clear();
    for (int c = 0; c < 2; ++c)
    {
        if (length == 0 || n == 0)
            break;
        // A mono source fills both output channels from its channel 0.
        const int from = std::min(c, source.getNumChannels() - 1);
        if (from < 0)
            break;
        auto r = Corvane::resample(source.getReadPointer(from), length, converted->getWritePointer(c), n,
                                   static_cast<float>(fromRate), static_cast<float>(toRate));
        if (!r.ok)
            return r;
    }
    out = std::move(converted);
    return Corvane::Result(true, "OK");
}

void AudioTake::rescaleIndices(double r, int newLength) noexcept
{
    const int oldStartOffset = startIndexOffset;
    const int oldEndOffset = endIndexOffset;
    // The start rounds down and the end up, so the range never shrinks by rounding: at r = 1.5,
    // 101 to 201 becomes 151 to 302.
    startIndex = static_cast<int>(std::floor(startIndex * r));
    endIndex = static_cast<int>(std::ceil(endIndex * r));
    juce::ignoreUnused(newLength);

    const int newStartOffset = static_cast<int>(std::floor(oldStartOffset * r));
    // A scaled trim is taken only while some of the take stays visible; otherwise the old trim
    // stands.
    if (startIndex + newStartOffset < endIndex + oldEndOffset)
        startIndexOffset = newStartOffset;

    // Rounds towards zero and stays 0 or less: -5 at r = 0.5 gives -2.
    const int newEndOffset = -std::abs(static_cast<int>(std::ceil(oldEndOffset * r)));
    if (endIndex + newEndOffset > startIndex + startIndexOffset)
        endIndexOffset = newEndOffset;
}

Corvane::Result AudioTake::resampled(double fromRate, double toRate, bool rescale, AudioTake& out) const
{
    out = *this;
    if (fromRate == toRate)
        return Corvane::Result(true, "OK");
    std::shared_ptr<const Audio> converted;
    auto r = resampleAudio(audio != nullptr ? *audio : Audio(2, 0), fromRate, toRate, converted);
    if (!r.ok)
        return r;
    out.audio = converted;
    const int n = converted->getNumSamples();
    if (!rescale)
        out.endIndex = out.startIndex + n - 1;
    else
        out.rescaleIndices(toRate / fromRate, n);
    return Corvane::Result(true, "OK");
}
