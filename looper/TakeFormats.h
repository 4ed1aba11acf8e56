#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

/** The audio formats takes are read in: JUCE's basic formats, with a WAV
    file refused unread when JUCE's reader would hand XML metadata it holds
    (its "iXML" and "axml" chunks) to JUCE's XML reader, which recurses
    without limit, unless the bounded check passes that text. Take files come
    from anywhere: a project names them, a user drops them. readTakeFile uses
    the WAV and AIFF readers of these; compressed takes have decoders of their own. */
void registerTakeFormats(juce::AudioFormatManager& formats);

/** Whether JUCE's WAV reader may read the stream's metadata: false when a
    chunk it would read as XML fails the bounded check. Leaves the stream
    where it found it. */
bool wavMetadataIsReadable(juce::InputStream& in);
