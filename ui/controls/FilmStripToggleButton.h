#pragma once

#include "ui/controls/ConfigurableButton.h"

// The editors' footswitches and lamps: a toggle button drawn as one of the two
// frames of a film strip (upper half off, lower half on) over an optional
// rounded background, switched by clicks and by the mouse wheel.
class FilmStripToggleButton : public ConfigurableButton<juce::ToggleButton>
{
public:
    FilmStripToggleButton(const juce::Image& strip, bool inverted, const juce::String& name);

    // The wheel movement gathered before it acts; 0 turns the wheel off.
    void setMouseWheelThreshold(float threshold);
    // The wheel clicks the button instead of setting its state.
    void setMouseWheelTriggersClick(bool triggersClick);
    void setBackgroundColours(juce::Colour normal, juce::Colour highlighted, float cornerSize);
    // The frame follows the mouse button held on it rather than the toggle state.
    void setDrawsPressedState(bool drawsPressed);
    void setMouseOverScale(float scale);

    int getFrameWidth() const noexcept { return frameWidth; }
    int getFrameHeight() const noexcept { return frameHeight; }
    float getMouseWheelAccumulator() const noexcept { return mouseWheelAccumulator; }

    void mouseWheelMove(const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;
    void visibilityChanged() override;

protected:
    void paintButton(juce::Graphics& g, bool highlighted, bool down) override;

private:
    juce::Image strip;
    int frameWidth = 0, frameHeight = 0;
    bool inverted;
    bool drawsPressedState = false;
    float imageScaleX = 1.0f, imageScaleY = 1.0f;
    float mouseOverScale = 1.0f;
    float mouseWheelThreshold = 1.0f;
    float mouseWheelAccumulator = 0.0f;
    bool invertHorizontalWheel = true, invertVerticalWheel = false;
    bool mouseWheelTriggersClick = false;
    juce::Colour backgroundColour = juce::Colours::transparentBlack;
    juce::Colour backgroundHighlightColour = juce::Colours::transparentBlack;
    float backgroundCornerSize = 0.0f;
};
