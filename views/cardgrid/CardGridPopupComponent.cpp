/*
 * Runs the modal popup around a subclass's card grid. Text typed in the search field goes straight
 * to the grid, which filters itself; the popup only polls the row count to show the empty note.
 * The close button, escape, a click outside and the grid's change message all end in close.
 * Opening and closing pass the popup's visibility on to the grid. The grid is reached through a
 * virtual call, so the constructor only stores a callback that uses it and does not ask for it.
 */
#include "views/cardgrid/CardGridPopupComponent.h"

#include "app/application/PraxelAudioApplication.h"
#include "ui/images/ImageHelper.h"
#include "ui/lookandfeel/Theme.h"

#include <memory>

namespace
{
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
} // namespace

CardGridPopupComponent::CardGridPopupComponent(PraxelAudioApplication& application, const Corvane::String& name,
                                               const ModelSelectorLayout& layoutToUse,
                                               const juce::String& searchPlaceholder)
    : AudioApplicationEditor(application, name),
      praxelApplication(application),
      selectorLayout(layoutToUse),
      closeButton(ImageHelper::getImage("IconClose.png"), 0.75f, {}),
      searchBar(searchIcon().get(), resetIcon().get())
{
    closeButton.setTitle("Close model selector");
    closeButton.addShortcut(juce::KeyPress(juce::KeyPress::escapeKey));
    closeButton.onClick = [this] { close(); };

    searchBar.setPlaceholderText(searchPlaceholder, Theme::getDimmedTextColour());
    searchBar.setTitle("Search model");
    searchBar.setSize(280, 32);
    searchBar.onTextChange = [this] { getCardGrid().setSearchText(searchBar.getText()); };
    // The field has its own escape path beside the button's shortcut, so the key also closes the
    // popup while the user is typing.
    searchBar.onEscapeKey = [this] { close(); };
    searchBar.addKeyListener(this);

    setUpCaption(searchLabel, "SEARCH");

    noResultsLabel.setText(noResultsText, juce::dontSendNotification);
    noResultsLabel.setJustificationType(juce::Justification::centred);
    noResultsLabel.setFont(Theme::getItalicFont().withHeight(14.0f));
    // As wide as the grid and later centred on its middle, so the text sits in the middle of the
    // grid.
    noResultsLabel.setSize(selectorLayout.getGridWidth(), 48);
}

CardGridPopupComponent::~CardGridPopupComponent()
{
    searchBar.removeKeyListener(this);
}

void CardGridPopupComponent::setUpCaption(juce::Label& label, const juce::String& text)
{
    label.setText(text, juce::dontSendNotification);
    label.setJustificationType(juce::Justification::centred);
    label.setFont(label.getFont().withHeight(11.0f));
    label.setSize(80, 24);
    label.setAccessible(false);
}

void CardGridPopupComponent::listenToGrid()
{
    // The subclass must have built its grid before it calls this, since the virtual call fetches
    // it.
    CardGridTableListBox& grid = getCardGrid();
    grid.getViewport()->setScrollBarsShown(true, false, false, false);
    grid.addChangeListener(this);
}

void CardGridPopupComponent::close()
{
    exitModalState(0);
    setVisible(false);
    // Delivered later from the message loop, so the owner hears of the close when the modal state
    // has been left and the popup is hidden.
    sendChangeMessage();
}

void CardGridPopupComponent::visibilityChanged()
{
    AudioApplicationEditor::visibilityChanged();
    if (isVisible())
    {
        searchBar.grabKeyboardFocus();
        // Typing replaces the last search.
        if (searchBar.getText().isNotEmpty())
            searchBar.selectAll();
    }
    // Showing the grid makes it rebuild its list, so each opening starts from the current entries.
    getCardGrid().setVisible(isVisible());
}

void CardGridPopupComponent::paint(juce::Graphics& g)
{
    g.fillAll(Theme::getBlackColour());
}

void CardGridPopupComponent::inputAttemptWhenModal()
{
    close();
}

void CardGridPopupComponent::onIdle()
{
    noResultsLabel.setVisible(getCardGrid().getNumRows() == 0);
}

void CardGridPopupComponent::layout()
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
    // The field is 280 by 32, so around this centre it spans 76 to 356 across and 34 to 66 down in
    // design units; the caption, 24 high around 20, ends at 32.
    helper->setCentrePosition(searchBar, 216, 50);
    helper->setCentrePosition(searchLabel, 216, 20);
    helper->setCentrePosition(noResultsLabel, gridWidth / 2, 140);
    helper->setTopLeftPosition(getCardGrid(), 0, selectorLayout.headerHeight);

    helper->setLabelFontHeight(noResultsLabel, 14.0f);
    helper->setLabelFontHeight(searchLabel, 11.0f);
}

void CardGridPopupComponent::changeListenerCallback(juce::ChangeBroadcaster* source)
{
    if (source == &getCardGrid())
        close();
}
