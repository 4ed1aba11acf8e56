/*
 * Builds the fixed-name placeholder; reading application.controller needs the full application
 * type, which the header only forward-declares.
 */
#include "editor/views/StompboxesComponent.h"

#include "app/application/PraxelAudioApplication.h"

StompboxesComponent::StompboxesComponent(PraxelAudioApplication& application)
    : PlaceholderView(application, "StompboxesView", "StompboxesComponent", designWidth, designHeight, false),
      ModuleEditorContainer(&application.controller)
{
}
