#pragma once

#include "core/Result.h"
#include "core/audio/AudioFile.h"
#include "dsp/metronome/SamplePlayer.h"
#include "framework/processors/AudioComponent.h"

namespace Corvane
{
template <typename T>
class AudioPlayerMono;

/** Mono sample player of a short sound loaded from a WAV or AIFF image: the
    sound is converted to the running rate into a spare buffer, which the
    player adopts at its next render. Loading and preparing allocate and run
    between blocks; render never allocates. */
template <>
class AudioPlayerMono<double> : public AudioComponent
{
public:
    /** A position in samples, with the rate it was counted at. */
    struct Position
    {
        int32 samples = 0;
        float rate = 0.0f;
    };

    AudioPlayerMono(float sampleRate, bool loop);

    /** "OK", or "Error loading file" when the image cannot be read (the player keeps what it had). */
    Result loadFromMemory(const void* image, int size, bool fitLength, bool playWholeSample);

    /** The length of the played buffer in milliseconds. */
    void setBufferLength(float ms);

    /** Converts the loaded sound to the current rate into the spare buffer and makes it pending. */
    void prepare();

    void render(double* out, int n) noexcept;

    void setSampleRate(float fs);
    void reset() { onReset(); }
    void setBlockSize(int frames) noexcept { blockSize = frames; }
    Result validateSampleRate(float) { return Result(true, "OK"); }
    Result validateBlockSize(int) { return Result(true, "OK"); }

    float getSampleRate() const noexcept { return sampleRate; }
    /** The buffer that plays now. */
    const SamplePlayer<double>& getCurrent() const noexcept { return *current; }
    bool hasPending() const noexcept { return pending != current; }

protected:
    virtual void sampleRateChanged(float fs);
    virtual void onReset() noexcept;

private:
    void adoptPending() noexcept;
    void applyRequested(SamplePlayer<double>& player) const noexcept;

    float sampleRate;
    int32 blockSize = 0;
    AudioFile source;
    SamplePlayer<double> bufferA;
    SamplePlayer<double> bufferB;
    SamplePlayer<double>* current;
    SamplePlayer<double>* pending;
    SamplePlayer<double>* spare;
    Position requestedStart;
    Position requestedEnd;
    Position requestedLength;
    bool loop;
};
} // namespace Corvane
