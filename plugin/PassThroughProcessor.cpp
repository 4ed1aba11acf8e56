/*
 * Leaves the samples in the host's buffer as they are and fills just the output channels that have
 * no input, with one template for float and double. isBusesLayoutSupported() decides which channel
 * counts the template meets. No state is written, and state handed back is ignored.
 */
#include "plugin/PassThroughProcessor.h"

namespace Corvane
{

PassThroughProcessor::PassThroughProcessor()
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                .withOutput ("Output", juce::AudioChannelSet::stereo(), true))
{
}

bool PassThroughProcessor::isBusesLayoutSupported (const BusesLayout& layout) const
{
    const auto in = layout.getMainInputChannelSet();
    const auto out = layout.getMainOutputChannelSet();
    const auto mono = juce::AudioChannelSet::mono();
    const auto stereo = juce::AudioChannelSet::stereo();

    // Stereo to mono is refused, so no input channel ever has to be dropped or mixed down.
    return (in == mono && out == mono) || (in == mono && out == stereo) || (in == stereo && out == stereo);
}

template <typename Sample>
void PassThroughProcessor::spreadInput (juce::AudioBuffer<Sample>& buffer)
{
    const int inputs = getTotalNumInputChannels();
    const int outputs = getTotalNumOutputChannels();
    const int samples = buffer.getNumSamples();

    // Output channels without an input of their own hold whatever the host
    // left there: they repeat the last input channel.
    for (int channel = inputs; channel < outputs; ++channel)
    {
        // With mono in and stereo out the loop runs once and copies channel 0 to channel 1.
        // Without any input, inputs - 1 would be -1, so the channel is silenced instead.
        if (inputs > 0)
            buffer.copyFrom (channel, 0, buffer, inputs - 1, 0, samples);
        else
            buffer.clear (channel, 0, samples);
    }
}

void PassThroughProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    spreadInput (buffer);
}

void PassThroughProcessor::processBlock (juce::AudioBuffer<double>& buffer, juce::MidiBuffer&)
{
    spreadInput (buffer);
}

void PassThroughProcessor::getStateInformation (juce::MemoryBlock& destination)
{
    destination.reset();
}

void PassThroughProcessor::setStateInformation (const void*, int)
{
}

} // namespace Corvane
