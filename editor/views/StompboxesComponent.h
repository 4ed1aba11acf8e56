#pragma once

#include "ui/editors/ModuleEditorContainer.h"
#include "views/support/PlaceholderView.h"

class PraxelAudioApplication;

// The stompbox view: Stompbox 1 to 4 side by side.
// Shows its outline and name until the view itself is built.
class StompboxesComponent : public PlaceholderView, public ModuleEditorContainer
{
public:
    static constexpr int designWidth = 1440;
    static constexpr int designHeight = 900;

    explicit StompboxesComponent(PraxelAudioApplication& application);
    // Shows the module editors of the controller's current slots.
    void refreshModuleEditors() { onModuleEditorsChanged(); }
    void onModuleEditorsChanged() override { ++moduleEditorRefreshes; }
    int getModuleEditorRefreshes() const noexcept { return moduleEditorRefreshes; }

private:
    int moduleEditorRefreshes = 0;
};
