#include "app/application/PraxelAudioApplication.h"
#include "editor/PraxelEditorFactory.h"

// The plug-in clients' entry point: every deliverable creates its processor here.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    installPraxelEditorFactory();
    return new PraxelAudioApplication();
}
