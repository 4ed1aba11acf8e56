/*
 * Lays out and paints a single-line text field with an icon on its left and a clear button on its
 * right. updateLayout derives the icon bounds, indents, font and border from the current size,
 * then rebuilds the placeholder to match. Text and focus changes go to updateClearButtonVisibility
 * instead. SearchBar fills in both drawables and adds a small extra left indent.
 */
#include "ui/controls/IconTextEditor.h"

#include <cmath>

int placeholderSpaceCount(float borderLeft, float spaceWidth)
{
    // The negated tests also catch NaN, for which every ordered comparison is false.
    if (! (spaceWidth > 0.0f) || ! (borderLeft > 0.0f))
        return 0;
    // A border of 30 and a space 4 wide give 7.5, rounded up to 8 spaces. The cap below allows at
    // most 30 here, one per pixel of border.
    const float count = std::ceil(borderLeft / spaceWidth);
    if (! std::isfinite(count))
        return 0;
    // A tiny font would otherwise ask for an enormous run of spaces.
    return static_cast<int>(juce::jmin(count, std::ceil(borderLeft)));
}

IconTextEditor::IconTextEditor() : juce::TextEditor({}, 0)
{
    // Read once, so setting the text colour later does not by itself change the colours derived
    // here.
    const auto textColour = findColour(juce::TextEditor::textColourId);
    placeholderColour = textColour.darker(0.25f);
    for (int id : { iconFocusedColourId, iconColourId, clearIconColourId })
        setColour(id, textColour);
    setJustification(juce::Justification::centredLeft);
    setMultiLine(false, true);
    setIndents(0, 0);
    // The editor listens to itself, so typing reaches textEditorTextChanged and updates the clear
    // button.
    addListener(this);
    updateLayout();
}

IconTextEditor::~IconTextEditor()
{
    removeListener(this);
    // The button's onClick captures this, so it is destroyed while the editor is still whole.
    clearButton.reset();
    clearIcon.reset();
    icon.reset();
}

void IconTextEditor::setPlaceholderText(const juce::String& text, juce::Colour colour)
{
    placeholderText = text;
    placeholderColour = colour;
    // The text is stored without the spaces, so repeated layouts can pad it anew without the
    // padding piling up.
    const int spaces = placeholderSpaceCount(static_cast<float>(getBorder().getLeft()),
                                             getFont().getStringWidthFloat(" "));
    setTextToShowWhenEmpty(juce::String::repeatedString(" ", spaces) + text, colour);
}

void IconTextEditor::setClearIcon(const juce::Drawable* newClearIcon)
{
    if (newClearIcon == nullptr)
    {
        clearButton.reset();
        clearIcon.reset();
        return;
    }
    clearIcon = newClearIcon->createCopy();
    if (clearButton == nullptr)
    {
        // The button gets no image of its own: it takes the clicks, and paint draws the cross
        // within its bounds.
        clearButton = std::make_unique<juce::DrawableButton>("buttonClear", juce::DrawableButton::ImageFitted);
        clearButton->setEdgeIndent(0);
        clearButton->onClick = [this] { clearText(); };
        addAndMakeVisible(*clearButton);
    }
    updateClearButtonVisibility();
    updateLayout();
}

void IconTextEditor::setAlwaysShowClearButton(bool shouldAlwaysShow)
{
    alwaysShowClearButton = shouldAlwaysShow;
    updateClearButtonVisibility();
}

void IconTextEditor::setMaximumFontHeight(float height)
{
    if (! std::isfinite(height) || height <= 0.0f || height == maximumFontHeight)
        return;
    maximumFontHeight = height;
    updateLayout();
}

void IconTextEditor::clearText()
{
    // Called before the text is cleared, so the owner can still read it.
    if (onClearButtonClicked)
        onClearButtonClicked();
    setText({}, true);
    // Updated at once, because the change notification arrives later through the message queue.
    updateClearButtonVisibility();
    grabKeyboardFocus();
}

void IconTextEditor::updateLayout()
{
    const auto w = static_cast<float>(getWidth());
    const auto h = static_cast<float>(getHeight());
    const float margin = w * marginProportion;
    if (icon != nullptr)
    {
        const float side = iconScale * h;
        // With a height of 40 and an icon scale of 0.5 the side is 20 and the top 10; with a
        // margin of 8 the left indent is then 36.
        iconBounds = { margin, (1.0f - iconScale) * 0.5f * h, side, side };
        leftIndent = static_cast<int>(2.0f * margin + side);
    }
    else
    {
        leftIndent = 0;
    }
    if (clearButton != nullptr)
    {
        const auto size = static_cast<int>(clearButtonScale * h);
        const auto y = static_cast<int>((1.0f - clearButtonScale) * 0.5f * h);
        const auto x = static_cast<int>(w - (margin + clearButtonScale * h));
        clearButton->setBounds(x, y, size, size);
        rightIndent = static_cast<int>(2.0f * margin + clearButtonScale * h);
    }
    else
    {
        rightIndent = 0;
    }
    applyFontToAllText(getFont().withHeight(juce::jmin(0.6f * h, maximumFontHeight)), true);
    // setBorder calls resized, which comes back here. The flag lets that inner pass do everything
    // but set the border, which ends the recursion.
    if (! updatingBorder)
    {
        const juce::ScopedValueSetter<bool> guard(updatingBorder, true);
        setBorder({ 0, leftIndent + extraLeftIndent, 0, rightIndent + extraRightIndent });
    }
    // Must come last, since the number of spaces depends on the new border and font.
    setPlaceholderText(placeholderText, placeholderColour);
}

void IconTextEditor::updateClearButtonVisibility()
{
    if (clearButton == nullptr)
        return;
    const bool readOnly = isReadOnly() || ! isEnabled();
    // Focus on a child counts too, so the clear button does not lose its place by taking the focus
    // itself.
    const bool visible = ! isEmpty() && ! readOnly && (alwaysShowClearButton || hasKeyboardFocus(true));
    clearButton->setVisible(visible);
}

void IconTextEditor::paint(juce::Graphics& g)
{
    juce::TextEditor::paint(g);
    if (icon == nullptr)
        return;
    g.setColour(findColour(hasKeyboardFocus(true) ? iconFocusedColourId : iconColourId));
    auto outline = icon->getOutlineAsPath();
    if (! outline.isEmpty() && ! iconBounds.isEmpty())
    {
        // Scaled with its proportions kept. Filling the outline with one colour means the
        // drawable's own colours do not show.
        outline.scaleToFit(iconBounds.getX(), iconBounds.getY(), iconBounds.getWidth(), iconBounds.getHeight(), true);
        g.fillPath(outline);
    }
    if (clearButton != nullptr && clearButton->isVisible() && clearIcon != nullptr)
    {
        auto cross = clearIcon->getOutlineAsPath();
        const auto area = clearButton->getBounds().toFloat();
        if (! cross.isEmpty() && ! area.isEmpty())
        {
            cross.scaleToFit(area.getX(), area.getY(), area.getWidth(), area.getHeight(), true);
            g.setColour(findColour(clearIconColourId));
            g.fillPath(cross);
        }
    }
}

void IconTextEditor::paintOverChildren(juce::Graphics& g)
{
    juce::TextEditor::paintOverChildren(g);
}

void IconTextEditor::focusGained(juce::Component::FocusChangeType cause)
{
    juce::TextEditor::focusGained(cause);
    if (onFocusGained)
        onFocusGained(cause);
    // Runs after the callback, so text the owner sets there is taken into account.
    updateClearButtonVisibility();
}

void IconTextEditor::focusLost(juce::Component::FocusChangeType cause)
{
    juce::TextEditor::focusLost(cause);
    updateClearButtonVisibility();
}

void IconTextEditor::resized()
{
    // The border must be up to date before the base class arranges the text inside it.
    updateLayout();
    juce::TextEditor::resized();
}

void IconTextEditor::textEditorTextChanged(juce::TextEditor& editor)
{
    if (&editor == this)
        updateClearButtonVisibility();
}

SearchBar::SearchBar(const juce::Drawable* searchIcon, const juce::Drawable* newClearIcon)
{
    // Stored before setClearIcon, whose layout pass needs the icon to reserve the left indent.
    icon = searchIcon != nullptr ? searchIcon->createCopy() : nullptr;
    setClearIcon(newClearIcon);
    extraLeftIndent = 2;
    extraRightIndent = 0;
    // The extra indents were set after that layout, so the border is applied again; later layouts
    // add them by themselves.
    setBorder({ 0, getLeftIndent() + 2, 0, getRightIndent() });
    setJustification(juce::Justification::centredLeft);
}
