/*
 * A table that serves as its own model and lays a flat array of items out over rows and columns.
 * itemIndex maps a cell to its item for both painting and clicks; cells past the last item stay
 * blank and ignore clicks. Clicks and setters change the checked flag in the array, report it
 * through tell where asked to, and repaint. Replacing the items also changes the number of rows,
 * so setItems has the table update its content.
 */
#include "ui/controls/MultiCheckboxList.h"

MultiCheckboxList::MultiCheckboxList(int numColumns, const juce::String& emptyText)
    : juce::TableListBox({}, nullptr), emptyListText(emptyText)
{
    // Ids start at 1, as the table header does not accept 0 for a column.
    for (int i = 0; i < numColumns; ++i)
        getHeader().addColumn("Column " + juce::String(i), i + 1, 80, 30, -1);
    setHeaderHeight(0);
    getViewport()->setScrollBarsShown(true, false, false, false);
    setModel(this);
    // The list paints its own rounded background and empty-list text, which
    // an opaque viewport would hide from the very first paint.
    getViewport()->setOpaque(false);
}

void MultiCheckboxList::colourChanged()
{
    juce::TableListBox::colourChanged();
    // Has to follow the base call, which sets the viewport's opacity from the background colour.
    getViewport()->setOpaque(false);
}

void MultiCheckboxList::setItems(const juce::StringArray& texts)
{
    items.clearQuick();
    for (const auto& text : texts)
        items.add({ text, false });
    updateContent();
}

void MultiCheckboxList::tell(const Item& item)
{
    if (onItemCheckedChanged)
        onItemCheckedChanged(item.text, item.checked);
}

void MultiCheckboxList::uncheckAll(bool notify)
{
    // The handler runs inside this loop, so it must not replace the items. Items that were already
    // unchecked are reported too.
    for (auto& item : items)
    {
        item.checked = false;
        if (notify)
            tell(item);
    }
    repaint();
}

void MultiCheckboxList::setItemChecked(int index, bool checked, bool notify)
{
    if (juce::isPositiveAndBelow(index, items.size()))
    {
        auto& item = items.getReference(index);
        item.checked = checked;
        if (notify)
            tell(item);
    }
    repaint();
}

void MultiCheckboxList::setItemChecked(const juce::String& text, bool checked, bool notify)
{
    // Equality looks at the text alone, so the false here plays no part.
    const int index = items.indexOf({ text, false });
    if (index >= 0)
        setItemChecked(index, checked, notify);
    else
        repaint();
}

bool MultiCheckboxList::isItemChecked(const juce::String& text) const
{
    const int index = items.indexOf({ text, false });
    return index >= 0 && items.getReference(index).checked;
}

void MultiCheckboxList::setCornerSize(float newCornerSize)
{
    cornerSize = newCornerSize;
    repaint();
}

int MultiCheckboxList::getNumCheckedItems() const
{
    int count = 0;
    for (const auto& item : items)
        count += item.checked ? 1 : 0;
    return count;
}

int MultiCheckboxList::numVisibleColumns() const
{
    // getNumRows divides by this, so it is at least 1.
    return juce::jmax(1, getHeader().getNumColumns(true));
}

int MultiCheckboxList::itemIndex(int row, int columnId) const
{
    // With 3 columns, row 2 and column id 1 give 3 * 2 + 1 - 1 = 6, the seventh item.
    return numVisibleColumns() * row + columnId - 1;
}

MultiCheckboxList::CellLayout MultiCheckboxList::getCellLayout(int cellWidth, int cellHeight) const
{
    const auto height = static_cast<float>(cellHeight);
    const auto rowHeight = static_cast<float>(getRowHeight());
    // With row and cell height both 40, the box is 30 wide, from x = 10 to 40 at y = 5, the text
    // begins at 45 and the font is 24 high. A cell no wider than 45 gets a text width of 0.
    const float side = 0.75f * height;
    const int textX = getRowHeight() + 5;
    return { { rowHeight - side, (height - side) / 2.0f, side, side },
             { textX, 0, juce::jmax(0, cellWidth - textX), cellHeight },
             0.6f * height };
}

void MultiCheckboxList::resized()
{
    const int n = getHeader().getNumColumns(true);
    // One pixel less per column keeps the total inside the list: 300 over 3 gives 99 each, 297 in
    // all. Without columns the loop does not run, so n is not a zero divisor.
    for (int i = 0; i < n; ++i)
        getHeader().setColumnWidth(getHeader().getColumnIdOfIndex(i, true), getWidth() / n - 1);
    // Four rows fill the height; a very low list still gets rows of one pixel.
    setRowHeight(juce::jmax(1, getHeight() / 4));
    juce::TableListBox::resized();
}

void MultiCheckboxList::paint(juce::Graphics& g)
{
    getViewport()->setOpaque(false);
    g.setColour(findColour(juce::ListBox::backgroundColourId));
    g.fillRoundedRectangle(getLocalBounds().toFloat(), cornerSize);
    if (! items.isEmpty())
        return;
    g.setColour(findColour(juce::ListBox::textColourId));
    g.setFont(0.5f * static_cast<float>(getRowHeight()));
    g.drawText(emptyListText, juce::Rectangle<int>(0, 0, getWidth(), getHeight() / 2), juce::Justification::centred,
               true);
}

int MultiCheckboxList::getNumRows()
{
    const int n = numVisibleColumns();
    // Rounds up: 7 items in 3 columns need (7 + 2) / 3 = 3 rows.
    return (items.size() + n - 1) / n;
}

void MultiCheckboxList::paintCell(juce::Graphics& g, int row, int columnId, int width, int height, bool)
{
    const int index = itemIndex(row, columnId);
    if (! juce::isPositiveAndBelow(index, items.size()))
        return;
    const auto& text = items.getReference(index).text;
    // An empty function counts as enabled.
    const bool enabled = ! isItemEnabled || isItemEnabled(text);
    const auto layout = getCellLayout(width, height);
    const auto box = layout.tickBox;
    getLookAndFeel().drawTickBox(g, *this, box.getX(), box.getY(), box.getWidth(), box.getHeight(),
                                 isItemChecked(text), enabled, true, false);

    auto colour = findColour(juce::ListBox::textColourId, true);
    if (! enabled)
        colour = colour.withMultipliedAlpha(0.6f);
    juce::AttributedString string;
    string.setJustification(juce::Justification::centredLeft);
    string.setWordWrap(juce::AttributedString::none);
    string.append(text, juce::Font(layout.fontHeight), colour);
    juce::TextLayout textLayout;
    textLayout.createLayout(string, static_cast<float>(layout.textArea.getWidth()),
                            static_cast<float>(layout.textArea.getHeight()));
    textLayout.draw(g, layout.textArea.toFloat());
}

void MultiCheckboxList::toggle(int row, int columnId)
{
    const int index = itemIndex(row, columnId);
    if (! juce::isPositiveAndBelow(index, items.size()))
        return;
    auto& item = items.getReference(index);
    item.checked = ! item.checked;
    // Comes after the flip, so the handler receives the new state.
    tell(item);
    repaint();
}

void MultiCheckboxList::cellClicked(int row, int columnId, const juce::MouseEvent&)
{
    toggle(row, columnId);
}

void MultiCheckboxList::cellDoubleClicked(int row, int columnId, const juce::MouseEvent&)
{
    toggle(row, columnId);
}
