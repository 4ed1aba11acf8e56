#pragma once

#include "core/Result.h"

#include <juce_audio_formats/juce_audio_formats.h>

/** The whole of an audio file as two channels at its own rate, for a take.
    A file whose header no reader can honour (no channels or too many, a rate
    no interface runs at, a sample width the reader does not decode) is
    refused; a header that claims more than the file holds gets what it holds;
    samples that are not finite are read as silence. */
Corvane::Result readTakeFile(juce::AudioFormatManager& formats, const juce::File& file, juce::AudioBuffer<float>& audio,
                             double& rate);
