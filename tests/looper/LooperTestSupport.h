#pragma once

#include "looper/VorloAudioProcessor.h"

#include <juce_events/juce_events.h>

#include <memory>
#include <vector>

namespace LooperTest
{
/** A message manager for the engine's broadcasters, made once per test process,
    after JUCE's list of objects it deletes at shutdown: that list is a
    function-local static too, and made later (as the first look-and-feel or
    painting on a display does) it would be gone when the manager shuts down at
    exit. */
inline void ensureMessageManager()
{
    struct ListFirst : juce::DeletedAtShutdown
    {
    };
    static auto* first = new ListFirst();
    juce::ignoreUnused(first);
    static juce::ScopedJuceInitialiser_GUI init;
}

/** An engine at a rate, with a prepared block size, all tracks centred. */
inline std::unique_ptr<VorloAudioProcessor> makeEngine(float rate = 44100.0f, int blockSize = 512)
{
    ensureMessageManager();
    auto e = std::make_unique<VorloAudioProcessor>();
    e->setSampleRate(rate);
    e->setMaximumBlockSize(blockSize);
    return e;
}

/** Stereo blocks of a test signal through the engine. */
struct Blocks
{
    std::vector<float> inL, inR, outL, outR;

    explicit Blocks(int n) : inL(n, 0.0f), inR(n, 0.0f), outL(n, 0.0f), outR(n, 0.0f) {}

    void run(VorloAudioProcessor& e, int n)
    {
        e.process(inL.data(), inR.data(), outL.data(), outR.data(), n);
    }
};

/** A finished take of a constant value over positions [start, start + length). */
inline std::shared_ptr<AudioTake> constantTake(int start, int length, float left, float right)
{
    auto audio = std::make_shared<AudioTake::Audio>(2, length);
    juce::FloatVectorOperations::fill(audio->getWritePointer(0), left, length);
    juce::FloatVectorOperations::fill(audio->getWritePointer(1), right, length);
    return AudioTake::finishedAt(std::move(audio), start);
}

/** A finished take whose sample k holds base + k on both channels. */
inline std::shared_ptr<AudioTake> rampTake(int start, int length, float base)
{
    auto audio = std::make_shared<AudioTake::Audio>(2, length);
    for (int k = 0; k < length; ++k)
    {
        audio->setSample(0, k, base + static_cast<float>(k));
        audio->setSample(1, k, base + static_cast<float>(k));
    }
    return AudioTake::finishedAt(std::move(audio), start);
}
} // namespace LooperTest

namespace juce
{
// The Linux message loop's own step; the build permits no modal loops.
bool dispatchNextMessageOnSystemQueue(bool returnIfNoPendingMessages);
} // namespace juce

namespace LooperTest
{
/** Delivers the action messages posted so far. */
inline void pumpMessages()
{
    for (int i = 0; i < 1000 && juce::dispatchNextMessageOnSystemQueue(true); ++i)
    {
    }
}

/** Records the events a broadcaster sends. */
struct EventLog : juce::ActionListener
{
    juce::StringArray events;
    void actionListenerCallback(const juce::String& m) override { events.add(m); }
};

/** One bar of the metronome built from the WAV images by hand: 16-bit
    little-endian PCM after the 44-byte header, accent at beat 0. */
std::vector<float> referenceBar(int numerator, int beatLength);
} // namespace LooperTest

#include "looper/ui/VorloAlerts.h"

#include <juce_audio_formats/juce_audio_formats.h>

namespace LooperTest
{
/** Answers the looper's alerts at once and keeps what they said. */
struct RecordingAlerts : VorloUI::Alerts
{
    struct Shown
    {
        juce::MessageBoxIconType icon;
        juce::String title, message, button1, button2;
    };
    std::vector<Shown> shown;
    // The answer to the next questions: 1 the first button, 0 the second.
    int answer = 0;

    void showMessage(juce::MessageBoxIconType icon, const juce::String& title, const juce::String& message,
                     const juce::String& buttonText, juce::Component*) override
    {
        shown.push_back({ icon, title, message, buttonText, {} });
    }

    void askOkCancel(juce::MessageBoxIconType icon, const juce::String& title, const juce::String& message,
                     const juce::String& button1Text, const juce::String& button2Text, juce::Component*,
                     std::function<void(int)> onResult) override
    {
        shown.push_back({ icon, title, message, button1Text, button2Text });
        onResult(answer);
    }
};

/** A WAV file as its reader sees it. */
struct WavContents
{
    bool read = false;
    double sampleRate = 0;
    int bitsPerSample = 0;
    int numChannels = 0;
    bool floatingPoint = true;
    juce::AudioBuffer<float> audio;
};

inline WavContents readWav(const juce::File& file)
{
    WavContents c;
    juce::WavAudioFormat format;
    std::unique_ptr<juce::AudioFormatReader> reader(format.createReaderFor(new juce::FileInputStream(file), true));
    if (reader == nullptr)
        return c;
    c.read = true;
    c.sampleRate = reader->sampleRate;
    c.bitsPerSample = static_cast<int>(reader->bitsPerSample);
    c.numChannels = static_cast<int>(reader->numChannels);
    c.floatingPoint = reader->usesFloatingPointData;
    c.audio.setSize(static_cast<int>(reader->numChannels), static_cast<int>(reader->lengthInSamples));
    reader->read(&c.audio, 0, c.audio.getNumSamples(), 0, true, true);
    return c;
}

/** A WAV file of the given audio at a rate and bit depth. */
inline bool writeWav(const juce::File& file, const juce::AudioBuffer<float>& audio, double rate, int bits = 24)
{
    file.deleteFile();
    juce::WavAudioFormat format;
    std::unique_ptr<juce::AudioFormatWriter> writer(format.createWriterFor(
        new juce::FileOutputStream(file), rate, static_cast<unsigned>(audio.getNumChannels()), bits, {}, 0));
    return writer != nullptr && writer->writeFromAudioSampleBuffer(audio, 0, audio.getNumSamples());
}

/** A finished take of a sine on both channels (right at half level). */
inline std::shared_ptr<AudioTake> sineTake(int start, int length, double cyclesPerSample, float level)
{
    auto audio = std::make_shared<AudioTake::Audio>(2, length);
    for (int k = 0; k < length; ++k)
    {
        const float v = level * static_cast<float>(std::sin(2.0 * juce::MathConstants<double>::pi * cyclesPerSample * k));
        audio->setSample(0, k, v);
        audio->setSample(1, k, 0.5f * v);
    }
    return AudioTake::finishedAt(std::move(audio), start);
}
} // namespace LooperTest
