#pragma once

#include "ui/catalogue/PraxelSlot.h"
#include "ui/controls/ComboBoxWithClickCallback.h"
#include "views/cardgrid/CardGridPopupComponent.h"
#include "views/selector/ModelSelectorLayout.h"
#include "views/selector/ModelSelectorTableListBox.h"

#include <juce_gui_basics/juce_gui_basics.h>

class PraxelAudioApplication;

// The modal popup in which the user picks the model for one slot: the card
// grid, a search field, category filters, a sort toggle, a quick-pick list
// on the Down key and a trademark disclaimer. Return in the search field
// places the only model it finds; the popup closes once a model is placed.
class ModelSelectorComponent : public CardGridPopupComponent
{
public:
    static constexpr int quickPickIdOffset = 1000;

    ModelSelectorComponent(PraxelAudioApplication& application, Praxel::Slot::Value slot,
                           const ModelSelectorLayout& layout);
    ~ModelSelectorComponent() override;

    void setSlot(Praxel::Slot::Value slot);

    void layout() override;

    void comboBoxChanged(juce::ComboBox* box) override;
    // The key-listener overload, beside the component's own one.
    using juce::Component::keyPressed;
    bool keyPressed(const juce::KeyPress& key, juce::Component* origin) override;

    // The y of the centre of category button i among count buttons.
    static int getCategoryButtonY(int index, int count) noexcept;
    static int getCategoryButtonX(int index) noexcept { return 444 + 110 * (index % 8); }

    ModelSelectorTableListBox& getGrid() noexcept { return grid; }
    ComboBoxWithClickCallback& getQuickPickList() noexcept { return quickPickList; }
    juce::TextButton& getSortButton() noexcept { return sortButton; }
    int getNumCategoryButtons() const noexcept { return categoryButtons.size(); }
    juce::TextButton& getCategoryButton(int index) noexcept { return *categoryButtons[index]; }
    juce::Label& getDisclaimerLabel() noexcept { return disclaimerLabel; }

protected:
    CardGridTableListBox& getCardGrid() noexcept override { return grid; }

private:
    void rebuildQuickPickList();
    void toggleSortOrder();

    ComboBoxWithClickCallback quickPickList;
    juce::OwnedArray<juce::TextButton> categoryButtons;
    juce::TextButton sortButton;
    juce::Label sortLabel;
    juce::Label disclaimerLabel;
    ModelSelectorTableListBox grid;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(ModelSelectorComponent)
};
