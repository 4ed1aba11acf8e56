/*
 * Keeps its own copies of the icons and paints the one the current index selects, over a rounded
 * background that follows the mouse. The index is -1 until the first icon arrives and then stays
 * within the vector, because setCurrentIconIndex ignores values outside it.
 */
#include "ui/controls/MultiIconButton.h"

MultiIconButton::MultiIconButton(float scale, const juce::String& name) : ConfigurableButton(name), iconScale(scale)
{
}

void MultiIconButton::addIcon(const juce::Image& icon)
{
    icons.push_back(icon.createCopy());
    // Later icons change neither size nor selection: a 64 by 64 icon added after a 32 by 32 one
    // leaves the button at 32 by 32.
    if (icons.size() != 1)
        return;
    setSize(icon.getWidth(), icon.getHeight());
    currentIconIndex = 0;
}

void MultiIconButton::setIconScale(float scale)
{
    if (scale >= 0.0f)
        iconScale = scale;
}

void MultiIconButton::setCurrentIconIndex(int index)
{
    if (index < 0 || index == currentIconIndex || index >= getNumIcons())
        return;
    currentIconIndex = index;
    repaint();
}

void MultiIconButton::setBackgroundColours(juce::Colour normal, juce::Colour highlighted, float cornerSize)
{
    backgroundColour = normal;
    backgroundHighlightColour = highlighted;
    backgroundCornerSize = cornerSize;
    setColour(juce::TextButton::buttonColourId, juce::Colours::transparentBlack);
    setColour(juce::TextButton::buttonOnColourId, juce::Colours::transparentBlack);
    repaint();
}

void MultiIconButton::paint(juce::Graphics& g)
{
    juce::Button::paint(g);
    g.setColour(isMouseOver(false) ? backgroundHighlightColour : backgroundColour);
    g.fillRoundedRectangle(getLocalBounds().toFloat(), backgroundCornerSize);
    // Images are drawn with the current colour's opacity, so without this a transparent background
    // colour would make the icon invisible too.
    g.setColour(juce::Colours::white);
    if (currentIconIndex >= 0 && currentIconIndex < getNumIcons())
        ButtonPainting::drawCentred(g, icons[static_cast<size_t>(currentIconIndex)],
                                    ButtonPainting::centredBox(*this, iconScale), false);
}
