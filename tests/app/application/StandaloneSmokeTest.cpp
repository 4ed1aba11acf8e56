/*
 * Runs the application as a standalone program would, with an audio player calling it block by
 * block. A fake device supplies the rate, block size and channel layout, and the test itself plays
 * the driver's part by invoking the callback. A tempo set as program metadata before playback must
 * then show up in the top processor, metronome and looper.
 */
#include "ApplicationFixture.h"

#include <juce_audio_utils/juce_audio_utils.h>

using namespace AppTest;

namespace
{
// A sound card that is never opened: the player only asks it for its settings.
class FakeDevice : public juce::AudioIODevice
{
public:
    FakeDevice() : AudioIODevice("Fake", "Fake") {}
    juce::StringArray getOutputChannelNames() override { return {"L", "R"}; }
    juce::StringArray getInputChannelNames() override { return {"In"}; }
    juce::Array<double> getAvailableSampleRates() override { return {48000.0}; }
    juce::Array<int> getAvailableBufferSizes() override { return {256}; }
    int getDefaultBufferSize() override { return 256; }
    // An empty string reports success in JUCE; other text would be an error message.
    juce::String open(const juce::BigInteger&, const juce::BigInteger&, double, int) override { return {}; }
    void close() override {}
    bool isOpen() override { return true; }
    void start(juce::AudioIODeviceCallback*) override {}
    void stop() override {}
    bool isPlaying() override { return true; }
    juce::String getLastError() override { return {}; }
    int getCurrentBufferSizeSamples() override { return 256; }
    double getCurrentSampleRate() override { return 48000.0; }
    int getCurrentBitDepth() override { return 24; }
    // The value is a bit mask: 3 is binary 11, so outputs 0 and 1 are active, matching the two
    // channel names.
    juce::BigInteger getActiveOutputChannels() const override { return 3; }
    juce::BigInteger getActiveInputChannels() const override { return 1; }
    int getOutputLatencyInSamples() override { return 0; }
    int getInputLatencyInSamples() override { return 0; }
};
} // namespace

TEST(StandaloneSmoke, ThePlayerDrivesTheProductWithItsOwnPlayHead)
{
    juce::ScopedJuceInitialiser_GUI gui;
    // Declared before the application so that it is in place during construction and outlives it.
    StandaloneScope standalone;
    PraxelAudioApplication app;
    ASSERT_EQ(app.getPlayHead(), &Corvane::juce_ext::AudioApplication::StandaloneBasicAudioPlayHead::getInstance());
    ASSERT_TRUE(app.setProgramMetadata("Preset BPM", Corvane::Variant(96.0)).ok);

    app.setPlayConfigDetails(1, 2, 48000.0, 256);
    juce::AudioProcessorPlayer player;
    player.setProcessor(&app);
    FakeDevice device;
    // The player takes rate and block size from the device here and prepares the application, so
    // this must precede the first callback.
    player.audioDeviceAboutToStart(&device);

    std::vector<float> in(256), left(256), right(256);
    const float* inputs[] = {in.data()};
    float* outputs[] = {left.data(), right.data()};
    double energy = 0.0;
    for (int block = 0; block < 200; ++block)
    {
        // The phase runs on across blocks: block 1 starts at sample 256, where block 0 ended, so
        // no jump occurs at the boundary.
        for (int i = 0; i < 256; ++i)
            in[static_cast<size_t>(i)] = 0.2f * std::sin(0.03f * static_cast<float>(block * 256 + i));
        player.audioDeviceIOCallbackWithContext(inputs, 1, outputs, 2, 256, {});
        for (int i = 0; i < 256; ++i)
        {
            ASSERT_TRUE(std::isfinite(left[static_cast<size_t>(i)]));
            ASSERT_TRUE(std::isfinite(right[static_cast<size_t>(i)]));
            // Summed over all 200 blocks, so initial silence is tolerated but a left channel
            // silent throughout fails.
            energy += static_cast<double>(left[static_cast<size_t>(i)]) * left[static_cast<size_t>(i)];
        }
    }
    EXPECT_GT(energy, 1e-3);

    // The program's tempo reached the units through the play head.
    app.handleDeferredWork();
    EXPECT_FLOAT_EQ(app.topProcessor.getTempo(), 96.0f);
    EXPECT_FLOAT_EQ(app.metronome.getTempo(), 96.0f);
    EXPECT_FLOAT_EQ(app.looper.getTempo(), 96.0f);

    // Stop while the application is still attached, then detach it, since the player does not own
    // it.
    player.audioDeviceStopped();
    player.setProcessor(nullptr);
}
