/*
 * Keeps JUCE initialised for the whole test run and gives the tests their way to the built
 * plug-in. The BRELANZA_VST3_MODULE macro gives the module's path, the bundle folder is derived
 * from it, the description is read from the bundle, and an instance is created from that
 * description. Failures are recorded with EXPECT and do not stop the caller, which must check for
 * null itself.
 */
#include "integration/HostedPlugin.h"

#include <gtest/gtest.h>

namespace Corvane::IntegrationTest
{
namespace
{

// JUCE's message manager for the whole test program: the test's thread is
// the host's message thread, as it is in a real host.
class JuceEnvironment : public ::testing::Environment
{
public:
    void SetUp() override { juce = std::make_unique<juce::ScopedJuceInitialiser_GUI>(); }
    void TearDown() override { juce.reset(); }

private:
    std::unique_ptr<juce::ScopedJuceInitialiser_GUI> juce;
};

// GoogleTest takes ownership of the environment, so nothing here deletes it.
[[maybe_unused]] ::testing::Environment* const juceEnvironment =
    ::testing::AddGlobalTestEnvironment (new JuceEnvironment());

} // namespace

juce::File vst3Module()
{
    return juce::File (juce::CharPointer_UTF8 (BRELANZA_VST3_MODULE));
}

juce::File vst3Bundle()
{
    // <bundle>.vst3/Contents/<architecture>-linux/<name>.so
    return vst3Module().getParentDirectory().getParentDirectory().getParentDirectory();
}

juce::PluginDescription describeVst3Bundle()
{
    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> types;
    format.findAllTypesForFile (types, vst3Bundle().getFullPathName());

    EXPECT_EQ (types.size(), 1) << "plug-ins found in " << vst3Bundle().getFullPathName();
    // Returned as a copy, because types deletes its descriptions on return.
    return types.isEmpty() ? juce::PluginDescription() : *types.getFirst();
}

std::unique_ptr<juce::AudioPluginInstance> instantiateVst3 (double sampleRate, int blockSize)
{
    juce::VST3PluginFormat format;
    juce::String error;
    auto instance = format.createInstanceFromDescription (describeVst3Bundle(), sampleRate, blockSize, error);
    EXPECT_NE (instance, nullptr) << error;
    return instance;
}

} // namespace Corvane::IntegrationTest
