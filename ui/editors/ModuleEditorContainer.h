#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class PraxelController;

// Mix-in of the views that show module editors (the amplifier view, the
// pedalboard and the rack). It holds the controller, from which the view
// takes the editors of its slots; a view rebuilds them in
// onModuleEditorsChanged, typically when its model selection announces a
// change through changeListenerCallback.
class ModuleEditorContainer : public juce::ChangeListener, public juce::ComponentListener
{
public:
    explicit ModuleEditorContainer(PraxelController* controller) noexcept : controller(controller) {}
    ~ModuleEditorContainer() override = default;

    void changeListenerCallback(juce::ChangeBroadcaster*) override {}
    virtual void onModuleEditorsChanged() {}

    PraxelController* getController() const noexcept { return controller; }

protected:
    // Not owned: the application's controller outlives its views.
    PraxelController* controller = nullptr;

private:
    JUCE_DECLARE_NON_COPYABLE(ModuleEditorContainer)
};
