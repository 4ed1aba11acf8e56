/*
 * Connects the controls of the model popup to its card grid: category toggles and the sort button
 * change the grid's settings, and the grid then refreshes itself. The quick-pick list is a second
 * route to a model, filled from the search text and answered in comboBoxChanged, while a clicked
 * card is placed by the grid. Both routes check the model against the slot, which is read from the
 * grid.
 */
#include "views/selector/ModelSelectorComponent.h"

#include "app/application/PraxelAudioApplication.h"
#include "ui/lookandfeel/LookAndFeelProperties.h"
#include "ui/lookandfeel/Theme.h"

namespace
{
constexpr const char* disclaimerText =
    "Disclaimer: All product names and trademarks are the property of their respective owners";
} // namespace

ModelSelectorComponent::ModelSelectorComponent(PraxelAudioApplication& application, Praxel::Slot::Value slot,
                                               const ModelSelectorLayout& layoutToUse)
    : CardGridPopupComponent(application, Corvane::String("ModelSelectorView"), layoutToUse, "Find a model..."),
      quickPickList({}),
      grid(application, slot, layoutToUse)
{
    const int gridWidth = selectorLayout.getGridWidth();

    searchBar.onReturnKey = [this] { grid.selectSingleMatch(); };

    quickPickList.setSize(400, 32);
    quickPickList.onClick = [this] { rebuildQuickPickList(); };
    quickPickList.addListener(this);

    for (const juce::String& category : selectorLayout.categories)
    {
        auto* button = categoryButtons.add(new juce::TextButton(category));
        button->setButtonText(category);
        button->setClickingTogglesState(true);
        button->getProperties().set(LookAndFeelProperties::buttonsFullyRounded, true);
        button->setSize(100, 32);
        // JUCE flips the toggle before it calls onClick, so the state read here is the new one.
        button->onClick = [this, button] {
            if (button->getToggleState())
                grid.addFilter(button->getButtonText());
            else
                grid.removeFilter(button->getButtonText());
        };
    }

    sortButton.setButtonText("Latest");
    sortButton.setTitle("Sort by");
    sortButton.setSize(80, 32);
    sortButton.onClick = [this] { toggleSortOrder(); };

    setUpCaption(sortLabel, "SORT");

    disclaimerLabel.setText(disclaimerText, juce::dontSendNotification);
    disclaimerLabel.setJustificationType(juce::Justification::centred);
    disclaimerLabel.setFont(Theme::getItalicFont().withHeight(10.0f));
    disclaimerLabel.setAlpha(0.7f);
    disclaimerLabel.setSize(gridWidth, 36);

    // The grid is a member of this class, so it can be listened to only now that the base
    // constructor has finished.
    listenToGrid();

    for (auto* button : categoryButtons)
        addAndMakeVisible(*button);
    addAndMakeVisible(closeButton);
    addAndMakeVisible(searchBar);
    addChildComponent(grid);
    addChildComponent(quickPickList);
    addChildComponent(noResultsLabel);
    addAndMakeVisible(disclaimerLabel);
    addAndMakeVisible(sortButton);
    addAndMakeVisible(searchLabel);
    addAndMakeVisible(sortLabel);

    setBaseSize(selectorLayout.width, selectorLayout.getPopupHeight());
}

ModelSelectorComponent::~ModelSelectorComponent()
{
    // The grid and the list are destroyed before the base class destructor runs, so both are
    // detached here while they still exist.
    grid.removeChangeListener(this);
    quickPickList.removeListener(this);
}

void ModelSelectorComponent::setSlot(Praxel::Slot::Value slot)
{
    grid.setSlot(slot);
}

// Up to eight buttons share one row centred at 50; more go into two rows at 30 and 70. Of 15
// buttons, index 9 lands at x 444 + 110 * 1 = 554 and y 70. Columns repeat after eight, so index
// 16 would cover index 8: sixteen is the limit.
int ModelSelectorComponent::getCategoryButtonY(int index, int count) noexcept
{
    if (count <= 8)
        return 50;
    return index < 8 ? 30 : 70;
}

void ModelSelectorComponent::layout()
{
    CardGridPopupComponent::layout();
    auto* helper = getResizeHelper();
    if (helper == nullptr)
        return;
    const int baseWidth = selectorLayout.width;

    helper->setCentrePosition(quickPickList, 216, 50);
    const int count = categoryButtons.size();
    for (int i = 0; i < count; ++i)
        helper->setCentrePosition(*categoryButtons[i], getCategoryButtonX(i), getCategoryButtonY(i, count));
    helper->setCentrePosition(sortButton, baseWidth - 216, 50);
    helper->setCentrePosition(sortLabel, baseWidth - 216, 20);
    helper->setTopLeftPosition(disclaimerLabel, 0, selectorLayout.headerHeight + selectorLayout.getGridHeight() + 16);

    helper->setLabelFontHeight(disclaimerLabel, 14.0f);
    helper->setLabelFontHeight(sortLabel, 11.0f);
}

// Offers the models that fit the slot and match the search text by tag, name or description; empty
// text matches them all. The category filters play no part here.
void ModelSelectorComponent::rebuildQuickPickList()
{
    // Silent, so that emptying the list does not come back through comboBoxChanged.
    quickPickList.clear(juce::dontSendNotification);
    const juce::String text = searchBar.getText().trim();
    juce::StringArray names;
    for (int value = 0; value < Praxel::Model::numModels; ++value)
    {
        const auto model = Praxel::Model::fromIndex(value);
        if (! ModelSelectorTableListBox::fitsSlot(praxelApplication, model, grid.getSlot()))
            continue;
        const Praxel::Model::Descriptor& descriptor = *Praxel::Model::getDescriptor(model);
        if (text.isEmpty() || descriptor.hasTag(text) || descriptor.getName().containsIgnoreCase(text)
            || descriptor.getDescription().containsIgnoreCase(text))
            names.add(descriptor.getName());
    }
    // Sorting plain names loses the model, so each name is looked up again. The offset keeps item
    // ids off 0, which JUCE reserves for no selection: model 0 gets id 1000.
    names.sort(true);
    for (const juce::String& name : names)
        if (const auto model = Praxel::Model::findByName(name))
            quickPickList.addItem(name, static_cast<int>(*model) + quickPickIdOffset);
}

void ModelSelectorComponent::comboBoxChanged(juce::ComboBox* box)
{
    if (box != &quickPickList)
        return;
    const int id = quickPickList.getSelectedId();
    if (id == 0)
        return;
    const auto model = Praxel::Model::fromIndex(id - quickPickIdOffset);
    // Only a model the slot takes is placed; the popup closes either way.
    if (ModelSelectorTableListBox::fitsSlot(praxelApplication, model, grid.getSlot()))
        praxelApplication.controller.setSlotModel(model, grid.getSlot(), nullptr);
    close();
}

// Down without modifiers in the search field opens the list; returning false leaves any other key
// to the next handler.
bool ModelSelectorComponent::keyPressed(const juce::KeyPress& key, juce::Component* origin)
{
    if (origin != &searchBar || key.getKeyCode() != juce::KeyPress::downKey)
        return false;
    const auto mods = key.getModifiers();
    if (mods.isShiftDown() || mods.isCtrlDown() || mods.isAltDown())
        return false;
    quickPickList.showPopup();
    return true;
}

// The caption names the order in effect after the click: mode 1 descending puts the highest
// version first, mode 0 ascending runs from A to Z.
void ModelSelectorComponent::toggleSortOrder()
{
    if (grid.getSortOrder().mode == 0)
    {
        grid.setSortOrder({ 1, false });
        sortButton.setButtonText("Latest");
    }
    else
    {
        grid.setSortOrder({ 0, true });
        sortButton.setButtonText("A-Z");
    }
}
