#pragma once

#include "ui/controls/StockButtons.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// A popup-menu row with its text, small rename and delete buttons at its
// right end, and an optional dot marking the current choice. A click on the
// text chooses the item; a click on a button runs only that button's action.
class PopupMenuEditableAndRemovableItem : public juce::PopupMenu::CustomComponent
{
public:
    explicit PopupMenuEditableAndRemovableItem(const juce::String& text);
    ~PopupMenuEditableAndRemovableItem() override;

    void setDeleteButtonVisible(bool visible);
    void setRenameButtonVisible(bool visible);

    const juce::Label& getLabel() const noexcept { return label; }
    ButtonDelete& getDeleteButton() noexcept { return deleteButton; }
    ButtonRename& getRenameButton() noexcept { return renameButton; }

    void mouseUp(const juce::MouseEvent& e) override;
    void visibilityChanged() override;
    void paint(juce::Graphics& g) override;
    void resized() override;
    void getIdealSize(int& width, int& height) override;

    // Runs before the item is chosen.
    std::function<void()> onClick;
    std::function<void()> onDelete;
    std::function<void()> onRename;
    // Draws the current-choice dot.
    bool isTicked = false;

private:
    juce::String text;
    juce::Label label;
    ButtonDelete deleteButton;
    ButtonRename renameButton;
};
