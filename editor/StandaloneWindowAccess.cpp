/*
 * Searches JUCE's desktop for the standalone main window and reads its mute state, answering null
 * or false when the program runs as a hosted plug-in.
 */
#include "editor/StandaloneWindowAccess.h"

#include <juce_audio_processors/juce_audio_processors.h>

bool StandaloneWindowAccess::isStandaloneProgram()
{
    return juce::JUCEApplicationBase::isStandaloneApp()
        && juce::PluginHostType::getPluginLoadedAs() == juce::AudioProcessor::wrapperType_Standalone;
}

StandaloneWindowAccess* StandaloneWindowAccess::find()
{
    if (! isStandaloneProgram())
        return nullptr;
    auto& desktop = juce::Desktop::getInstance();
    // dynamic_cast yields null for components without the interface, so unrelated windows are
    // passed over.
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* window = dynamic_cast<StandaloneWindowAccess*>(desktop.getComponent(i)))
            return window;
    return nullptr;
}

bool isStandaloneInputMuted()
{
    const StandaloneWindowAccess* window = StandaloneWindowAccess::find();
    return window != nullptr && window->isInputMuted();
}
