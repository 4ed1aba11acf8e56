#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// Text items with check marks in a grid of a fixed number of columns, filled
// row by row; a click on an item toggles it.
class MultiCheckboxList : public juce::TableListBox, private juce::TableListBoxModel
{
public:
    struct Item
    {
        juce::String text;
        bool checked = false;

        // Items are the same when their texts are.
        bool operator==(const Item& other) const { return text == other.text; }
    };

    // Where a cell of the given height draws its tick box and its text.
    struct CellLayout
    {
        juce::Rectangle<float> tickBox;
        juce::Rectangle<int> textArea;
        float fontHeight;
    };

    MultiCheckboxList(int numColumns, const juce::String& emptyListText);

    // Replaces the items, all unchecked; tells no one.
    void setItems(const juce::StringArray& texts);
    void uncheckAll(bool notify);
    void setItemChecked(int index, bool checked, bool notify);
    // Reaches the first item of that text only.
    void setItemChecked(const juce::String& text, bool checked, bool notify);
    bool isItemChecked(const juce::String& text) const;
    void setCornerSize(float newCornerSize);
    const juce::Array<Item>& getItems() const noexcept { return items; }
    int getNumCheckedItems() const;

    CellLayout getCellLayout(int cellWidth, int cellHeight) const;

    // Told of every change by a click, and of the setters' when they notify.
    std::function<void(juce::String text, bool checked)> onItemCheckedChanged;
    // Decides only how an item is drawn; a click toggles it all the same.
    std::function<bool(const juce::String& text)> isItemEnabled = [](const juce::String&) { return true; };

    void paint(juce::Graphics& g) override;
    void resized() override;
    void colourChanged() override;

    int getNumRows() override;
    void paintRowBackground(juce::Graphics&, int, int, int, bool) override {}
    void paintCell(juce::Graphics& g, int row, int columnId, int width, int height, bool selected) override;
    void cellClicked(int row, int columnId, const juce::MouseEvent& event) override;
    void cellDoubleClicked(int row, int columnId, const juce::MouseEvent& event) override;

private:
    int numVisibleColumns() const;
    int itemIndex(int row, int columnId) const;
    void toggle(int row, int columnId);
    void tell(const Item& item);

    juce::String emptyListText;
    juce::Array<Item> items;
    float cornerSize = 0.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(MultiCheckboxList)
};
