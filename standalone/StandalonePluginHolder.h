#pragma once

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_audio_utils/juce_audio_utils.h>

#include <atomic>
#include <functional>
#include <memory>

// Connects the product processor to the computer's audio and MIDI devices in
// the standalone program, and keeps the program's settings: the device setup,
// the input-mute flag and the processor state.
class StandalonePluginHolder : private juce::AudioIODeviceCallback,
                               private juce::Timer
{
public:
    struct PluginInOuts
    {
        short numIns;
        short numOuts;
    };

    // Makes the processor; the program passes createPluginFilter.
    using ProcessorFactory = std::function<juce::AudioProcessor*()>;

    class SettingsComponent;

    // extraDeviceType, when given, joins the device manager's types before the
    // devices open, so tests can drive the real path without hardware.
    StandalonePluginHolder(juce::PropertySet* settings,
                           bool takeOwnershipOfSettings,
                           const juce::String& preferredDefaultDeviceName,
                           const juce::AudioDeviceManager::AudioDeviceSetup* preferredSetupOptions,
                           const juce::Array<PluginInOuts>& channelConfigurations,
                           bool autoOpenMidiDevices,
                           ProcessorFactory processorFactory,
                           std::unique_ptr<juce::AudioIODeviceType> extraDeviceType = nullptr);
    ~StandalonePluginHolder() override;

    virtual void createPlugin();
    virtual void deletePlugin();

    void init(bool enableAudioInput, const juce::String& preferredDefaultDeviceName);
    void reloadAudioDeviceState(bool enableAudioInput,
                                const juce::String& preferredDefaultDeviceName,
                                const juce::AudioDeviceManager::AudioDeviceSetup* preferredSetupOptions);
    void saveAudioDeviceState();
    void reloadPluginState();
    void savePluginState();

    // Opens the Audio/MIDI settings dialog without waiting for it.
    void showAudioSettingsDialog();

    // The channel ranges the settings dialog offers: {min in, max in, min out, max out}.
    struct ChannelRanges
    {
        int minNumInputs, maxNumInputs, minNumOutputs, maxNumOutputs;
    };
    ChannelRanges getChannelRanges() const;

    juce::AudioProcessor* getProcessor() const { return processor.get(); }
    juce::AudioDeviceManager& getDeviceManager() { return deviceManager; }
    juce::AudioProcessorPlayer& getPlayer() { return player; }
    const juce::Array<PluginInOuts>& getChannelConfigurations() const { return channelConfiguration; }
    juce::PropertySet* getSettings() const { return settings.get(); }

    bool processorHasPotentialFeedbackLoop = true;
    juce::Value shouldMuteInput;

    // The silent input's size, for tests of the device paths.
    int getSilentInputChannels() const { return emptyBuffer.getNumChannels(); }
    int getSilentInputSamples() const { return emptyBuffer.getNumSamples(); }

private:
    void audioDeviceIOCallbackWithContext(const float* const* inputChannelData,
                                          int numInputChannels,
                                          float* const* outputChannelData,
                                          int numOutputChannels,
                                          int numSamples,
                                          const juce::AudioIODeviceCallbackContext& context) override;
    void audioDeviceAboutToStart(juce::AudioIODevice* device) override;
    void audioDeviceStopped() override;
    void audioDeviceError(const juce::String&) override {}

    void timerCallback() override;

    juce::OptionalScopedPointer<juce::PropertySet> settings;
    ProcessorFactory processorFactory;
    std::unique_ptr<juce::AudioProcessor> processor;
    juce::AudioDeviceManager deviceManager;
    juce::AudioProcessorPlayer player;
    juce::Array<PluginInOuts> channelConfiguration;

    // The mute flag's own source: every write through the Value (the settings
    // toggle, the settings file) also sets the copy the audio thread reads.
    class MuteFlagSource;
    MuteFlagSource* muteFlag;
    juce::AudioBuffer<float> emptyBuffer;
    bool emptyBufferClear = true;

    bool autoOpenMidiDevices;
    std::unique_ptr<juce::AudioDeviceManager::AudioDeviceSetup> options;
    juce::Array<juce::MidiDeviceInfo> lastMidiDevices;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(StandalonePluginHolder)
};
