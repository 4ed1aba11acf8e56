#include "standalone/StandaloneSettingsComponent.h"

StandalonePluginHolder::SettingsComponent::SettingsComponent(StandalonePluginHolder& holder,
                                                             juce::AudioDeviceManager& deviceManager,
                                                             int minInputChannels,
                                                             int maxInputChannels,
                                                             int minOutputChannels,
                                                             int maxOutputChannels)
    : owner(holder),
      deviceSelector(deviceManager,
                     minInputChannels,
                     maxInputChannels,
                     minOutputChannels,
                     maxOutputChannels,
                     holder.getProcessor() != nullptr && holder.getProcessor()->acceptsMidi(),
                     holder.getProcessor() != nullptr && holder.getProcessor()->producesMidi(),
                     false,
                     false),
      shouldMuteLabel("Feedback Loop:", "Feedback Loop:"),
      shouldMuteButton("Mute audio input")
{
    setOpaque(true);

    shouldMuteButton.setClickingTogglesState(true);
    shouldMuteButton.getToggleStateValue().referTo(owner.shouldMuteInput);

    addAndMakeVisible(deviceSelector);

    if (owner.processorHasPotentialFeedbackLoop)
    {
        addAndMakeVisible(shouldMuteButton);
        addAndMakeVisible(shouldMuteLabel);
        shouldMuteLabel.attachToComponent(&shouldMuteButton, true);
    }
}

StandalonePluginHolder::SettingsComponent::~SettingsComponent()
{
    // Let go of the holder's flag before the holder may go.
    shouldMuteButton.getToggleStateValue().referTo(juce::Value());
}

void StandalonePluginHolder::SettingsComponent::paint(juce::Graphics& g)
{
    g.fillAll(getLookAndFeel().findColour(juce::ResizableWindow::backgroundColourId));
}

void StandalonePluginHolder::SettingsComponent::resized()
{
    juce::Rectangle<int> r = getLocalBounds();

    if (owner.processorHasPotentialFeedbackLoop)
    {
        const int itemHeight = deviceSelector.getItemHeight();
        const int width = r.getWidth();
        r.removeFromTop(std::min(itemHeight, r.getHeight()));
        shouldMuteButton.setBounds(static_cast<int>(0.35f * static_cast<float>(width)),
                                   itemHeight / 2,
                                   static_cast<int>(0.60f * static_cast<float>(width)),
                                   itemHeight);
        r.removeFromTop(std::min(itemHeight / 2, r.getHeight()));
    }

    deviceSelector.setBounds(r);
}
