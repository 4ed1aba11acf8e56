#pragma once

#include "looper/VorloAudioProcessor.h"

#include <juce_events/juce_events.h>

#include <memory>
#include <vector>

namespace LooperTest
{
/** A message manager for the engine's broadcasters, made once per test process. */
inline void ensureMessageManager()
{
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
