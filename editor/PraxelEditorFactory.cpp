/*
 * Registers with PraxelAudioApplication a callback that creates the editor and also hands it back
 * through the peer reference; a function-local static makes the registration run once, even with
 * concurrent callers.
 */
#include "editor/PraxelEditorFactory.h"

#include "app/application/PraxelAudioApplication.h"
#include "editor/PraxelAudioApplicationEditor.h"

void installPraxelEditorFactory()
{
    static const bool installed = []
    {
        PraxelAudioApplication::setEditorFactory(
            [](PraxelAudioApplication& application, PraxelMainEditorPeer*& peer) -> juce::AudioProcessorEditor*
            {
                auto* editor = new PraxelAudioApplicationEditor(application);
                peer = editor;
                return editor;
            });
        return true;
    }();
    juce::ignoreUnused(installed);
}
