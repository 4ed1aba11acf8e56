/*
 * A processor and an editor simple enough that a test knows what should come out of them. The
 * audio side publishes its measurements through atomics, which a test can read from another
 * thread. The state is a plain string that a test may set or read directly, and it travels through
 * JUCE's state calls as zero-terminated UTF-8.
 */
#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>

namespace standalonetest
{
// Records what reaches it from the device: the largest input sample and the
// first sample of the last block, without allocating on the audio thread.
class RecordingProcessor : public juce::AudioProcessor
{
public:
    // The side chain is switched on from the start, so the processor begins with four input
    // channels: two main ones and two more.
    RecordingProcessor()
        : juce::AudioProcessor(BusesProperties()
                                   .withInput("Input", juce::AudioChannelSet::stereo())
                                   .withOutput("Output", juce::AudioChannelSet::stereo())
                                   .withInput("Sidechain", juce::AudioChannelSet::stereo(), true))
    {
    }

    const juce::String getName() const override { return "Recorder"; }
    void prepareToPlay(double, int) override {}
    void releaseResources() override {}
    // Accepts every layout, so the channel choice rests with the host under test.
    bool isBusesLayoutSupported(const BusesLayout&) const override { return true; }

    void processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer&) override
    {
        float peak = 0.0f;
        const int ins = getTotalNumInputChannels();
        // The buffer may have fewer channels than the processor has inputs, so the smaller count
        // bounds the loop.
        for (int c = 0; c < std::min(ins, buffer.getNumChannels()); ++c)
            peak = std::max(peak, buffer.getMagnitude(c, 0, buffer.getNumSamples()));
        // Load and store are two separate steps, which is enough as long as one thread at a time
        // processes blocks. The peak covers the processor's whole life and does not fall.
        inputPeak.store(std::max(inputPeak.load(), peak));
        // A block without inputs or frames leaves the earlier sample in place.
        if (ins > 0 && buffer.getNumSamples() > 0)
            firstSample.store(buffer.getSample(0, 0));
        // Raised after the values are stored, so a reader that sees the new count also sees them.
        blocks.fetch_add(1);
        // Inputs and outputs share this buffer. Clearing it keeps the input from passing through
        // as output.
        buffer.clear();
    }

    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return true; }
    bool producesMidi() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override { return true; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram(int) override {}
    const juce::String getProgramName(int) override { return {}; }
    void changeProgramName(int, const juce::String&) override {}
    // The extra byte is the terminating zero: the default state has 18 characters and is stored as
    // 19 bytes.
    void getStateInformation(juce::MemoryBlock& data) override { data.append(state.toRawUTF8(), state.getNumBytesAsUTF8() + 1); }
    void setStateInformation(const void* data, int size) override
    {
        state = juce::String::fromUTF8(static_cast<const char*>(data), size).trimCharactersAtEnd(juce::String::charToString(0));
        // Counts calls, also when the same text arrives twice. It is not atomic, so read it on the
        // thread that sets the state.
        ++statesApplied;
    }

    std::atomic<float> inputPeak { 0.0f };
    std::atomic<float> firstSample { 0.0f };
    std::atomic<int> blocks { 0 };
    juce::String state { "{\"Name\":\"Default\"}" };
    int statesApplied = 0;
};

// A plain resizable editor, as a product editor would be.
class PlainEditor : public juce::AudioProcessorEditor
{
public:
    explicit PlainEditor(juce::AudioProcessor& p) : juce::AudioProcessorEditor(p)
    {
        setResizable(true, false);
        // JUCE expects an editor to have its size by the time its constructor ends.
        setSize(800, 450);
    }
    void paint(juce::Graphics& g) override
    {
        g.fillAll(juce::Colour(0xff202830));
        g.setColour(juce::Colours::whitesmoke);
        g.drawText("Editor", getLocalBounds(), juce::Justification::centred);
    }
};

// Defined down here because it needs the complete PlainEditor, and inline because several sources
// may include the header.
inline juce::AudioProcessorEditor* RecordingProcessor::createEditor()
{
    return new PlainEditor(*this);
}
} // namespace standalonetest
