/*
 * Builds a placeholder under the caller's name; no controller or module editors are attached.
 */
#include "editor/views/EqualizerComponent.h"

#include "app/application/PraxelAudioApplication.h"

EqualizerComponent::EqualizerComponent(PraxelAudioApplication& application, const juce::String& name)
    : PlaceholderView(application, name, "EqualizerComponent", designWidth, designHeight, false)
{
}
