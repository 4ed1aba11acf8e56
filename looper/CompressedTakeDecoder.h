#pragma once

#include <juce_core/juce_core.h>

#include <memory>

/** A compressed take file (FLAC, Ogg Vorbis or MP3) decoded from its start
    for as long as its data decode, whatever its header claims of its length.
    MP3 goes through libmpg123: JUCE's own MP3 reader writes past its arrays
    on damaged files. */
class CompressedTakeDecoder
{
public:
    virtual ~CompressedTakeDecoder() = default;

    /** The decoder for the file's content (FLAC and Ogg by their signature, MP3
        by its extension), or none when the file is not one of them or its
        first frame does not decode. */
    static std::unique_ptr<CompressedTakeDecoder> open(const juce::File& file);

    int getNumChannels() const noexcept { return numChannels; }
    double getSampleRate() const noexcept { return sampleRate; }
    juce::String getFormatName() const { return formatName; }

    /** Up to `frames` frames into left and right (the first channel into both
        when the file is mono); returns how many, 0 once nothing more decodes. */
    virtual int decode(float* left, float* right, int frames) = 0;

protected:
    int numChannels = 0;
    double sampleRate = 0;
    juce::String formatName;
};
