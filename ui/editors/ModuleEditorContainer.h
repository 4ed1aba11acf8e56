#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

class PraxelController;
class PraxelModuleEditor;

// Mix-in of the views that show module editors (the amplifier view, the
// pedalboard and the rack). It holds the controller, from which the view
// takes the editors of its slots; a view rebuilds them in
// onModuleEditorsChanged, typically when its model selection announces a
// change through changeListenerCallback.
//
// A view may listen to the mouse of the editors it shows. Those editors belong
// to the module instances and outlive the view, so the registration goes
// through here: it is removed when an editor leaves its slot, and whatever is
// left when the view is destroyed (this part goes before the view's component
// part, which is still whole then).
class ModuleEditorContainer : public juce::ChangeListener, public juce::ComponentListener
{
public:
    explicit ModuleEditorContainer(PraxelController* controller) noexcept : controller(controller) {}
    ~ModuleEditorContainer() override;

    void changeListenerCallback(juce::ChangeBroadcaster*) override {}
    virtual void onModuleEditorsChanged() {}

    PraxelController* getController() const noexcept { return controller; }

    // The number of module editors whose mouse the view listens to now.
    int getNumModuleEditorsListenedTo() const;

protected:
    // The view listens to the editor's mouse, with its children's when asked;
    // the editor is remembered so that the registration can be undone.
    void listenToModuleEditorMouse(juce::MouseListener& view, PraxelModuleEditor& editor,
                                   bool wantsEventsForAllNestedChildComponents);
    // The editor leaves its slot: the view stops listening to it.
    void stopListeningToModuleEditorMouse(PraxelModuleEditor& editor);
    // Every editor leaves its slot, as when the view rebuilds its slots.
    void stopListeningToAllModuleEditorMice();

    // Not owned: the application's controller outlives its views.
    PraxelController* controller = nullptr;

private:
    struct MouseRegistration
    {
        juce::Component::SafePointer<juce::Component> editor;
        juce::MouseListener* view = nullptr;
    };
    std::vector<MouseRegistration> mouseRegistrations;

    JUCE_DECLARE_NON_COPYABLE(ModuleEditorContainer)
};
