/*
 * Draws a toggle button from a two-frame strip and lets the mouse wheel operate it. Painting picks
 * the frame from the toggle or pressed state, flipped if inverted, and rescales it to the button.
 * Wheel movement gathers in an accumulator until it reaches the threshold, then clicks the button
 * or sets its state.
 */
#include "ui/controls/FilmStripToggleButton.h"

#include <cmath>

FilmStripToggleButton::FilmStripToggleButton(const juce::Image& stripToUse, bool invert, const juce::String& name)
    : ConfigurableButton(name), strip(stripToUse.createCopy()), inverted(invert)
{
    // Without a valid strip the frame size stays 0, and paintButton draws the background alone.
    if (strip.isValid())
    {
        frameWidth = strip.getWidth();
        frameHeight = strip.getHeight() / 2;
    }
    setSize(frameWidth, frameHeight);
}

void FilmStripToggleButton::setMouseWheelThreshold(float threshold)
{
    mouseWheelThreshold = threshold;
}

void FilmStripToggleButton::setMouseWheelTriggersClick(bool triggersClick)
{
    mouseWheelTriggersClick = triggersClick;
}

void FilmStripToggleButton::setBackgroundColours(juce::Colour normal, juce::Colour highlighted, float cornerSize)
{
    backgroundColour = normal;
    backgroundHighlightColour = highlighted;
    backgroundCornerSize = cornerSize;
    repaint();
}

void FilmStripToggleButton::setDrawsPressedState(bool drawsPressed)
{
    drawsPressedState = drawsPressed;
}

void FilmStripToggleButton::setMouseOverScale(float scale)
{
    mouseOverScale = scale;
}

void FilmStripToggleButton::paintButton(juce::Graphics& g, bool highlighted, bool down)
{
    g.setColour(highlighted ? backgroundHighlightColour : backgroundColour);
    g.fillRoundedRectangle(getLocalBounds().toFloat(), backgroundCornerSize);
    g.setColour(juce::Colours::white);
    if (! strip.isValid() || frameHeight <= 0)
        return;

    // The comparison acts as an exclusive or, so inverted swaps the two frames.
    const bool on = (drawsPressedState ? down : getToggleState()) != inverted;
    const auto frame = strip.getClippedImage({ 0, on ? frameHeight : 0, frameWidth, frameHeight });
    const float m = isMouseOver(false) ? mouseOverScale : 1.0f;
    const float width = static_cast<float>(getWidth()) / imageScaleX * m;
    const float height = static_cast<float>(getHeight()) / imageScaleY * m;
    // Also keeps a non-finite size away from the integer conversion.
    if (! (width >= 1.0f && height >= 1.0f && width < 65536.0f && height < 65536.0f))
        return;
    // Scaled first and then placed without resizing, so a mouse-over scale above 1 makes the image
    // larger than the button, cut off at its edges.
    const auto drawn = frame.rescaled(static_cast<int>(width), static_cast<int>(height),
                                      juce::Graphics::mediumResamplingQuality);
    g.drawImageWithin(drawn, 0, 0, getWidth(), getHeight(),
                      juce::RectanglePlacement::doNotResize | juce::RectanglePlacement::centred, false);
}

void FilmStripToggleButton::mouseWheelMove(const juce::MouseEvent&, const juce::MouseWheelDetails& wheel)
{
    // Not passed on: a wheel over a footswitch never scrolls what holds it.
    const float step = (invertHorizontalWheel ? -wheel.deltaX : wheel.deltaX)
                     + (invertVerticalWheel ? -wheel.deltaY : wheel.deltaY);
    // A NaN added once would stay in the accumulator and block later movement.
    if (! std::isfinite(step))
        return;
    mouseWheelAccumulator += step;
    // With a threshold of 1, steps of 0.4 are held at 0.4 and 0.8 and act at 1.2.
    if (mouseWheelThreshold == 0.0f || mouseWheelThreshold > std::abs(mouseWheelAccumulator))
        return;
    if (mouseWheelTriggersClick)
    {
        if (mouseWheelAccumulator >= 1.0f)
            triggerClick();
    }
    else
    {
        // The direction decides the state: a sum of 1.2 switches on, -1.2 switches off.
        setToggleState(mouseWheelAccumulator >= 1.0f, juce::sendNotification);
    }
    // The sum is dropped whole, so 1.2 leaves no 0.2 towards the next action.
    if (std::abs(mouseWheelAccumulator) >= mouseWheelThreshold)
        mouseWheelAccumulator = 0.0f;
}

void FilmStripToggleButton::visibilityChanged()
{
    juce::Button::visibilityChanged();
    // A partly gathered wheel turn does not survive hiding or showing the button.
    mouseWheelAccumulator = 0.0f;
}
