#pragma once

#include "framework/juce_ext/editors/AudioApplicationEditor.h"
#include "ui/catalogue/PraxelSlot.h"
#include "ui/controls/IconButton.h"
#include "ui/controls/IconTextEditor.h"
#include "views/pedalboard/PedalboardProgramSelectorTableListBox.h"
#include "views/selector/ModelSelectorLayout.h"

#include <juce_gui_basics/juce_gui_basics.h>

class PraxelAudioApplication;

// The modal popup in which the user picks a saved pedalboard or rack for a
// section: the card grid, a search field and a close button. It closes itself
// once a program is loaded and on every other way out, and each close sends
// its owner one change message.
//
// The owner makes it a hidden child, shows it with setVisible (true) and
// enterModalState (true, nullptr, false), listens to its change messages and
// passes it its idle tick.
class PedalboardProgramSelectorComponent : public Corvane::juce_ext::AudioApplicationEditor,
                                           public juce::ChangeListener,
                                           public juce::ChangeBroadcaster,
                                           public juce::KeyListener
{
public:
    static constexpr const char* noResultsText = "No results found for the specified criteria";

    PedalboardProgramSelectorComponent(PraxelAudioApplication& application, Praxel::Slot::Type::Value slotType,
                                       const ModelSelectorLayout& layout);
    ~PedalboardProgramSelectorComponent() override;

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

    PedalboardProgramSelectorTableListBox& getGrid() noexcept { return grid; }
    SearchBar& getSearchBar() noexcept { return searchBar; }
    IconButton& getCloseButton() noexcept { return closeButton; }
    juce::Label& getNoResultsLabel() noexcept { return noResultsLabel; }

private:
    PraxelAudioApplication& praxelApplication;
    const ModelSelectorLayout selectorLayout;
    IconButton closeButton;
    SearchBar searchBar;
    juce::Label searchLabel;
    juce::Label noResultsLabel;
    PedalboardProgramSelectorTableListBox grid;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(PedalboardProgramSelectorComponent)
};
