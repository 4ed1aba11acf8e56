#pragma once

#include <juce_events/juce_events.h>

#include <atomic>

/** The looper engine's outward face while the engine itself is not there: the
    settings the application forwards, a pass-through block, and the events it
    would send. */
class VorloAudioProcessor : public juce::ActionListener, public juce::ActionBroadcaster
{
public:
    static constexpr const char* tempoChangedEvent = "VorloAudioProcessor_TempoChanged";
    static constexpr const char* projectLoadEndedEvent = "VorloAudioProcessor_ProjectLoadEnded";

    VorloAudioProcessor() = default;
    ~VorloAudioProcessor() override = default;

    void actionListenerCallback(const juce::String&) override {}

    void setSampleRate(float rate);
    void setMaximumBlockSize(int samples) { maximumBlockSize = samples; }
    // Send the tempo event when the value changes.
    void setTempo(float bpm);
    void setTimeSignature(int numerator, int denominator);

    // Inputs and outputs may be the same buffers.
    void process(const float* inL, const float* inR, float* outL, float* outR, int numSamples) noexcept;
    void reset() noexcept {}

    bool hasUnsavedChanges() const noexcept { return unsavedChanges.load(std::memory_order_relaxed); }
    float getSampleRate() const noexcept { return sampleRate; }
    int getMaximumBlockSize() const noexcept { return maximumBlockSize; }
    float getTempo() const noexcept { return tempoBpm; }
    int getNumerator() const noexcept { return tempoNumerator; }
    int getDenominator() const noexcept { return tempoDenominator; }
    const juce::File& getProjectFile() const noexcept { return projectFile; }
    // Samples played since construction; a reset leaves it.
    int getPlayHeadPosition() const noexcept { return playHeadPosition.load(std::memory_order_relaxed); }

    // For the application's tests until the engine exists.
    void setUnsavedChangesForTesting(bool unsaved) noexcept { unsavedChanges.store(unsaved); }
    void setProjectFileForTesting(const juce::File& file) { projectFile = file; }

private:
    float sampleRate = 44100.0f;
    int maximumBlockSize = -1;
    float tempoBpm = 120.0f;
    int tempoNumerator = 4;
    int tempoDenominator = 4;
    juce::File projectFile;
    std::atomic<bool> unsavedChanges { false };
    std::atomic<int> playHeadPosition { 0 };
};
