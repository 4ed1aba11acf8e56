#pragma once

#include "ui/editors/ModuleEditorContainer.h"
#include "views/support/PlaceholderView.h"

class PraxelAudioApplication;

// The amplifier view: the amplifier slot's module editor.
// Shows its outline and name until the view itself is built.
class AmplifierComponent : public PlaceholderView, public ModuleEditorContainer
{
public:
    static constexpr int designWidth = 1600;
    static constexpr int designHeight = 900;

    AmplifierComponent(PraxelAudioApplication& application, const juce::String& name);
    // Shows the module editors of the controller's current slots.
    void refreshModuleEditors() { onModuleEditorsChanged(); }
    void onModuleEditorsChanged() override { ++moduleEditorRefreshes; }
    int getModuleEditorRefreshes() const noexcept { return moduleEditorRefreshes; }

private:
    int moduleEditorRefreshes = 0;
};
