#include "views/presets/PresetMetafieldsEditorComponent.h"

#include "app/application/PraxelAudioApplication.h"

PresetMetafieldsEditorComponent::PresetMetafieldsEditorComponent(PraxelAudioApplication& application,
                                                                 PresetMetafieldsEditorComponentMode editorMode)
    : PlaceholderView(application, senderName, senderName, designWidth, designHeight, true), mode(editorMode)
{
}

void PresetMetafieldsEditorComponent::showForPreset(int bank, int preset)
{
    if (isVisible())
        return;
    bankIndex = bank;
    presetIndex = preset;
    setVisible(true);
}
