/*
 * Plays a short sound from one of two buffers while the other takes the next conversion. Loading
 * decodes the image into source, optionally fits the buffer length and play range to it, and
 * prepare converts the sound into the spare buffer and marks it pending. The swap happens in
 * adoptPending, at the start of a render or of a length change. The requested start, end and
 * length are kept apart from the buffers with the rate they were counted at, so a rate change can
 * rescale them before converting again.
 */
#include "dsp/metronome/AudioPlayerMono.h"

#include "core/audio/Resample.h"
#include "core/memory/AlignedMemory.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Corvane
{
namespace
{
// Rounds up, so a partial sample counts as a whole one: 0.5 ms at 44100 Hz is 22.05 samples and
// gives 23. A negative, NaN or too large count gives 0, which keeps the cast defined.
int32 samplesFor(float rate, float ms)
{
    const double count = std::ceil(static_cast<double>(rate) * static_cast<double>(ms) / 1000.0);
    return count > 0.0 && count < 2147483647.0 ? static_cast<int32>(count) : 0;
}
} // namespace

// Pending equal to current means that nothing waits to be adopted.
AudioPlayerMono<double>::AudioPlayerMono(float sampleRate, bool loop)
    : sampleRate(sampleRate), bufferA(SamplePlayer<double>(loop)), bufferB(SamplePlayer<double>(loop)),
      current(&bufferA), pending(&bufferA), spare(&bufferB), requestedStart { 0, sampleRate },
      requestedEnd { 0, sampleRate }, requestedLength { 0, sampleRate }, loop(loop)
{
}

Result AudioPlayerMono<double>::loadFromMemory(const void* image, int size, bool fitLength, bool playWholeSample)
{
    if (image == nullptr || size <= 0
        || source.loadFromMemory(static_cast<const char*>(image), static_cast<unsigned>(size), 0, 0, 0) < 0)
        return Result(false, "Error loading file");

    if (fitLength)
    {
        AudioFile header;
        if (header.loadFromMemory(static_cast<const char*>(image), static_cast<unsigned>(size), 0, 0,
                                  AudioFile::headerOnly) >= 0
            && header.getSampleRate() > 0)
        {
            const float ms = static_cast<float>(header.getNumSamples()) / static_cast<float>(header.getSampleRate())
                             * 1000.0f;
            setBufferLength(std::max(0.0f, ms));
        }
    }

    // This must follow the length fitting, because the end is taken from the length the current
    // buffer has by now.
    if (playWholeSample)
    {
        requestedStart = { 0, sampleRate };
        requestedEnd = { current->getLength(), sampleRate };
        applyRequested(*current);
        current->clamp();
    }

    prepare();
    return Result(true, "OK");
}

void AudioPlayerMono<double>::applyRequested(SamplePlayer<double>& player) const noexcept
{
    player.setStart(requestedStart.samples);
    player.setEnd(requestedEnd.samples);
}

// Swaps the roles of the two buffers. The play position moves along as a sample index, and clamp
// brings it into the new range.
void AudioPlayerMono<double>::adoptPending() noexcept
{
    if (pending == current)
        return;
    const int position = current->getPosition();
    spare = current;
    current = pending;
    current->setPosition(position);
    current->clamp();
}

void AudioPlayerMono<double>::setBufferLength(float ms)
{
    // A waiting buffer is adopted first; otherwise its later adoption would replace the one
    // resized here.
    adoptPending();
    current->resize(samplesFor(sampleRate, ms));
    current->clamp();
    applyRequested(*current);
    current->clamp();
    requestedLength = { samplesFor(sampleRate, ms), sampleRate };
}

// Works on the spare buffer alone, so the playing one stays untouched. Calling it again before a
// render just replaces the pending samples.
void AudioPlayerMono<double>::prepare()
{
    const int sourceLength = source.getNumSamples();
    const float* channel = source.getChannelData(0, true);
    if (sourceLength <= 0 || channel == nullptr)
    {
        source.getChannelData(0, false);
        return;
    }

    const int length = std::max(requestedLength.samples, 0);
    double* samples = length > 0 ? allocateAligned<double>(static_cast<std::size_t>(length)) : nullptr;
    if (length > 0 && samples == nullptr)
    {
        source.getChannelData(0, false);
        return;
    }

    const float sourceRate = static_cast<float>(source.getSampleRate());
    if (source.getSampleRate() == static_cast<int>(sampleRate))
    {
        const int count = std::min(sourceLength, length);
        for (int i = 0; i < count; ++i)
            samples[i] = channel[i];
    }
    else if (length > 0)
    {
        const float ratio = sampleRate / sourceRate;
        // One extra sample covers the truncated part: 4411 frames from 44100 to 48000 Hz make
        // 4801.09, so 4802 are converted.
        const int converted = static_cast<int>(static_cast<float>(sourceLength) * ratio) + 1;
        double* scratch = allocateAligned<double>(static_cast<std::size_t>(converted));
        if (scratch != nullptr)
        {
            resampleToNewBuffer(channel, sourceLength, scratch, converted, sourceRate, sampleRate);
            std::memcpy(samples, scratch, sizeof(double) * static_cast<std::size_t>(std::min(converted, length)));
            freeAligned(scratch);
        }
    }
    source.getChannelData(0, false);

    SamplePlayer<double>& target = *spare;
    target.setData(samples, length);
    const int start = requestedStart.samples >= 0 && requestedStart.samples < length ? requestedStart.samples : 0;
    target.setStart(start);
    // The end sample is included in playback, so a requested end of 4802 in a buffer of 4802
    // becomes 4801. An empty buffer gets -1 here, which clamp turns into 0 on adoption.
    target.setEnd(std::min(std::max(requestedEnd.samples, start), length - 1));
    target.setPosition(start);
    target.setLooping(loop);
    pending = spare;
}

void AudioPlayerMono<double>::render(double* out, int n) noexcept
{
    if (n <= 0)
        return;
    adoptPending();
    current->render(out, n);
}

void AudioPlayerMono<double>::setSampleRate(float fs)
{
    if (fs == sampleRate || !validateSampleRate(fs).ok)
        return;
    // The order matters: prepare reads both the new rate and the lengths that sampleRateChanged
    // has rescaled to it.
    sampleRate = fs;
    sampleRateChanged(fs);
    prepare();
}

void AudioPlayerMono<double>::sampleRateChanged(float fs)
{
    for (Position* p : { &requestedStart, &requestedEnd, &requestedLength })
    {
        // Rounding up can add a sample on a round trip: 4411 at 44100 Hz becomes 4802 at 48000 Hz
        // and then 4412 back at 44100 Hz.
        if (p->rate > 0.0f)
            p->samples = static_cast<int32>(
                std::ceil(static_cast<double>(p->samples) * 1000.0 / p->rate * fs / 1000.0));
        p->rate = fs;
    }
}

void AudioPlayerMono<double>::onReset() noexcept
{
    current->restart();
}
} // namespace Corvane
