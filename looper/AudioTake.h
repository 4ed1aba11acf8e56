#pragma once

#include "core/Result.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_core/juce_core.h>

#include <memory>

/** One stereo take on a track's timeline. Once a track lists it, a take is
    never changed in place: an edit makes a new record that shares the audio. */
struct AudioTake
{
    using Audio = juce::AudioBuffer<float>;

    int trackIndex = 0;
    juce::File file;
    // Sample k plays at timeline position startIndex + k.
    std::shared_ptr<const Audio> audio;
    int startIndex = -1;
    int endIndex = -1;
    // Trims: 0 or more at the start, 0 or less at the end.
    int startIndexOffset = 0;
    int endIndexOffset = 0;
    bool finished = false;
    bool imported = false;

    int getVisibleStart() const noexcept { return startIndex + startIndexOffset; }
    int getVisibleEnd() const noexcept { return endIndex + endIndexOffset; }
    int getNumAudioSamples() const noexcept { return audio != nullptr ? audio->getNumSamples() : 0; }

    bool isPlayable() const noexcept
    {
        return finished && getVisibleStart() >= 0 && getVisibleEnd() >= 0 && getVisibleEnd() >= getVisibleStart();
    }

    bool holds(int position, bool untrimmed, bool inclusive) const noexcept
    {
        const int a = untrimmed ? startIndex : getVisibleStart();
        const int b = untrimmed ? endIndex : getVisibleEnd();
        return inclusive ? (a <= position && position <= b) : (a < position && position < b);
    }

    /** Audio of channel 0 or 1 at a timeline position; silence outside the audio. */
    float sampleAt(int channel, int position) const noexcept
    {
        const int k = position - startIndex;
        if (audio == nullptr || k < 0 || k >= audio->getNumSamples())
            return 0.0f;
        return audio->getSample(channel, k);
    }

    /** A finished take of the given audio, its first sample at a timeline position. */
    static std::shared_ptr<AudioTake> finishedAt(std::shared_ptr<const Audio> audio, int startIndex);

    /** A take of the same content converted from one rate to another: the
        audio is resampled to ceil(length x to / from) samples and, with
        rescaleIndices, the indices and trims are scaled as well. */
    Corvane::Result resampled(double fromRate, double toRate, bool rescaleIndices, AudioTake& out) const;

    /** The audio alone at another rate; shared by takes that share the original. */
    static Corvane::Result resampleAudio(const Audio& source, double fromRate, double toRate,
                                         std::shared_ptr<const Audio>& out);

    /** The indices and trims of a take after a rate change by r. */
    void rescaleIndices(double r, int newLength) noexcept;
};
