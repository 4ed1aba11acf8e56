#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_events/juce_events.h>

namespace Corvane::test
{
// Makes the process look like the standalone program for its lifetime (an
// application factory and the standalone wrapper type, as JUCE's standalone
// entry sets them), or like a plug-in with neither; restores both after.
class StandaloneScope
{
public:
    explicit StandaloneScope(bool standalone = true)
        : previousFactory(juce::JUCEApplicationBase::createInstance),
          previousWrapper(juce::PluginHostType::jucePlugInClientCurrentWrapperType)
    {
        juce::JUCEApplicationBase::createInstance = standalone ? &makeNothing : nullptr;
        juce::PluginHostType::jucePlugInClientCurrentWrapperType =
            standalone ? juce::AudioProcessor::wrapperType_Standalone : juce::AudioProcessor::wrapperType_Undefined;
    }
    ~StandaloneScope()
    {
        juce::JUCEApplicationBase::createInstance = previousFactory;
        juce::PluginHostType::jucePlugInClientCurrentWrapperType = previousWrapper;
    }
    StandaloneScope(const StandaloneScope&) = delete;
    StandaloneScope& operator=(const StandaloneScope&) = delete;

private:
    static juce::JUCEApplicationBase* makeNothing() { return nullptr; }
    juce::JUCEApplicationBase* (*previousFactory)();
    juce::AudioProcessor::WrapperType previousWrapper;
};
} // namespace Corvane::test
