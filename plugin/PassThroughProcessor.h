/*
 * Declares a processor that works in place on the host's buffer and carries nothing from one block
 * to the next. Preparing, releasing and changing programs therefore have nothing to do, and both
 * processBlock() overloads share one private template.
 */
#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace Corvane
{

// Stands in for the product's processor in the deliverables until the
// application core exists: audio passes unchanged, and a mono input feeds
// both outputs of a stereo layout.
class PassThroughProcessor : public juce::AudioProcessor
{
public:
    PassThroughProcessor();

    bool isBusesLayoutSupported (const BusesLayout& layout) const override;
    // Tied to the double overload of processBlock() below: the two have to be changed together.
    bool supportsDoublePrecisionProcessing() const override { return true; }

    void prepareToPlay (double sampleRate, int maximumBlockSize) override {}
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    void processBlock (juce::AudioBuffer<double>& buffer, juce::MidiBuffer& midi) override;

    const juce::String getName() const override { return JucePlugin_Name; }
    bool acceptsMidi() const override { return true; }
    bool producesMidi() const override { return false; }
    bool isMidiEffect() const override { return false; }
    // Each output sample depends on the current block alone, so nothing sounds on after the input
    // ends.
    double getTailLengthSeconds() const override { return 0.0; }

    // Goes with the null result of createEditor(); an editor needs both changed.
    bool hasEditor() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }

    // One program without a name, since some hosts do not cope with a count of 0.
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int index) override {}
    const juce::String getProgramName (int index) override { return {}; }
    void changeProgramName (int index, const juce::String& name) override {}

    void getStateInformation (juce::MemoryBlock& destination) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

private:
    // Defined in the .cpp, where both overloads instantiate it, so it cannot be called from other
    // source files.
    template <typename Sample>
    void spreadInput (juce::AudioBuffer<Sample>& buffer);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PassThroughProcessor)
};

} // namespace Corvane
