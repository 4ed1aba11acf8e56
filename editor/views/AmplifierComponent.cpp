/*
 * Builds the placeholder at its design size and hands application.controller to the module editor
 * base.
 */
#include "editor/views/AmplifierComponent.h"

#include "app/application/PraxelAudioApplication.h"

AmplifierComponent::AmplifierComponent(PraxelAudioApplication& application, const juce::String& name)
    : PlaceholderView(application, name, "AmplifierComponent", designWidth, designHeight, false),
      ModuleEditorContainer(&application.controller)
{
}
