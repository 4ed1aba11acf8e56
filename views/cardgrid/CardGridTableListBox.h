#pragma once

#include "framework/juce_ext/editors/ComponentResizeHelper.h"
#include "views/selector/ModelSelectorLayout.h"

#include <juce_gui_basics/juce_gui_basics.h>

// The grid of cards under both selector popups: a table with a fixed number
// of columns and no header, one card a cell, filled row by row from a visible
// list the subclass keeps, filtered by a search text. A click on a card, or
// the card's click message, picks its cell; a click below the rows sends a
// change message, on which the popup closes. Black fades at the top and the
// bottom edge, and a scale that follows the grid's height.
//
// The table asks for its rows while it is built and while it lets its cards
// go, and only the subclass can answer: a subclass calls buildTable last in
// its constructor and releaseCards first in its destructor.
class CardGridTableListBox : public juce::TableListBoxModel,
                             public juce::TableListBox,
                             public juce::ChangeBroadcaster,
                             public juce::ActionListener
{
public:
    ~CardGridTableListBox() override;

    // Stored trimmed; the list is rebuilt.
    void setSearchText(const juce::String& text);
    const juce::String& getSearchText() const noexcept { return searchText; }
    const ModelSelectorLayout& getLayout() const noexcept { return layout; }

    // Rebuilds the visible list.
    virtual void refreshEntries() = 0;

    // Rows of a grid of that many columns for that many cards.
    static int countRows(int cards, int columns) noexcept;
    // "<event>#<row>#<column>", the message a card of that cell sends when clicked.
    static juce::String makeClickMessage(const juce::String& event, int row, int column);

    // juce::TableListBoxModel
    int getNumRows() override;
    juce::Component* refreshComponentForCell(int rowNumber, int columnId, bool isRowSelected,
                                             juce::Component* existingComponentToUpdate) override;
    void cellClicked(int rowNumber, int columnId, const juce::MouseEvent&) override;
    void backgroundClicked(const juce::MouseEvent&) override;
    void paintRowBackground(juce::Graphics&, int, int, int, bool) override {}
    void paintCell(juce::Graphics&, int, int, int, int, bool) override {}

    // juce::Component
    void visibilityChanged() override;
    void resized() override;
    void paintOverChildren(juce::Graphics& g) override;

    // juce::ActionListener: the cards' clicks, as clickedEvent names them.
    void actionListenerCallback(const juce::String& message) override;

protected:
    CardGridTableListBox(const juce::String& componentName, const juce::String& clickedEvent,
                         const ModelSelectorLayout& layout);

    // The columns, the colours, the first list and the design size.
    void buildTable();
    // Deletes the cards while the subclass can still count them.
    void releaseCards();
    void refreshAndUpdate();
    // Index into the visible list of a cell, or -1 when the cell names no entry.
    int indexOfCell(int row, int columnId) const;

    // Whether there is a list at all; without one a cell keeps what it shows.
    virtual bool hasList() const = 0;
    virtual int getNumCards() const = 0;
    // A new card for the visible entry at that index, listened to by the
    // grid, or null when the entry shows none.
    virtual juce::Component* createCard(int row, int columnId, int index) = 0;
    // What a click on the card of that cell does.
    virtual void pickCell(int row, int columnId) = 0;

private:
    const juce::String clickedEvent;
    const ModelSelectorLayout layout;
    juce::String searchText;
    // Last, so that it goes first while the table is whole.
    Corvane::juce_ext::ComponentResizeHelper resizeHelper;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(CardGridTableListBox)
};
