/*
 * Lays out and paints a custom menu row and decides what a click on it does. The child buttons
 * take their own clicks and forward them to onDelete and onRename, while a click elsewhere reaches
 * mouseUp, which runs onClick and then chooses the item. getIdealSize and resized share one
 * horizontal budget, so their constants have to change together.
 */
#include "ui/controls/PopupMenuEditableAndRemovableItem.h"

#include <cmath>

namespace
{
constexpr int buttonSize = 24;
constexpr int buttonSpacing = 28;
constexpr int labelLeft = 20;
constexpr int labelRightSpace = 48; // both buttons
constexpr int idealHeight = 28;
constexpr int idealExtraWidth = 76;
} // namespace

// Passing false stops the menu from choosing the item by itself on a mouse release; mouseUp calls
// triggerMenuItem instead. Otherwise a click on delete or rename could choose the row as well.
PopupMenuEditableAndRemovableItem::PopupMenuEditableAndRemovableItem(const juce::String& rowText)
    : juce::PopupMenu::CustomComponent(false), text(rowText)
{
    // The label lets clicks through, so a click on the text reaches the row.
    label.setInterceptsMouseClicks(false, false);
    label.setJustificationType(juce::Justification::left);
    label.setText(text, juce::dontSendNotification);
    addAndMakeVisible(label);
    addAndMakeVisible(deleteButton);
    addAndMakeVisible(renameButton);
    // The callback is looked up at click time, so it may be assigned after construction, and an
    // empty one makes the click do nothing.
    deleteButton.onClick = [this] {
        if (onDelete)
            onDelete();
    };
    renameButton.onClick = [this] {
        if (onRename)
            onRename();
    };
}

PopupMenuEditableAndRemovableItem::~PopupMenuEditableAndRemovableItem() = default;

void PopupMenuEditableAndRemovableItem::setDeleteButtonVisible(bool visible)
{
    deleteButton.setVisible(visible);
}

void PopupMenuEditableAndRemovableItem::setRenameButtonVisible(bool visible)
{
    renameButton.setVisible(visible);
}

void PopupMenuEditableAndRemovableItem::mouseUp(const juce::MouseEvent&)
{
    // The order matters: triggerMenuItem starts dismissing the menu, so the callback and the
    // highlight reset come before it.
    if (onClick)
        onClick();
    setHighlighted(false);
    triggerMenuItem();
}

void PopupMenuEditableAndRemovableItem::visibilityChanged()
{
    // Clears a highlight left from the last showing, so the row does not reappear highlighted.
    setHighlighted(false);
}

void PopupMenuEditableAndRemovableItem::getIdealSize(int& width, int& height)
{
    const auto font = getLookAndFeel().getLabelFont(label);
    const auto borders = label.getBorderSize();
    // Rounding up keeps a fractional text width from being cut. Text 61.3 wide with borders of 5
    // and 5 gives 62 + 10 + 76 = 148; resized then leaves the label 148 - 48 - 20 = 80, which is 8
    // more than the 72 it needs.
    width = static_cast<int>(std::ceil(font.getStringWidthFloat(label.getText()))) + borders.getLeft()
          + borders.getRight() + idealExtraWidth;
    height = idealHeight;
}

void PopupMenuEditableAndRemovableItem::resized()
{
    const int w = getWidth(), h = getHeight();
    label.setBounds(labelLeft, 0, w - labelRightSpace - labelLeft, h);
    // Positions count from the right edge: in a row 200 wide the delete button is centred at 184
    // and covers 172 to 196, and the rename button, 28 further left, covers 144 to 168.
    const juce::Point<int> deleteCentre(w - buttonSize / 2 - 4, h / 2);
    deleteButton.setSize(buttonSize, buttonSize);
    deleteButton.setCentrePosition(deleteCentre);
    renameButton.setSize(buttonSize, buttonSize);
    renameButton.setCentrePosition(deleteCentre.translated(-buttonSpacing, 0));
}

void PopupMenuEditableAndRemovableItem::paint(juce::Graphics& g)
{
    const bool highlighted = isItemHighlighted();
    const int w = getWidth(), h = getHeight();
    g.setColour(findColour(highlighted ? juce::PopupMenu::highlightedBackgroundColourId
                                       : juce::PopupMenu::backgroundColourId));
    // Leaves one pixel free above and below; the limit avoids a negative height in a row less than
    // 2 high.
    g.fillRect(0, 1, w, juce::jmax(h - 2, 0));
    if (! isTicked)
        return;

    auto r = getLocalBounds().reduced(1);
    juce::Colour dotColour;
    if (highlighted && isEnabled())
    {
        g.setColour(findColour(juce::PopupMenu::highlightedBackgroundColourId));
        g.fillRect(r);
        dotColour = findColour(juce::PopupMenu::highlightedTextColourId);
    }
    else
    {
        dotColour = findColour(juce::PopupMenu::textColourId);
        dotColour = dotColour.withMultipliedAlpha(isEnabled() ? 1.0f : 0.5f);
    }

    // The side margin is a twentieth of the width, at most 5: a row 60 wide gets 3, and 100 or
    // more gets 5.
    const int m = juce::jmin(5, w / 20);
    r = r.withTrimmedLeft(m).withWidth(juce::jmax(0, r.getWidth() - 2 * m));
    const int iconWidth = juce::jmin(r.getWidth(), juce::roundToInt(static_cast<float>(r.getHeight()) / 1.3f));

    juce::Path dot;
    dot.addEllipse(0.0f, 0.0f, 8.0f, 8.0f);
    const auto fit = dot.getTransformToScaleToFit(0.0f, 0.0f, static_cast<float>(iconWidth),
                                                  static_cast<float>(r.getHeight()), true,
                                                  juce::Justification::centred);
    const float cx = static_cast<float>(r.getX()) + static_cast<float>(iconWidth) / 2.0f;
    const float cy = static_cast<float>(r.getY()) + static_cast<float>(r.getHeight()) / 2.0f;
    dot.applyTransform(fit);
    g.setColour(dotColour);
    // The dot was fitted to a box at the origin, so scaling about (cx, cy) both shrinks it and
    // pulls it towards that point. In a 200 by 28 row the fitted circle is 20 wide around (10, 13)
    // and the pivot is (16, 14), which gives a dot 6 wide around (14.2, 13.7), left of the label's
    // start at 20.
    g.fillPath(dot, juce::AffineTransform::scale(0.3f, 0.3f, cx, cy));
}
