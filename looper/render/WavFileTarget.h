#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>

/** A 24-bit stereo WAV file written the safe way: into a hidden temporary
    beside the target, flushed to disk, and renamed over the target only when
    every write succeeded. Until then the target keeps its old content; a
    target that is never replaced leaves no temporary behind. */
class WavFileTarget
{
public:
    WavFileTarget(const juce::File& target, double sampleRate, int bufferSize);
    ~WavFileTarget();

    bool isOpen() const noexcept { return writer != nullptr && ! failed; }
    bool write(const float* const* channels, int numFrames);
    /** Completes the temporary file: the header, the flush to disk; false when anything failed. */
    bool finish();
    /** Puts the finished file in the target's place. */
    bool replaceTarget();

    const juce::File& getTarget() const noexcept { return target; }

private:
    class Forwarder;

    juce::File target;
    juce::TemporaryFile temporary;
    std::unique_ptr<juce::FileOutputStream> file;
    std::unique_ptr<juce::AudioFormatWriter> writer;
    bool failed = false;
    bool finished = false;

    JUCE_DECLARE_NON_COPYABLE(WavFileTarget)
};
