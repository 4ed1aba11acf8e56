#pragma once

#include "standalone/StandalonePluginHolder.h"

// The Audio/MIDI settings dialog's content: the device selector and, when the
// processor could feed a microphone back to the speakers, the input mute.
class StandalonePluginHolder::SettingsComponent : public juce::Component, private juce::ChangeListener
{
public:
    SettingsComponent(StandalonePluginHolder& holder,
                      juce::AudioDeviceManager& deviceManager,
                      int minInputChannels,
                      int maxInputChannels,
                      int minOutputChannels,
                      int maxOutputChannels);
    ~SettingsComponent() override;

    void paint(juce::Graphics& g) override;
    void resized() override;

    juce::AudioDeviceSelectorComponent& getDeviceSelector() { return deviceSelector; }
    juce::ToggleButton& getMuteToggle() { return shouldMuteButton; }
    juce::Label& getMuteLabel() { return shouldMuteLabel; }
    // Shown while no audio device is open.
    juce::Label& getNoDeviceLabel() { return noDeviceLabel; }

    static constexpr const char* noDeviceText = "No audio device could be opened.";

private:
    void changeListenerCallback(juce::ChangeBroadcaster*) override;
    void showDeviceState();

    StandalonePluginHolder& owner;
    juce::AudioDeviceManager& devices;
    juce::Label noDeviceLabel;
    juce::AudioDeviceSelectorComponent deviceSelector;
    juce::Label shouldMuteLabel;
    juce::ToggleButton shouldMuteButton;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(SettingsComponent)
};
