/*
 * Lays out the audio settings panel: the device selector fills whatever space is left under an
 * optional note and an optional mute row. The constructor subscribes to the device manager, and
 * each change message goes through showDeviceState, which lays the panel out again only when the
 * note appears or goes. The mute button shares its toggle value with the holder's flag. The
 * destructor undoes both links, so the holder and the device manager must outlive the panel.
 */
#include "standalone/StandaloneSettingsComponent.h"

StandalonePluginHolder::SettingsComponent::SettingsComponent(StandalonePluginHolder& holder,
                                                             juce::AudioDeviceManager& deviceManager,
                                                             int minInputChannels,
                                                             int maxInputChannels,
                                                             int minOutputChannels,
                                                             int maxOutputChannels)
    : owner(holder),
      devices(deviceManager),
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
    // Sharing the value makes the link two-way: a click changes the holder's flag, and a change
    // made elsewhere moves the button.
    shouldMuteButton.getToggleStateValue().referTo(owner.shouldMuteInput);

    addAndMakeVisible(deviceSelector);
    addChildComponent(noDeviceLabel);
    noDeviceLabel.setJustificationType(juce::Justification::centred);
    devices.addChangeListener(this);
    // Change messages tell only of later changes, so the state at opening has to be read here.
    showDeviceState();

    if (owner.processorHasPotentialFeedbackLoop)
    {
        addAndMakeVisible(shouldMuteButton);
        addAndMakeVisible(shouldMuteLabel);
        shouldMuteLabel.attachToComponent(&shouldMuteButton, true);
    }
}

StandalonePluginHolder::SettingsComponent::~SettingsComponent()
{
    devices.removeChangeListener(this);
    // Let go of the holder's flag before the holder may go.
    shouldMuteButton.getToggleStateValue().referTo(juce::Value());
}

void StandalonePluginHolder::SettingsComponent::changeListenerCallback(juce::ChangeBroadcaster*)
{
    showDeviceState();
}

void StandalonePluginHolder::SettingsComponent::showDeviceState()
{
    const bool none = devices.getCurrentAudioDevice() == nullptr;
    noDeviceLabel.setText(noDeviceText, juce::dontSendNotification);
    // Compares with the label's own visible flag, so repeated messages about an unchanged state
    // cause no new layout.
    if (none != noDeviceLabel.isVisible())
    {
        noDeviceLabel.setVisible(none);
        resized();
    }
}

void StandalonePluginHolder::SettingsComponent::paint(juce::Graphics& g)
{
    g.fillAll(getLookAndFeel().findColour(juce::ResizableWindow::backgroundColourId));
}

void StandalonePluginHolder::SettingsComponent::resized()
{
    juce::Rectangle<int> r = getLocalBounds();

    if (noDeviceLabel.isVisible())
        noDeviceLabel.setBounds(r.removeFromTop(std::min(2 * deviceSelector.getItemHeight(), r.getHeight())));

    if (owner.processorHasPotentialFeedbackLoop)
    {
        // The row sits below whatever is above it: a fixed height would put
        // it under the note when no device is open.
        const int itemHeight = deviceSelector.getItemHeight();
        const int width = r.getWidth();
        const int top = r.getY();
        r.removeFromTop(std::min(itemHeight, r.getHeight()));
        // With a width of 500, an item height of 24 and no note, the button spans x 175 to 475 and
        // y 12 to 36. The two cuts from the top take 24 + 12 = 36, so the selector starts just
        // where the button ends. The attached label uses the free 35% on the left.
        shouldMuteButton.setBounds(static_cast<int>(0.35f * static_cast<float>(width)),
                                   top + itemHeight / 2,
                                   static_cast<int>(0.60f * static_cast<float>(width)),
                                   itemHeight);
        r.removeFromTop(std::min(itemHeight / 2, r.getHeight()));
    }

    deviceSelector.setBounds(r);
}
