/*
 * Builds the whole application with one input and two output channels, runs a single sine block
 * through it and checks that the second output channel holds only finite samples.
 */
#include "ApplicationFixture.h"

using namespace AppTest;

TEST(ApplicationSmoke, BuildsFillsAndProcesses)
{
    juce::ScopedJuceInitialiser_GUI gui;
    PraxelAudioApplication app;
    EXPECT_EQ(app.getParameters().size(), 992);
    int filled = 0;
    for (int slot = 0; slot < 18; ++slot)
        filled += app.controller.getSlotInstance(slot) != nullptr ? 1 : 0;
    EXPECT_GT(filled, 0);
    app.setPlayConfigDetails(1, 2, 48000.0, 256);
    app.prepareToPlay(48000.0, 256);
    // Processing is in place, so the buffer needs room for both outputs although only channel 0
    // carries input.
    juce::AudioBuffer<float> buffer(2, 256);
    juce::MidiBuffer midi;
    for (int i = 0; i < 256; ++i)
        buffer.setSample(0, i, 0.3f * std::sin(0.05f * i));
    app.processBlock(buffer, midi);
    for (int i = 0; i < 256; ++i)
        EXPECT_TRUE(std::isfinite(buffer.getSample(1, i)));
}
