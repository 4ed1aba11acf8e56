#include "standalone/StandalonePluginWrapper.h"

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter();

// JUCE's standalone client, in its custom-application mode, asks for the
// application object here.
juce::JUCEApplicationBase* juce_CreateApplication()
{
    return new StandalonePluginWrapper([] { return createPluginFilter(); });
}
