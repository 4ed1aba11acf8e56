#pragma once

#include "standalone/StandalonePluginHolder.h"

// The Audio/MIDI settings dialog's content: the device selector and, when the
// processor could feed a microphone back to the speakers, the input mute.
class StandalonePluginHolder::SettingsComponent : public juce::Component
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

private:
    StandalonePluginHolder& owner;
    juce::AudioDeviceSelectorComponent deviceSelector;
    juce::Label shouldMuteLabel;
    juce::ToggleButton shouldMuteButton;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(SettingsComponent)
};
