/*
 * Builds the fixed-name placeholder at its design size and gives its module-editor base the
 * controller.
 */
#include "editor/views/EffectsComponent.h"

#include "app/application/PraxelAudioApplication.h"

EffectsComponent::EffectsComponent(PraxelAudioApplication& application)
    : PlaceholderView(application, "EffectsView", "EffectsComponent", designWidth, designHeight, false),
      ModuleEditorContainer(&application.controller)
{
}
