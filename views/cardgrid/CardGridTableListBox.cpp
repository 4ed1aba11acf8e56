/*
 * Shows the subclass's visible entries as a grid of cards and turns clicks into picked cells.
 * refreshEntries rebuilds the list, then updateContent makes the table ask again for its row count
 * and its cells' components, which indexOfCell ties to entries. Clicks arrive as cellClicked or as
 * a card's text message, and both end in pickCell. Column ids run from 1, rows and list indices
 * from 0. The object is its own table model, so buildTable and releaseCards bound the time in
 * which the table may ask it for cards.
 */
#include "views/cardgrid/CardGridTableListBox.h"

namespace
{
// A decimal number of at most nine digits and nothing else; -1 otherwise.
int parseCount(const juce::String& text)
{
    // Nine digits cap the value at 999999999, which fits an int; a sign or a space fails the digit
    // test.
    if (text.isEmpty() || text.length() > 9 || ! text.containsOnly("0123456789"))
        return -1;
    return text.getIntValue();
}
} // namespace

// The model base comes before the table base in the class, so it exists when the table receives
// this as its model.
CardGridTableListBox::CardGridTableListBox(const juce::String& componentName, const juce::String& clickedEventToUse,
                                           const ModelSelectorLayout& layoutToUse)
    : juce::TableListBox(componentName, this),
      clickedEvent(clickedEventToUse),
      layout(layoutToUse),
      resizeHelper(*this, juce::jmax(1, layoutToUse.getGridWidth()), juce::jmax(1, layoutToUse.getGridHeight()))
{
}

CardGridTableListBox::~CardGridTableListBox()
{
    // Past this point the rows would ask a grid that can no longer count its cards.
    jassert(getModel() == nullptr);
}

void CardGridTableListBox::releaseCards()
{
    setModel(nullptr);
}

void CardGridTableListBox::buildTable()
{
    // Ids start at 1 because the table header does not accept 0.
    for (int i = 0; i < layout.columns; ++i)
        getHeader().addColumn("Column" + juce::String(i), i + 1, layout.getColumnWidth(), 30, -1,
                              juce::TableHeaderComponent::defaultFlags, -1);
    setHeaderHeight(0);
    setColour(juce::ListBox::backgroundColourId, juce::Colours::black);
    setColour(juce::ListBox::outlineColourId, juce::Colours::black);
    refreshEntries();
    setSize(resizeHelper.getBaseWidth(), resizeHelper.getBaseHeight());
}

void CardGridTableListBox::refreshAndUpdate()
{
    refreshEntries();
    updateContent();
}

void CardGridTableListBox::setSearchText(const juce::String& text)
{
    searchText = text.trim();
    refreshAndUpdate();
}

int CardGridTableListBox::countRows(int n, int columns) noexcept
{
    if (n <= 0 || columns <= 0)
        return 0;
    // Rounds up: 9 cards in 4 columns give 2 full rows and 1 more, so 3.
    return n / columns + (n % columns > 0 ? 1 : 0);
}

juce::String CardGridTableListBox::makeClickMessage(const juce::String& event, int row, int column)
{
    return event + "#" + juce::String(row) + "#" + juce::String(column);
}

int CardGridTableListBox::indexOfCell(int row, int columnId) const
{
    // A column outside the grid would name a card of another row.
    if (row < 0 || columnId < 1 || columnId > layout.columns)
        return -1;
    // With 4 columns, row 2 and column id 3 give 2 * 4 + 3 - 1 = 10, the eleventh entry. The
    // product is taken in 64 bits because a row parsed from a message can be large.
    const juce::int64 index = static_cast<juce::int64>(row) * layout.columns + columnId - 1;
    return index < getNumCards() ? static_cast<int>(index) : -1;
}

int CardGridTableListBox::getNumRows()
{
    return countRows(getNumCards(), layout.columns);
}

juce::Component* CardGridTableListBox::refreshComponentForCell(int rowNumber, int columnId, bool,
                                                               juce::Component* existing)
{
    if (! hasList())
        return existing;
    const int index = indexOfCell(rowNumber, columnId);
    juce::Component* card = index >= 0 ? createCard(rowNumber, columnId, index) : nullptr;
    if (card == nullptr)
        if (auto* emptied = dynamic_cast<juce::ActionBroadcaster*>(existing))
            emptied->removeActionListener(this);
    // Cards are not reused: each refresh of a row makes its cards anew.
    delete existing;
    return card;
}

void CardGridTableListBox::cellClicked(int rowNumber, int columnId, const juce::MouseEvent&)
{
    pickCell(rowNumber, columnId);
}

void CardGridTableListBox::backgroundClicked(const juce::MouseEvent&)
{
    sendChangeMessage();
}

void CardGridTableListBox::visibilityChanged()
{
    juce::TableListBox::visibilityChanged();
    if (isVisible())
        refreshAndUpdate();
}

void CardGridTableListBox::resized()
{
    juce::TableListBox::resized();
    const double scale = resizeHelper.getScale();
    setRowHeight(juce::jmax(1, static_cast<int>(scale * layout.rowHeight)));
    const int columns = juce::jmax(1, layout.columns);
    // Each column gives up an equal whole-pixel share of the scroll bar: with 8 pixels and 4
    // columns, a 200-wide column at scale 1.5 becomes 300 - 2 = 298.
    const int scrollBar = getViewport() != nullptr ? getViewport()->getScrollBarThickness() : 0;
    for (int id = 1; id <= layout.columns; ++id)
        getHeader().setColumnWidth(id, juce::jmax(1, static_cast<int>(scale * layout.getColumnWidth()
                                                                      - scrollBar / columns)));
    if (getViewport() != nullptr)
        getViewport()->setSingleStepSizes(0, static_cast<int>(scale * 40));
}

void CardGridTableListBox::paintOverChildren(juce::Graphics& g)
{
    // The scroll bar's 8 pixels at the right stay clear.
    const float w = static_cast<float>(juce::jmax(getWidth(), 8) - 8);
    const float h = static_cast<float>(getHeight());
    // Each fade covers 2.5% of the height: at 400 pixels, the top 10 and the bottom 10. Beyond its
    // end the gradient stays transparent, so filling the whole area twice leaves the middle as
    // drawn.
    g.setGradientFill(juce::ColourGradient(juce::Colours::black, 0.0f, 0.0f, juce::Colours::transparentBlack, 0.0f,
                                           0.025f * h, false));
    g.fillRect(0.0f, 0.0f, w, h);
    g.setGradientFill(juce::ColourGradient(juce::Colours::transparentBlack, 0.0f, 0.975f * h, juce::Colours::black,
                                           0.0f, h, false));
    g.fillRect(0.0f, 0.0f, w, h);
}

void CardGridTableListBox::actionListenerCallback(const juce::String& message)
{
    if (! message.startsWith(clickedEvent))
        return;
    // Exactly "<event>#<row>#<column>"; anything else is no click.
    const juce::String rest = message.substring(clickedEvent.length());
    if (! rest.startsWithChar('#'))
        return;
    // Searching from 1 skips the leading mark. For "#2#3" this finds 2, which gives row 2 and
    // column 3; for "#2#3#4" the column text is "3#4", which parseCount refuses.
    const int second = rest.indexOfChar(1, '#');
    if (second < 0)
        return;
    const int row = parseCount(rest.substring(1, second));
    const int column = parseCount(rest.substring(second + 1));
    if (row < 0 || column < 0)
        return;
    pickCell(row, column);
}
