/*
 * Lets tests drive audio through JUCE's device manager at moments they choose. TestDeviceType
 * offers one card, described by a DeviceShape, and creates the device when the manager asks for
 * it. The manager opens and starts that device, which then stays silent until a test calls play()
 * or playHere(). Those fill the input channels and call the manager's callback once per block.
 * openTestDevice() picks the card and its channels on a manager that already knows the type.
 */
#pragma once

#include <juce_audio_devices/juce_audio_devices.h>

#include <functional>
#include <thread>
#include <vector>

// A sound card without hardware: opened through the device manager like any
// device, it calls the manager's callback from its own thread, block by block,
// with a ramp on every input channel.
namespace standalonetest
{
// What the card claims to have. The type copies it into each device it creates, so changing a
// shape later does not affect a device already made.
struct DeviceShape
{
    bool present = true; // false: a machine without a sound card
    int inputs = 2;
    int outputs = 2;
    // Used when the device is opened without a block size. It should be one of the sizes listed
    // below.
    int bufferSize = 256;
    juce::Array<int> bufferSizes { 256 };
};

class TestDevice : public juce::AudioIODevice
{
public:
    TestDevice(const juce::String& name, DeviceShape s) : juce::AudioIODevice(name, "Test Device"), shape(std::move(s)) {}
    // Closing also stops, so a callback that is still running hears that the device ended.
    ~TestDevice() override { close(); }

    juce::StringArray getOutputChannelNames() override { return names(shape.outputs, "Out "); }
    juce::StringArray getInputChannelNames() override { return names(shape.inputs, "In "); }
    juce::Array<double> getAvailableSampleRates() override { return { 44100.0, 48000.0 }; }
    juce::Array<int> getAvailableBufferSizes() override { return shape.bufferSizes; }
    int getDefaultBufferSize() override { return shape.bufferSize; }

    juce::String open(const juce::BigInteger& inputs, const juce::BigInteger& outputs, double rate, int size) override
    {
        activeInputs = inputs;
        // Drops requested channels the card does not have. With one input, a request for bits 0
        // and 1 keeps bit 0 only.
        activeInputs.setRange(shape.inputs, 64, false);
        activeOutputs = outputs;
        activeOutputs.setRange(shape.outputs, 64, false);
        // A rate or size of zero means that the caller has no preference.
        sampleRate = rate > 0 ? rate : 44100.0;
        bufferSize = size > 0 ? size : shape.bufferSize;
        opened = true;
        // An empty text is JUCE's sign that opening succeeded.
        return {};
    }
    void close() override
    {
        stop();
        opened = false;
    }
    bool isOpen() override { return opened; }
    void start(juce::AudioIODeviceCallback* cb) override
    {
        // A second start is ignored until stop() has cleared the first callback, so each start
        // notice is matched by one stop notice.
        if (cb == nullptr || callback != nullptr)
            return;
        // The callback has to prepare before it is stored, since from then on playHere() sends it
        // blocks.
        cb->audioDeviceAboutToStart(this);
        callback = cb;
    }
    void stop() override
    {
        // The pointer is cleared before the notice goes out. The device no longer counts as
        // playing by then, and a second stop() does nothing.
        if (auto* cb = std::exchange(callback, nullptr))
            cb->audioDeviceStopped();
    }
    bool isPlaying() override { return callback != nullptr; }
    juce::String getLastError() override { return {}; }
    int getCurrentBufferSizeSamples() override { return bufferSize; }
    double getCurrentSampleRate() override { return sampleRate; }
    int getCurrentBitDepth() override { return 32; }
    juce::BigInteger getActiveOutputChannels() const override { return activeOutputs; }
    juce::BigInteger getActiveInputChannels() const override { return activeInputs; }
    int getOutputLatencyInSamples() override { return 0; }
    int getInputLatencyInSamples() override { return 0; }

    // Plays `blocks` blocks of `size` frames on a thread of its own, as a
    // driver would, and waits for them. The inputs carry a ramp 1, 2, 3, ...
    void play(int blocks, int size)
    {
        // The wait makes the call synchronous: once it returns, the test can read what the
        // callback left behind. A callback that waited for the calling thread would never finish.
        std::thread driver([this, blocks, size] { playHere(blocks, size); });
        driver.join();
    }

    // The same on the calling thread.
    void playHere(int blocks, int size)
    {
        // The callback gets one pointer per active channel, packed without gaps, not one per
        // channel of the card.
        const int ins = activeInputs.countNumberOfSetBits();
        const int outs = activeOutputs.countNumberOfSetBits();
        // Built anew only when the channel counts change or a block is larger than any before.
        // Later blocks reuse the memory and allocate nothing here.
        if (static_cast<int>(in.size()) != ins || static_cast<int>(out.size()) != outs || capacity < size)
        {
            capacity = std::max(capacity, size);
            in.assign(static_cast<size_t>(ins), std::vector<float>(static_cast<size_t>(capacity)));
            out.assign(static_cast<size_t>(outs), std::vector<float>(static_cast<size_t>(capacity)));
            // The vectors were just replaced, so pointers from an earlier play would lead to freed
            // memory.
            inPointers.clear();
            outPointers.clear();
            for (auto& channel : in)
                inPointers.push_back(channel.data());
            for (auto& channel : out)
                outPointers.push_back(channel.data());
        }
        for (int b = 0; b < blocks; ++b)
        {
            // The ramp runs on across blocks: with 256 frames, block 0 holds 1 to 256 and block 1
            // starts at 257. Each call starts at 1 again.
            for (auto& channel : in)
                for (int i = 0; i < size; ++i)
                    channel[static_cast<size_t>(i)] = static_cast<float>(b * size + i + 1);
            // A stopped device delivers nothing, and the call still returns as usual.
            if (callback == nullptr)
                continue;
            // The outputs are not cleared in between, so they hold whatever the callback wrote
            // last.
            auto deliver = [&]
            { callback->audioDeviceIOCallbackWithContext(inPointers.data(), ins, outPointers.data(), outs, size, {}); };
            // The first block may set up JUCE's thread-local state.
            if (aroundCallback != nullptr && b > 0)
                aroundCallback(deliver);
            else
                deliver();
        }
    }

    // When set, wraps every block's callback but the first of each play.
    std::function<void(const std::function<void()>&)> aroundCallback;

private:
    // Counts from 1: two inputs are called "In 1" and "In 2".
    static juce::StringArray names(int count, const char* prefix)
    {
        juce::StringArray result;
        for (int i = 0; i < count; ++i)
            result.add(prefix + juce::String(i + 1));
        return result;
    }

    DeviceShape shape;
    juce::BigInteger activeInputs, activeOutputs;
    double sampleRate = 44100.0;
    int bufferSize = 256;
    bool opened = false;
    // Null while stopped. This is also what isPlaying() reports.
    juce::AudioIODeviceCallback* callback = nullptr;
    int capacity = 0;
    std::vector<std::vector<float>> in, out;
    std::vector<const float*> inPointers;
    std::vector<float*> outPointers;
};

class TestDeviceType : public juce::AudioIODeviceType
{
public:
    explicit TestDeviceType(DeviceShape s = {}) : juce::AudioIODeviceType("Test Device"), shape(std::move(s)) {}

    // Nothing to look for, as the names come straight from the shape.
    void scanForDevices() override {}
    juce::StringArray getDeviceNames(bool) const override
    {
        return shape.present ? juce::StringArray { "Test Card" } : juce::StringArray();
    }
    // -1 tells the manager that there is no device to open.
    int getDefaultDeviceIndex(bool) const override { return shape.present ? 0 : -1; }
    int getIndexOfDevice(juce::AudioIODevice* device, bool) const override { return device != nullptr ? 0 : -1; }
    // Input and output are one device, so createDevice() accepts the card's name on either side.
    bool hasSeparateInputsAndOutputs() const override { return false; }
    juce::AudioIODevice* createDevice(const juce::String& output, const juce::String& input) override
    {
        if (! shape.present || (output != "Test Card" && input != "Test Card"))
            return nullptr;
        // The caller takes the device over. The pointer kept here may be used only until the
        // manager lets go of it.
        return last = new TestDevice("Test Card", shape);
    }

    // The device the manager opened last; the manager owns it.
    TestDevice* last = nullptr;

private:
    DeviceShape shape;
};

// Makes the test device the manager's chosen one, whatever the machine has.
inline TestDevice* openTestDevice(juce::AudioDeviceManager& manager, TestDeviceType& type, int ins, int outs)
{
    // Comes first, because the manager looks up the names set below among the devices of its
    // current type. The type has to be registered with the manager by then.
    manager.setCurrentAudioDeviceType("Test Device", true);
    juce::AudioDeviceManager::AudioDeviceSetup setup = manager.getAudioDeviceSetup();
    setup.outputDeviceName = "Test Card";
    setup.inputDeviceName = "Test Card";
    setup.useDefaultInputChannels = false;
    setup.useDefaultOutputChannels = false;
    // setRange() only touches the bits it is given. Without the clear, going from two channels to
    // one would leave bit 1 set.
    setup.inputChannels.clear();
    setup.inputChannels.setRange(0, ins, true);
    setup.outputChannels.clear();
    setup.outputChannels.setRange(0, outs, true);
    manager.setAudioDeviceSetup(setup, true);
    // Null when no device is open or when it is of another kind, so callers can check that the
    // card was really chosen.
    return dynamic_cast<TestDevice*>(manager.getCurrentAudioDevice());
}
} // namespace standalonetest
