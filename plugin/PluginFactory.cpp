#include "app/application/PraxelAudioApplication.h"

// The plug-in clients' entry point: every deliverable creates its processor here.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new PraxelAudioApplication();
}
