#include "views/selector/ModelSelectorComponent.h"

#include "app/application/PraxelAudioApplication.h"
#include "ui/images/ImageHelper.h"
#include "ui/lookandfeel/LookAndFeelProperties.h"
#include "ui/lookandfeel/Theme.h"

#include <memory>

namespace
{
constexpr const char* disclaimerText =
    "Disclaimer: All product names and trademarks are the property of their respective owners";

// The embedded resources hold no such drawables, so the field shows no icon
// and no clear button; they are asked for all the same, should they be added.
std::unique_ptr<juce::Drawable> searchIcon()
{
    return ImageHelper::createAppIconDrawable("IconSearch.svg");
}

std::unique_ptr<juce::Drawable> resetIcon()
{
    return ImageHelper::createAppIconDrawable("IconReset.svg");
}

void setUpCaption(juce::Label& label, const juce::String& text)
{
    label.setText(text, juce::dontSendNotification);
    label.setJustificationType(juce::Justification::centred);
    label.setFont(label.getFont().withHeight(11.0f));
    label.setSize(80, 24);
    label.setAccessible(false);
}
} // namespace

ModelSelectorComponent::ModelSelectorComponent(PraxelAudioApplication& application, Praxel::Slot::Value slot,
                                               const ModelSelectorLayout& layoutToUse)
    : AudioApplicationEditor(application, Corvane::String("ModelSelectorView")),
      praxelApplication(application),
      selectorLayout(layoutToUse),
      closeButton(ImageHelper::getImage("IconClose.png"), 0.75f, {}),
      searchBar(searchIcon().get(), resetIcon().get()),
      quickPickList({}),
      grid(application, slot, layoutToUse)
{
    const int gridWidth = selectorLayout.getGridWidth();

    closeButton.setTitle("Close model selector");
    closeButton.addShortcut(juce::KeyPress(juce::KeyPress::escapeKey));
    closeButton.onClick = [this] { close(); };

    searchBar.setPlaceholderText("Find a model...", Theme::getDimmedTextColour());
    searchBar.setTitle("Search model");
    searchBar.setSize(280, 32);
    searchBar.onTextChange = [this] { grid.setSearchText(searchBar.getText()); };
    searchBar.onReturnKey = [this] { grid.selectSingleMatch(); };
    searchBar.onEscapeKey = [this] { close(); };
    searchBar.addKeyListener(this);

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

    setUpCaption(searchLabel, "SEARCH");
    setUpCaption(sortLabel, "SORT");

    noResultsLabel.setText(noResultsText, juce::dontSendNotification);
    noResultsLabel.setJustificationType(juce::Justification::centred);
    noResultsLabel.setFont(Theme::getItalicFont().withHeight(14.0f));
    noResultsLabel.setSize(gridWidth, 48);

    disclaimerLabel.setText(disclaimerText, juce::dontSendNotification);
    disclaimerLabel.setJustificationType(juce::Justification::centred);
    disclaimerLabel.setFont(Theme::getItalicFont().withHeight(10.0f));
    disclaimerLabel.setAlpha(0.7f);
    disclaimerLabel.setSize(gridWidth, 36);

    grid.getViewport()->setScrollBarsShown(true, false, false, false);
    grid.addChangeListener(this);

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
    grid.removeChangeListener(this);
    quickPickList.removeListener(this);
    searchBar.removeKeyListener(this);
}

void ModelSelectorComponent::setSlot(Praxel::Slot::Value slot)
{
    grid.setSlot(slot);
}

int ModelSelectorComponent::getCategoryButtonY(int index, int count) noexcept
{
    if (count <= 8)
        return 50;
    return index < 8 ? 30 : 70;
}

void ModelSelectorComponent::close()
{
    exitModalState(0);
    setVisible(false);
    sendChangeMessage();
}

void ModelSelectorComponent::visibilityChanged()
{
    AudioApplicationEditor::visibilityChanged();
    if (isVisible())
    {
        searchBar.grabKeyboardFocus();
        // Typing replaces the last search.
        if (searchBar.getText().isNotEmpty())
            searchBar.selectAll();
    }
    grid.setVisible(isVisible());
}

void ModelSelectorComponent::paint(juce::Graphics& g)
{
    g.fillAll(Theme::getBlackColour());
}

void ModelSelectorComponent::inputAttemptWhenModal()
{
    close();
}

void ModelSelectorComponent::onIdle()
{
    noResultsLabel.setVisible(grid.getNumRows() == 0);
}

void ModelSelectorComponent::layout()
{
    auto* helper = getResizeHelper();
    if (helper == nullptr)
        return;
    const int baseWidth = selectorLayout.width;
    const int gridWidth = selectorLayout.getGridWidth();

    closeButton.setSize(28, 28);
    helper->setCentrePosition(closeButton, baseWidth - 24, 24);
    // Its text grows and shrinks with the popup, as every caption does.
    searchBar.setMaximumFontHeight(18.0f * static_cast<float>(helper->getScale()));
    helper->setCentrePosition(searchBar, 216, 50);
    helper->setCentrePosition(quickPickList, 216, 50);
    const int count = categoryButtons.size();
    for (int i = 0; i < count; ++i)
        helper->setCentrePosition(*categoryButtons[i], getCategoryButtonX(i), getCategoryButtonY(i, count));
    helper->setCentrePosition(sortButton, baseWidth - 216, 50);
    helper->setCentrePosition(searchLabel, 216, 20);
    helper->setCentrePosition(sortLabel, baseWidth - 216, 20);
    helper->setCentrePosition(noResultsLabel, gridWidth / 2, 140);
    helper->setTopLeftPosition(disclaimerLabel, 0, selectorLayout.headerHeight + selectorLayout.getGridHeight() + 16);
    helper->setTopLeftPosition(grid, 0, selectorLayout.headerHeight);

    helper->setLabelFontHeight(disclaimerLabel, 14.0f);
    helper->setLabelFontHeight(noResultsLabel, 14.0f);
    helper->setLabelFontHeight(searchLabel, 11.0f);
    helper->setLabelFontHeight(sortLabel, 11.0f);
}

void ModelSelectorComponent::rebuildQuickPickList()
{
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

void ModelSelectorComponent::changeListenerCallback(juce::ChangeBroadcaster* source)
{
    if (source == &grid)
        close();
}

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
