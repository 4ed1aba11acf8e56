#pragma once

#include "ui/editors/ModuleEditorContainer.h"
#include "views/support/PlaceholderView.h"

class PraxelAudioApplication;

// The effects view: Effect 1 to 3 one above the other.
// Shows its outline and name until the view itself is built.
class EffectsComponent : public PlaceholderView, public ModuleEditorContainer
{
public:
    static constexpr int designWidth = 1240;
    static constexpr int designHeight = 700;

    explicit EffectsComponent(PraxelAudioApplication& application);
    // Shows the module editors of the controller's current slots.
    void refreshModuleEditors() { onModuleEditorsChanged(); }
    void onModuleEditorsChanged() override { ++moduleEditorRefreshes; }
    int getModuleEditorRefreshes() const noexcept { return moduleEditorRefreshes; }

private:
    int moduleEditorRefreshes = 0;
};
