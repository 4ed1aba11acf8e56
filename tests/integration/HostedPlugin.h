#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

namespace Corvane::IntegrationTest
{

// The VST3 bundle under test, as built next to this test.
juce::File vst3Bundle();

// The shared object inside the bundle, which a host dlopens.
juce::File vst3Module();

// What the VST3 format reports about the bundle; fails the test when the
// bundle holds anything but exactly one plug-in.
juce::PluginDescription describeVst3Bundle();

// A fresh instance of the plug-in, created on the message thread the way a
// host does; fails the test and returns null when it cannot be created.
std::unique_ptr<juce::AudioPluginInstance> instantiateVst3 (double sampleRate, int blockSize);

} // namespace Corvane::IntegrationTest
