#pragma once

#include "framework/juce_ext/editors/AudioApplicationEditor.h"
#include "ui/controls/IconButton.h"
#include "ui/controls/IconTextEditor.h"
#include "views/cardgrid/CardGridTableListBox.h"
#include "views/selector/ModelSelectorLayout.h"

#include <juce_gui_basics/juce_gui_basics.h>

class PraxelAudioApplication;

// The shell of both selector popups: a black page with a close button, a
// search field that searches the subclass's card grid, its "SEARCH" caption
// and a note when the grid shows nothing. It closes itself when the grid
// sends a change message and on every other way out, and each close sends
// its owner one change message.
//
// The owner makes it a hidden child, shows it with setVisible (true) and
// enterModalState (true, nullptr, false), listens to its change messages and
// passes it its idle tick. A subclass owns the grid, adds the children in its
// own order, listens to the grid through listenToGrid and sets the design
// size last.
class CardGridPopupComponent : public Corvane::juce_ext::AudioApplicationEditor,
                               public juce::ChangeListener,
                               public juce::ChangeBroadcaster,
                               public juce::KeyListener
{
public:
    static constexpr const char* noResultsText = "No results found for the specified criteria";

    ~CardGridPopupComponent() override;

    void visibilityChanged() override;
    void paint(juce::Graphics& g) override;
    void inputAttemptWhenModal() override;
    void onIdle() override;
    void layout() override;

    void changeListenerCallback(juce::ChangeBroadcaster* source) override;
    // The key-listener overloads, beside the component's own ones.
    using juce::Component::keyPressed;
    using juce::Component::keyStateChanged;
    bool keyPressed(const juce::KeyPress&, juce::Component*) override { return false; }
    bool keyStateChanged(bool, juce::Component*) override { return false; }

    // Leaves the modal state, hides the popup and tells the owner.
    void close();

    SearchBar& getSearchBar() noexcept { return searchBar; }
    IconButton& getCloseButton() noexcept { return closeButton; }
    juce::Label& getNoResultsLabel() noexcept { return noResultsLabel; }

protected:
    CardGridPopupComponent(PraxelAudioApplication& application, const Corvane::String& name,
                           const ModelSelectorLayout& layout, const juce::String& searchPlaceholder);

    // The subclass's grid; it lives as long as the subclass does.
    virtual CardGridTableListBox& getCardGrid() noexcept = 0;
    // A vertical scroll bar when needed, and a close on each of the grid's
    // change messages.
    void listenToGrid();
    // A caption over a control, as "SEARCH" is.
    static void setUpCaption(juce::Label& label, const juce::String& text);

    PraxelAudioApplication& praxelApplication;
    const ModelSelectorLayout selectorLayout;
    IconButton closeButton;
    SearchBar searchBar;
    juce::Label searchLabel;
    juce::Label noResultsLabel;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(CardGridPopupComponent)
};
