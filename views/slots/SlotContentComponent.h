#pragma once

#include "core/containers/PointersArray.h"
#include "framework/juce_ext/editors/AudioApplicationEditor.h"
#include "framework/programs/Program.h"
#include "ui/catalogue/PraxelSlot.h"
#include "ui/controls/IconButton.h"
#include "ui/controls/PopupMenuTriggerArea.h"
#include "ui/editors/ModuleEditorContainer.h"
#include "views/selector/ModelSelectorComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

class PraxelAudioApplication;
class PraxelModuleEditor;

// What a pedalboard or a rack shows inside its viewport: per slot position a
// settings area with the slot's menu, swap, remove and name buttons, and the
// module editor of the slot when it holds a module; also the model selector.
// The pedalboard lays the positions out as columns, the rack as rows. The
// editors belong to the controller's module instances; the content only
// shows them.
class SlotContentComponent : public Corvane::juce_ext::AudioApplicationEditor, public ModuleEditorContainer
{
public:
    enum class Family
    {
        pedalboard,
        rack
    };

    // The settings menu's items, in their order.
    static constexpr const char* copyItemText = "Copy Model & Settings";
    static constexpr const char* pasteItemText = "Paste Model & Settings";
    static constexpr const char* saveDefaultItemText = "Save settings as default";
    static constexpr const char* resetDefaultItemText = "Reset settings to default";

    SlotContentComponent(Family family, PraxelAudioApplication& application, Praxel::Slot::Type::Value slotType,
                         int slotCount, const ModelSelectorLayout& layout, const juce::String& name);
    ~SlotContentComponent() override;

    // The controller's slot that position i stands for.
    Praxel::Slot::Value getSlotOfPosition(int position) const noexcept;

    // Detaches every hosted editor, attaches those of the controller's current
    // slots, rebuilds the menus and lays the content out.
    void refreshModuleEditors() { onModuleEditorsChanged(); }
    void onModuleEditorsChanged() override;
    // Rebuilds every position's settings menu from the slots and the clipboard.
    void refreshAllSettingsPopups();

    void onIdle() override;
    void layout() override;
    void changeListenerCallback(juce::ChangeBroadcaster* source) override;

    // The container's viewport, which the content scrolls with and hears;
    // the content stops hearing it when either goes.
    void setViewport(juce::Viewport* newViewport);
    juce::Viewport* getViewport() const noexcept { return viewport.getComponent(); }
    // The scroll-bar setup of the family: the one scrolling direction, also
    // by dragging, without a bar in the way.
    void restoreScrolling();

    void setSlotEditingLocked(bool locked) noexcept { slotEditingLocked = locked; }
    bool isSlotEditingLocked() const noexcept { return slotEditingLocked; }

    // Opens the model selector for the slot of the position, over the part of
    // the content in view; the name buttons' click.
    void openModelSelector(int position);

    Family getFamily() const noexcept { return family; }
    Praxel::Slot::Type::Value getSlotType() const noexcept { return slotType; }
    int getSlotCount() const noexcept { return slotCount; }
    PraxelModuleEditor* getHostedEditor(int position) const noexcept { return moduleEditors[position]; }
    juce::TextButton& getSlotNameButton(int position) const noexcept { return *slotNameButtons[position]; }
    IconButton& getSwapButton(int position) const noexcept { return *swapButtons[position]; }
    IconButton& getRemoveButton(int position) const noexcept { return *removeButtons[position]; }
    PopupMenuTriggerArea& getSettingsArea(int position) const noexcept { return *settingsAreas[position]; }
    const juce::PopupMenu& getSettingsMenu(int position) const noexcept { return *settingsMenus[position]; }
    juce::Rectangle<int> getSlotBounds(int position) const noexcept { return slotBounds[static_cast<size_t>(position)]; }
    ModelSelectorComponent& getModelSelector() noexcept { return modelSelector; }
    int getModuleEditorRefreshes() const noexcept { return moduleEditorRefreshes; }

    // The family's clipboard entry under a view's name, null when none; every
    // view of the family in the process shares the clipboard.
    static const Corvane::Program* findClipboardEntry(Family family, const juce::String& viewName);
    // What a copy stores: the Program under the view's name, replacing the entry.
    static void storeClipboardEntry(Family family, const juce::String& viewName, const Corvane::Program& program);
    // Empties both clipboards, as a new process starts.
    static void clearClipboards();

    // Dragging a hosted editor onto another slot, with the lock off; the
    // content hears its own mouse and that of every editor and settings area.
    void mouseDown(const juce::MouseEvent& e) override;
    void mouseDrag(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;
    // The viewport shown or hidden cancels a pending swap.
    void componentVisibilityChanged(juce::Component& component) override;

    // The position a first swap click picked, -1 when no swap is pending.
    int getSwapSourceSlot() const noexcept { return swapSourceSlot; }
    // The position whose editor is dragged, and the one under it; -1 when none.
    int getDragSlot() const noexcept { return dragSlot; }
    int getDropSlot() const noexcept { return dropSlot; }

protected:
    // No wider than the part of the content the viewport shows.
    void fitModelSelector(const juce::Viewport& shownThrough);
    // A first click picks the source, a second one moves its module to the
    // clicked slot; the source clicked again cancels.
    virtual void swapButtonClicked(int position);
    virtual void removeButtonClicked(int position);
    // The lowest position whose drop bounds hold the point, -1 when none.
    int findSlotAt(juce::Point<int> position) const;

    void copyModelAndSettings(int position);
    void pasteModelAndSettings(int position);
    void saveSettingsAsDefault(int position);
    void resetSettingsToDefault(int position);

    void detachModuleEditors();

    const Family family;
    PraxelAudioApplication& praxelApplication;
    const Praxel::Slot::Type::Value slotType;
    const int slotCount;
    bool slotEditingLocked = false;
    juce::OwnedArray<juce::TextButton> slotNameButtons;
    juce::OwnedArray<IconButton> removeButtons;
    juce::OwnedArray<IconButton> swapButtons;
    juce::OwnedArray<PopupMenuTriggerArea> settingsAreas;
    juce::OwnedArray<juce::PopupMenu> settingsMenus;
    // In pixels of the content: the drop targets of a dragged editor.
    std::vector<juce::Rectangle<int>> slotBounds;
    // Borrowed from the module instances; null where a slot is empty.
    Corvane::PointersArray<PraxelModuleEditor> moduleEditors;
    ModelSelectorComponent modelSelector;
    juce::Component::SafePointer<juce::Viewport> viewport;
    int swapSourceSlot = -1;
    int dragSlot = -1;
    int dropSlot = -1;
    Corvane::PointersArray<PraxelModuleEditor> dragSnapshot;
    int moduleEditorRefreshes = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(SlotContentComponent)
};
