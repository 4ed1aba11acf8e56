#pragma once

#include "core/Result.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_core/juce_core.h>

/** What a load may still spend on take audio. The takes of one project, or of
    one drop, share it, so that neither a header that lies nor a file named a
    thousand times can fill the memory. Counted in frames at the engine's rate,
    where every take ends up. */
class TakeBudget
{
public:
    // Two gigabytes of stereo floats: over an hour and a half at 48 kHz.
    static constexpr juce::int64 defaultFrames = juce::int64(1) << 28;

    explicit TakeBudget(double engineRate, juce::int64 frames = defaultFrames) : engineRate(engineRate), left(frames) {}

    /** The most frames a file at this rate may still give. */
    juce::int64 framesAt(double fileRate) const;
    void spend(juce::int64 fileFrames, double fileRate);

private:
    double engineRate;
    juce::int64 left;
};

/** The whole of an audio file as two channels at its own rate, for a take.
    A file whose header no reader can honour (no channels or too many, a rate
    no interface runs at, a sample width the reader does not decode) is
    refused; a header that claims more than the file holds gets what it holds,
    and a compressed file what decodes of it; samples that are not finite are
    read as silence. A file longer than the budget allows is read as far as it
    does and `cut` set; what was read is spent from the budget. WAV and AIFF
    files are read through the formats' readers of those; compressed ones
    through CompressedTakeDecoder, whatever else the formats hold. */
Corvane::Result readTakeFile(juce::AudioFormatManager& formats, const juce::File& file, juce::AudioBuffer<float>& audio,
                             double& rate, TakeBudget& budget, bool& cut);
