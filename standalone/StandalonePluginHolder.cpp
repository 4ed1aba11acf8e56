/*
 * Runs the product's processor on the computer's audio and MIDI devices. The constructor makes the
 * processor, restores the mute flag, the device setup and the processor state, and only then hands
 * the processor to the player. From then on device blocks enter the holder's own callback, which
 * replaces the input with silence while muted and passes the block to the player. The mute flag
 * reaches the audio thread through one atomic that sits behind the shouldMuteInput Value. The
 * destructor stores the device setup and the flag, but not the processor state: savePluginState
 * must be called before it.
 */
#include "standalone/StandalonePluginHolder.h"

#include "standalone/JackMessages.h"
#include "standalone/StandaloneSettingsComponent.h"
#include "standalone/StandaloneSettingsDialog.h"

#include <algorithm>
#include <limits>

namespace
{
// These names are the keys in the user's settings; under a changed key the value already stored is
// no longer found.
const char* const audioSetupKey = "audioSetup";
const char* const shouldMuteInputKey = "shouldMuteInput";
const char* const filterStateKey = "filterState";

// Larger stored states are refused before anything is allocated for them.
constexpr juce::int64 maximumStateBytes = 64 << 20;

// JUCE's base-64 form of a memory block: the byte count, ".", then six bits a
// character. JUCE's own decoder sizes the block from the count unchecked, so
// a hand-edited count could ask for any amount of memory.
bool decodeStoredState(const juce::String& text, juce::MemoryBlock& block)
{
    const int dot = text.indexOfChar('.');
    // A missing dot gives -1 and a missing count gives 0, and both are refused. Digits only rules
    // out a sign, and at most 12 of them keep the number far inside 64 bits.
    if (dot <= 0 || dot > 12 || ! text.substring(0, dot).containsOnly("0123456789"))
        return false;
    const juce::int64 bytes = text.substring(0, dot).getLargeIntValue();
    const juce::int64 characters = text.length() - dot - 1;
    // Six bits go into each character, rounded up, so the text length must match the count
    // exactly: 3 bytes need (24 + 5) / 6 = 4 characters, 1 byte needs 13 / 6 = 2. A count of 0 is
    // refused too, so an empty state is never handed to the processor.
    if (bytes <= 0 || bytes > maximumStateBytes || characters != (bytes * 8 + 5) / 6)
        return false;
    return block.fromBase64Encoding(text) && static_cast<juce::int64>(block.getSize()) == bytes;
}
} // namespace

// Lets one flag serve two threads: the message thread goes through juce::Value, the audio thread
// calls isMuted without a lock or a juce::var. Relaxed ordering is enough because the flag guards
// no other data.
class StandalonePluginHolder::MuteFlagSource : public juce::Value::ValueSource
{
public:
    juce::var getValue() const override { return muted.load(std::memory_order_relaxed); }

    void setValue(const juce::var& newValue) override
    {
        const bool value = static_cast<bool>(newValue);
        // exchange returns the old value, so writing the same value again notifies nobody. Passing
        // false makes the change message asynchronous: listeners hear of it later, while the audio
        // thread can see the new flag at once.
        if (muted.exchange(value, std::memory_order_relaxed) != value)
            sendChangeMessage(false);
    }

    bool isMuted() const noexcept { return muted.load(std::memory_order_relaxed); }

private:
    // Starts muted, so the input stays silent if there are no settings to read.
    std::atomic<bool> muted { true };
};

StandalonePluginHolder::StandalonePluginHolder(juce::PropertySet* settingsToUse,
                                               bool takeOwnershipOfSettings,
                                               const juce::String& preferredDefaultDeviceName,
                                               const juce::AudioDeviceManager::AudioDeviceSetup* preferredSetupOptions,
                                               const juce::Array<PluginInOuts>& channelConfigurations,
                                               bool autoOpenMidi,
                                               ProcessorFactory factory,
                                               std::unique_ptr<juce::AudioIODeviceType> extraDeviceType)
    : settings(settingsToUse, takeOwnershipOfSettings),
      processorFactory(std::move(factory)),
      channelConfiguration(channelConfigurations),
      muteFlag(new MuteFlagSource()),
      autoOpenMidiDevices(autoOpenMidi)
{
    // The Value holds the counted reference that keeps the source alive; muteFlag is only a bare
    // pointer to it. Making shouldMuteInput refer to another source would free this one and leave
    // the audio callback with a dangling pointer.
    shouldMuteInput.referTo(juce::Value(muteFlag));
    JackMessages::quieten();

    if (extraDeviceType != nullptr)
        deviceManager.addAudioDeviceType(std::move(extraDeviceType));

    // Orders by inputs, then outputs, since element 0 serves as the default from here on. The
    // program's list {2,2}, {1,2}, {1,1} becomes {1,1}, {1,2}, {2,2}, so the default is one input
    // and one output. It must come before createPlugin, which reads element 0.
    std::stable_sort(channelConfiguration.begin(), channelConfiguration.end(),
                     [](const PluginInOuts& a, const PluginInOuts& b)
                     { return a.numIns != b.numIns ? a.numIns < b.numIns : a.numOuts < b.numOuts; });

    // A virtual call from a constructor runs this class's own version; an override in a subclass
    // is not reached here.
    createPlugin();

    int inChannels = 0;
    if (! channelConfiguration.isEmpty())
        inChannels = channelConfiguration[0].numIns;
    else if (processor != nullptr)
        inChannels = processor->getMainBusNumInputChannels();

    // Takes a copy, so the caller's setup need only live until the constructor returns.
    if (preferredSetupOptions != nullptr)
        options = std::make_unique<juce::AudioDeviceManager::AudioDeviceSetup>(*preferredSetupOptions);

    // Linux asks for no record permission, so the devices start at once.
    juce::ignoreUnused(inChannels);
    init(true, preferredDefaultDeviceName);
    JackMessages::reportServer(deviceManager);
}

StandalonePluginHolder::~StandalonePluginHolder()
{
    // The order matters: the timer and the processor go first, then the setup is read while the
    // device manager still has its device. Both callbacks must be removed here, because
    // deviceManager is declared before player and emptyBuffer and so is destroyed after them; a
    // running device would otherwise call into dead members.
    stopTimer();
    deletePlugin();
    saveAudioDeviceState();
    deviceManager.removeMidiInputDeviceCallback({}, &player);
    deviceManager.removeAudioCallback(this);
}

void StandalonePluginHolder::createPlugin()
{
    // The AudioProcessor constructor picks this type up, so it is set just around the factory call
    // and put back, lest a processor made later be marked as standalone too.
    juce::AudioProcessor::setTypeOfNextNewPlugin(juce::AudioProcessor::wrapperType_Standalone);
    std::unique_ptr<juce::AudioProcessor> created(processorFactory != nullptr ? processorFactory() : nullptr);
    juce::AudioProcessor::setTypeOfNextNewPlugin(juce::AudioProcessor::wrapperType_Undefined);

    // The player must let go first: the assignment below deletes any earlier processor, which the
    // player would still be calling. The new one is not attached here; init does that.
    player.setProcessor(nullptr);
    processor = std::move(created);
    if (processor == nullptr)
        return;

    processor->disableNonMainBuses();
    // Provisional figures for the time before a device runs; the player sets the real rate and
    // block size when it prepares the processor.
    processor->setRateAndBufferSizeDetails(44100.0, 512);

    const int ins = channelConfiguration.isEmpty() ? processor->getMainBusNumInputChannels()
                                                   : channelConfiguration[0].numIns;
    const int outs = channelConfiguration.isEmpty() ? processor->getMainBusNumOutputChannels()
                                                    : channelConfiguration[0].numOuts;
    // With the default of one input and one output this is true: a microphone could pick up the
    // loudspeakers it feeds.
    processorHasPotentialFeedbackLoop = ins > 0 && outs > 0;
}

void StandalonePluginHolder::deletePlugin()
{
    player.setProcessor(nullptr);
    processor.reset();
}

void StandalonePluginHolder::init(bool enableAudioInput, const juce::String& preferredDefaultDeviceName)
{
    // Registered before any device opens, so audioDeviceAboutToStart can size the silent buffer
    // before the first block. The empty identifier subscribes the player to every MIDI input that
    // is enabled.
    deviceManager.addAudioCallback(this);
    deviceManager.addMidiInputDeviceCallback({}, &player);

    reloadAudioDeviceState(enableAudioInput, preferredDefaultDeviceName, options.get());
    reloadPluginState();
    // Attached last, so the processor has its stored state before it gets any audio. If the device
    // is already running, the player prepares the processor in this call.
    player.setProcessor(processor.get());

    if (autoOpenMidiDevices)
        startTimer(500);
}

void StandalonePluginHolder::reloadAudioDeviceState(bool enableAudioInput,
                                                    const juce::String& preferredDefaultDeviceName,
                                                    const juce::AudioDeviceManager::AudioDeviceSetup* preferredSetupOptions)
{
    std::unique_ptr<juce::XmlElement> savedState;
    if (settings != nullptr)
    {
        savedState = settings->getXmlValue(audioSetupKey);
        // Read before the device opens, so the first block already obeys the stored choice.
        // Without a stored value the input stays muted.
        shouldMuteInput.setValue(settings->getBoolValue(shouldMuteInputKey, true));
    }

    // A channel configuration overrides the processor's main buses, as it does in createPlugin.
    int totalInChannels = processor != nullptr ? processor->getMainBusNumInputChannels() : 0;
    int totalOutChannels = processor != nullptr ? processor->getMainBusNumOutputChannels() : 0;
    if (! channelConfiguration.isEmpty())
    {
        totalInChannels = channelConfiguration[0].numIns;
        totalOutChannels = channelConfiguration[0].numOuts;
    }

    // Without a device the program runs silent; the settings dialog says so
    // and the user picks one there.
    deviceManager.initialise(enableAudioInput ? totalInChannels : 0, totalOutChannels, savedState.get(), true,
                             preferredDefaultDeviceName, preferredSetupOptions);
    // No type could open a device: the first one is chosen all the same, so
    // the dialog shows a type and its devices rather than a blank choice.
    if (deviceManager.getCurrentAudioDeviceType().isEmpty() && ! deviceManager.getAvailableDeviceTypes().isEmpty())
        deviceManager.setCurrentAudioDeviceType(deviceManager.getAvailableDeviceTypes().getFirst()->getTypeName(),
                                                false);
}

void StandalonePluginHolder::saveAudioDeviceState()
{
    if (settings == nullptr)
        return;

    // JUCE returns null while no setup has been chosen explicitly. An empty value is then stored,
    // and the next start finds no XML and opens the default device.
    std::unique_ptr<juce::XmlElement> state(deviceManager.createStateXml());
    if (state != nullptr)
        settings->setValue(audioSetupKey, state.get());
    else
        settings->setValue(audioSetupKey, juce::var());
    settings->setValue(shouldMuteInputKey, static_cast<bool>(shouldMuteInput.getValue()));
}

void StandalonePluginHolder::reloadPluginState()
{
    if (settings == nullptr || processor == nullptr)
        return;

    juce::MemoryBlock data;
    // Missing or malformed text leaves the processor in the state it was created with. The cast to
    // int cannot overflow, as the decoder accepts at most 64 << 20 = 67,108,864 bytes.
    if (decodeStoredState(settings->getValue(filterStateKey), data))
        processor->setStateInformation(data.getData(), static_cast<int>(data.getSize()));
}

void StandalonePluginHolder::savePluginState()
{
    // Does nothing once deletePlugin has run, so the state has to be saved while the processor
    // still exists. It goes into the property set only; writing that to disk is left to its owner.
    if (settings == nullptr || processor == nullptr)
        return;

    juce::MemoryBlock data;
    processor->getStateInformation(data);
    settings->setValue(filterStateKey, data.toBase64Encoding());
}

StandalonePluginHolder::ChannelRanges StandalonePluginHolder::getChannelRanges() const
{
    // The minimums start at the largest int and the maximums at 0, so the first real count
    // replaces them. With the default {1,1} and a main input bus that is stereo by default, the
    // inputs become min(1, 2) = 1 to max(1, 2) = 2.
    ChannelRanges r { std::numeric_limits<int>::max(), 0, std::numeric_limits<int>::max(), 0 };
    if (! channelConfiguration.isEmpty())
    {
        const PluginInOuts& defaultConfig = channelConfiguration.getReference(0);
        r.minNumInputs = defaultConfig.numIns;
        r.maxNumInputs = std::max(0, static_cast<int>(defaultConfig.numIns));
        r.minNumOutputs = defaultConfig.numOuts;
        r.maxNumOutputs = std::max(0, static_cast<int>(defaultConfig.numOuts));
    }

    if (processor != nullptr)
    {
        if (auto* bus = processor->getBus(true, 0))
        {
            const int channels = bus->getDefaultLayout().size();
            r.minNumInputs = std::min(r.minNumInputs, channels);
            r.maxNumInputs = std::max(r.maxNumInputs, channels);
        }
        if (auto* bus = processor->getBus(false, 0))
        {
            const int channels = bus->getDefaultLayout().size();
            r.minNumOutputs = std::min(r.minNumOutputs, channels);
            r.maxNumOutputs = std::max(r.maxNumOutputs, channels);
        }
    }

    // With neither a configuration nor a bus the minimum is still the largest int; this pulls it
    // down to the maximum, giving 0 to 0.
    r.minNumInputs = std::min(r.minNumInputs, r.maxNumInputs);
    r.minNumOutputs = std::min(r.minNumOutputs, r.maxNumOutputs);
    return r;
}

void StandalonePluginHolder::showAudioSettingsDialog()
{
    const ChannelRanges r = getChannelRanges();

    auto content = std::make_unique<SettingsComponent>(*this, deviceManager, r.minNumInputs, r.maxNumInputs,
                                                       r.minNumOutputs, r.maxNumOutputs);
    content->setSize(500, 550);
    // Read before the launch, because the move below gives the component away and leaves content
    // empty.
    const juce::Colour background = content->getLookAndFeel().findColour(juce::ResizableWindow::backgroundColourId);
    StandaloneSettingsDialog::launch(TRANS("Audio/MIDI Settings"), background, std::move(content));
}

void StandalonePluginHolder::audioDeviceIOCallbackWithContext(const float* const* inputChannelData,
                                                              int numInputChannels,
                                                              float* const* outputChannelData,
                                                              int numOutputChannels,
                                                              int numSamples,
                                                              const juce::AudioIODeviceCallbackContext& context)
{
    // Runs on the device's audio thread, so it uses only memory set aside beforehand. The flag is
    // read once a block, so a toggle takes effect at a block boundary and never inside one.
    if (muteFlag->isMuted())
    {
        // The channel count stays as it was, so the player sees the same layout muted or not. With
        // a buffer of 2 channels by 1024 samples, a block of 512 gets silence from it, while one
        // of 2048 takes the other branch.
        if (numInputChannels <= emptyBuffer.getNumChannels() && numSamples <= emptyBuffer.getNumSamples())
        {
            emptyBuffer.clear();
            inputChannelData = emptyBuffer.getArrayOfReadPointers();
        }
        else
        {
            // A block larger than any the device announced: no input at all
            // rather than pointers into a buffer that is too short.
            inputChannelData = nullptr;
            numInputChannels = 0;
        }
    }

    player.audioDeviceIOCallbackWithContext(inputChannelData, numInputChannels, outputChannelData, numOutputChannels,
                                            numSamples, context);
}

void StandalonePluginHolder::audioDeviceAboutToStart(juce::AudioIODevice* device)
{
    // Sized for the largest block the device may deliver, not only the current one.
    int samples = device->getCurrentBufferSizeSamples();
    for (int size : device->getAvailableBufferSizes())
        samples = std::max(samples, size);

    // Devices deliver only their active channels, so the set bits are counted: inputs 0 and 3
    // active make 2 channels, not 4. setSize leaves new memory uncleared here, hence the clear
    // that follows.
    emptyBuffer.setSize(device->getActiveInputChannels().countNumberOfSetBits(), samples, false, false, false);
    emptyBuffer.clear();

    player.audioDeviceAboutToStart(device);
}

void StandalonePluginHolder::audioDeviceStopped()
{
    player.audioDeviceStopped();
    emptyBuffer.setSize(0, 0);
}

void StandalonePluginHolder::timerCallback()
{
    // Opens MIDI inputs as they appear; only with automatic opening, which
    // the program leaves off.
    const auto devices = juce::MidiInput::getAvailableDevices();
    if (devices == lastMidiDevices)
        return;

    // Only newcomers are enabled, so an input the user has switched off stays off while it remains
    // connected. On the first tick the old list is empty and all inputs present are opened; one
    // unplugged and plugged in again counts as new.
    for (const auto& device : devices)
        if (! lastMidiDevices.contains(device))
            deviceManager.setMidiInputDeviceEnabled(device.identifier, true);

    lastMidiDevices = devices;
}
