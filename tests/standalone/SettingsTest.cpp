/*
 * Checks what the plugin holder keeps in a property set between runs: the device setup, the input
 * mute and the processor's state. Each test builds a holder, lets it go or saves from it, and
 * builds another on the same property set, which stands for the next start of the program. The
 * holder opens the test device instead of real hardware, and its factory makes a test application
 * whose first parameter serves as the gain.
 */
#include "TestDevice.h"
#include "framework/juce_ext/TestApplication.h"
#include "standalone/StandalonePluginHolder.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

using namespace standalonetest;
using InOuts = StandalonePluginHolder::PluginInOuts;

namespace
{
// The bridge's test application as the processor, as the product would be.
class SettingsFixture : public testing::Test
{
protected:
    SettingsFixture()
    {
        descriptor.setName("Test Amp");
        descriptor.setCompany("Varrowen");
        descriptor.setVersion("1.0.0");
        descriptor.setNumParameters(5);
    }

    std::unique_ptr<StandalonePluginHolder> makeHolder()
    {
        const InOuts configurations[] = { { 2, 2 }, { 1, 2 }, { 1, 1 } };
        // The holder gets a pointer to the fixture's property set. That is how one holder's values
        // reach the next, and why the set has to outlive them all.
        return std::make_unique<StandalonePluginHolder>(
            &settings, false, juce::String(), nullptr, juce::Array<InOuts>(configurations, 3), false,
            [this]
            {
                auto* app = new testapp::TestApplication(descriptor);
                app->setUp(Corvane::File(folder.path.c_str()), Corvane::File((folder / "Bindings.vrwmb").c_str()),
                           { "GUIScalingFactor" });
                // Each new holder replaces this pointer, so gain() reads the application made
                // last. Call it only while that holder is alive.
                made = app;
                return app;
            },
            std::make_unique<TestDeviceType>());
    }

    float gain() const { return made->getParameters()[0]->getValue(); }

    // Declared first and so destroyed last: JUCE is still running while the other members go.
    juce::ScopedJuceInitialiser_GUI juce;
    Corvane::test::TempFolder folder;
    Corvane::AudioApplicationDescriptor descriptor;
    juce::PropertySet settings;
    testapp::TestApplication* made = nullptr;
};
} // namespace

TEST_F(SettingsFixture, DeviceSetupAndMuteAreStoredWhenTheHolderGoes)
{
    {
        // The defaults the device opened with are no choice worth storing.
        auto holder = makeHolder();
    }
    EXPECT_EQ(settings.getXmlValue("audioSetup"), nullptr);
    // The fallback is the opposite of the expected value, so a missing key fails the test. The
    // check further down passes true for the same reason.
    EXPECT_TRUE(settings.getBoolValue("shouldMuteInput", false));

    {
        auto holder = makeHolder();
        holder->shouldMuteInput = false;
        juce::AudioDeviceManager& manager = holder->getDeviceManager();
        juce::AudioDeviceManager::AudioDeviceSetup setup = manager.getAudioDeviceSetup();
        // With the default flag left on, the manager would pick the channels itself and ignore the
        // mask set next.
        setup.useDefaultInputChannels = false;
        setup.inputChannels.setRange(0, 2, true);
        // The second argument marks the setup as the user's choice. The manager describes only a
        // chosen setup as XML, so without it there would be nothing to store.
        ASSERT_TRUE(manager.setAudioDeviceSetup(setup, true).isEmpty());
    }
    EXPECT_FALSE(settings.getBoolValue("shouldMuteInput", true));
    std::unique_ptr<juce::XmlElement> setup = settings.getXmlValue("audioSetup");
    ASSERT_NE(setup, nullptr);
    EXPECT_TRUE(setup->hasTagName("DEVICESETUP"));
    EXPECT_EQ(setup->getStringAttribute("deviceType"), "Test Device");

    // Read back: the input is let through, and the same device opens.
    auto holder = makeHolder();
    EXPECT_FALSE(static_cast<bool>(holder->shouldMuteInput.getValue()));
    ASSERT_NE(holder->getDeviceManager().getCurrentAudioDevice(), nullptr);
    // Bits 0 and 1 were set above, so a setup that is read back properly gives two active inputs.
    EXPECT_EQ(holder->getDeviceManager().getCurrentAudioDevice()->getActiveInputChannels().countNumberOfSetBits(), 2);
}

// Neither the device type nor the output name exists here. The holder has to fall back to the card
// that is present rather than stay without a device.
TEST_F(SettingsFixture, AnUnknownDeviceInTheSetupOpensTheDefaultOne)
{
    settings.setValue("audioSetup", juce::parseXML("<DEVICESETUP deviceType=\"Nowhere\" audioOutputDeviceName=\"Gone\"/>").get());
    settings.setValue("shouldMuteInput", "not a boolean");
    auto holder = makeHolder();
    ASSERT_NE(holder->getDeviceManager().getCurrentAudioDevice(), nullptr);
    EXPECT_EQ(holder->getDeviceManager().getCurrentAudioDevice()->getName(), "Test Card");
}

TEST_F(SettingsFixture, TheProcessorStateRoundTripsThroughTheSettings)
{
    {
        auto holder = makeHolder();
        made->getParameters()[0]->setValueNotifyingHost(0.25f);
        // Writes the state while the holder still lives, under the key "filterState" read below.
        holder->savePluginState();
    }

    // The byte count, ".", then six bits a character from JUCE's alphabet.
    const juce::String text = settings.getValue("filterState");
    const int dot = text.indexOfChar('.');
    ASSERT_GT(dot, 0);
    EXPECT_TRUE(text.substring(0, dot).containsOnly("0123456789"));
    EXPECT_TRUE(text.substring(dot + 1).containsOnly(
        ".ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+"));
    juce::MemoryBlock block;
    ASSERT_TRUE(block.fromBase64Encoding(text));
    // The number before the dot has to match the decoded size, as the decoder takes the size of
    // its block from it.
    EXPECT_EQ(static_cast<int>(block.getSize()), text.substring(0, dot).getIntValue());
    const char* bytes = static_cast<const char*>(block.getData());
    EXPECT_EQ(bytes[block.getSize() - 1], '\0');
    // Exactly one zero, and at the end. The JSON is read below without a length, so it has to stop
    // at that byte.
    EXPECT_EQ(std::count(bytes, bytes + block.getSize(), '\0'), 1);
    const juce::var json = juce::JSON::parse(juce::String::fromUTF8(bytes));
    EXPECT_TRUE(json.hasProperty("Session Metadata"));

    // A new application starts at its default gain. Reading 0.25 shows that the holder applied the
    // stored state while it was being built.
    auto holder = makeHolder();
    EXPECT_NEAR(gain(), 0.25f, 1e-6f);
}

TEST_F(SettingsFixture, AStoredStateThatDoesNotReadAppliesNothing)
{
    // No text, no dot, no data after the count, a count far too large and a negative one. "3.AAAA"
    // has a count that fits, since four characters of six bits make 24 bits or three bytes, but
    // its content is no JSON. Neither is that of the last, which is encoded properly.
    const juce::String garbage[] = { "", "abc", "12.", "99999999999.A", "-5.AAAA", "3.AAAA",
                                     juce::MemoryBlock("not json at all", 15).toBase64Encoding() };
    float defaultGain = 0.0f;
    {
        auto holder = makeHolder();
        // Taken before any garbage is stored, so it is the gain of an application that was given
        // no state.
        defaultGain = gain();
    }
    for (const juce::String& text : garbage)
    {
        // Set anew for each text, as the holder of the round before may have written to the
        // settings when it went.
        settings.setValue("filterState", text);
        auto holder = makeHolder();
        EXPECT_FLOAT_EQ(gain(), defaultGain) << text;
    }
}
