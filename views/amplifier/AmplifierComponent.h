#pragma once

#include "framework/juce_ext/editors/AudioApplicationEditor.h"
#include "framework/programs/Program.h"
#include "ui/controls/PopupMenuTriggerArea.h"
#include "ui/editors/ModuleEditorContainer.h"
#include "views/selector/ModelSelectorComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

class PraxelAudioApplication;
class PraxelModuleEditor;

// The amplifier view: the module editor of the amplifier slot, a module menu
// on the right mouse button (copy and paste the model with its settings, save
// and reset the model's default settings) and a model selector for the slot.
// The hosted editor belongs to the slot's module instance; the view only
// shows it.
class AmplifierComponent : public Corvane::juce_ext::AudioApplicationEditor, public ModuleEditorContainer
{
public:
    static constexpr int designWidth = 1600;
    static constexpr int designHeight = 900;
    static constexpr int menuAreaWidth = 1440;
    static constexpr int menuAreaHeight = 810;

    // The module menu's items, in their order.
    static constexpr const char* copyItemText = "Copy Model & Settings";
    static constexpr const char* pasteItemText = "Paste Model & Settings";
    static constexpr const char* saveDefaultItemText = "Save settings as default";
    static constexpr const char* resetDefaultItemText = "Reset settings to default";

    AmplifierComponent(PraxelAudioApplication& application, const juce::String& name);
    ~AmplifierComponent() override;

    // Hosts the amplifier slot's current editor again, rebuilds the module
    // menu and lays the view out.
    void refreshModuleEditors() { onModuleEditorsChanged(); }
    void onModuleEditorsChanged() override;

    void paintOverChildren(juce::Graphics& g) override;
    void onIdle() override;
    void layout() override;
    void changeListenerCallback(juce::ChangeBroadcaster* source) override;

    PraxelModuleEditor* getHostedEditor() const noexcept { return moduleEditor; }
    juce::TextButton& getModelButton() noexcept { return modelButton; }
    PopupMenuTriggerArea& getMenuTriggerArea() noexcept { return menuTriggerArea; }
    const juce::PopupMenu& getModuleMenu() const noexcept { return moduleMenu; }
    ModelSelectorComponent& getModelSelector() noexcept { return modelSelector; }
    int getModuleEditorRefreshes() const noexcept { return moduleEditorRefreshes; }

    // The one Program every amplifier view of the process copies to and
    // pastes from; null while nothing was copied.
    static const Corvane::Program* getClipboard();
    // What a copy stores: a copy of the Program, replacing the last one.
    static void replaceClipboard(const Corvane::Program& program);
    // Empties it, as a new process starts.
    static void clearClipboard();

private:
    void refreshAllSettingsPopups();
    void copyModelAndSettings();
    void pasteModelAndSettings();
    void saveSettingsAsDefault();
    void resetSettingsToDefault();
    void detachModuleEditor();

    PraxelAudioApplication& praxelApplication;
    // Sized, placed and given its text, but not shown: the amplifier slot
    // takes one model only.
    juce::TextButton modelButton;
    PopupMenuTriggerArea menuTriggerArea;
    juce::PopupMenu moduleMenu;
    PraxelModuleEditor* moduleEditor = nullptr;
    ModelSelectorComponent modelSelector;
    int moduleEditorRefreshes = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(AmplifierComponent)
};
