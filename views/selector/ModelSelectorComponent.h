#pragma once

#include "framework/juce_ext/editors/AudioApplicationEditor.h"
#include "ui/catalogue/PraxelSlot.h"
#include "ui/controls/ComboBoxWithClickCallback.h"
#include "ui/controls/IconButton.h"
#include "ui/controls/IconTextEditor.h"
#include "views/selector/ModelSelectorLayout.h"
#include "views/selector/ModelSelectorTableListBox.h"

#include <juce_gui_basics/juce_gui_basics.h>

class PraxelAudioApplication;

// The modal popup in which the user picks the model for one slot: the card
// grid, a search field, category filters, a sort toggle and a quick-pick list
// on the Down key. It closes itself once a model is placed and on every other
// way out, and each close sends its owner one change message.
//
// The owner makes it a hidden child, shows it with setVisible (true) and
// enterModalState (true, nullptr, false), listens to its change messages and
// passes it its idle tick.
class ModelSelectorComponent : public Corvane::juce_ext::AudioApplicationEditor,
                               public juce::ChangeListener,
                               public juce::ChangeBroadcaster,
                               public juce::KeyListener
{
public:
    static constexpr const char* noResultsText = "No results found for the specified criteria";
    static constexpr int quickPickIdOffset = 1000;

    ModelSelectorComponent(PraxelAudioApplication& application, Praxel::Slot::Value slot,
                           const ModelSelectorLayout& layout);
    ~ModelSelectorComponent() override;

    void setSlot(Praxel::Slot::Value slot);

    void visibilityChanged() override;
    void paint(juce::Graphics& g) override;
    void inputAttemptWhenModal() override;
    void onIdle() override;
    void layout() override;

    void comboBoxChanged(juce::ComboBox* box) override;
    void changeListenerCallback(juce::ChangeBroadcaster* source) override;
    // The key-listener overloads, beside the component's own ones.
    using juce::Component::keyPressed;
    using juce::Component::keyStateChanged;
    bool keyPressed(const juce::KeyPress& key, juce::Component* origin) override;
    bool keyStateChanged(bool, juce::Component*) override { return false; }

    // Leaves the modal state, hides the popup and tells the owner.
    void close();

    // The y of the centre of category button i among count buttons.
    static int getCategoryButtonY(int index, int count) noexcept;
    static int getCategoryButtonX(int index) noexcept { return 444 + 110 * (index % 8); }

    ModelSelectorTableListBox& getGrid() noexcept { return grid; }
    SearchBar& getSearchBar() noexcept { return searchBar; }
    ComboBoxWithClickCallback& getQuickPickList() noexcept { return quickPickList; }
    IconButton& getCloseButton() noexcept { return closeButton; }
    juce::TextButton& getSortButton() noexcept { return sortButton; }
    int getNumCategoryButtons() const noexcept { return categoryButtons.size(); }
    juce::TextButton& getCategoryButton(int index) noexcept { return *categoryButtons[index]; }
    juce::Label& getNoResultsLabel() noexcept { return noResultsLabel; }
    juce::Label& getDisclaimerLabel() noexcept { return disclaimerLabel; }

private:
    void rebuildQuickPickList();
    void toggleSortOrder();

    PraxelAudioApplication& praxelApplication;
    const ModelSelectorLayout selectorLayout;
    IconButton closeButton;
    SearchBar searchBar;
    ComboBoxWithClickCallback quickPickList;
    juce::OwnedArray<juce::TextButton> categoryButtons;
    juce::TextButton sortButton;
    juce::Label searchLabel;
    juce::Label sortLabel;
    juce::Label noResultsLabel;
    juce::Label disclaimerLabel;
    ModelSelectorTableListBox grid;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(ModelSelectorComponent)
};
