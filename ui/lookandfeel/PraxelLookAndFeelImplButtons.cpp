/*
 * Draws push buttons and tick boxes. Per-button choices come from the component's properties, with
 * defaults for those not set, and colours come from its colour ids, so nothing is stored here
 * between paints. Background and text are separate steps that JUCE calls in turn, and both work
 * from the button's current size.
 */
#include "ui/lookandfeel/LookAndFeelProperties.h"
#include "ui/lookandfeel/PraxelLookAndFeelImpl.h"
#include "ui/lookandfeel/Theme.h"

void PraxelLookAndFeelImpl::drawButtonBackground(juce::Graphics& g, juce::Button& button, const juce::Colour&,
                                                 bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown)
{
    const auto& properties = button.getProperties();
    const float cornerSize = getButtonCornerSize(button);
    // The half-pixel inset puts the middle of the 1 px outline at 0.5, so the line covers the
    // outermost pixel row instead of being cut in half by the clip.
    const auto bounds = button.getLocalBounds().toFloat().reduced(0.5f);

    auto base = button.findColour(juce::TextButton::buttonColourId);
    if (shouldDrawButtonAsDown)
        base = Theme::getGreyColour().darker(2.0f);

    const bool fill = static_cast<int>(properties.getWithDefault(LookAndFeelProperties::buttonsFillBackground, 1)) != 0;
    // Hovering brightens whatever base was chosen, the pressed colour included, and fills even a
    // button that asks for no background. Pressed without hover, such a button stays unfilled.
    const auto fillColour = shouldDrawButtonAsHighlighted ? base.brighter(0.25f)
                                                          : (fill ? base : juce::Colours::transparentBlack);

    const auto shape = createButtonShape(button, bounds, cornerSize);
    if (fill || shouldDrawButtonAsHighlighted)
    {
        g.setColour(fillColour);
        g.fillPath(shape);
    }
    g.setColour(button.findColour(juce::ComboBox::outlineColourId));
    g.strokePath(shape, juce::PathStrokeType(1.0f));
}

void PraxelLookAndFeelImpl::drawButtonText(juce::Graphics& g, juce::TextButton& button, bool, bool)
{
    // The value serves twice: 1 picks the embedded bold face, and the same number is then applied
    // as JUCE style flags, where 1 also means bold.
    const int style = static_cast<int>(button.getProperties().getWithDefault(LookAndFeelProperties::buttonsFontStyle, 0));
    auto font = style == 1 ? Theme::getBoldFont() : Theme::getRegularFont();
    font.setHeight(0.48f * static_cast<float>(button.getHeight()));
    applyStyleFlags(font, style);
    g.setFont(font);

    // A button that cannot be toggled takes the "on" colour at all times; the dimmer "off" colour
    // is for toggleable buttons that are off.
    const int colourId = button.getToggleState() || ! button.isToggleable() ? juce::TextButton::textColourOnId
                                                                           : juce::TextButton::textColourOffId;
    g.setColour(button.findColour(colourId).withMultipliedAlpha(button.isEnabled() ? 1.0f : 0.5f));

    const int width = button.getWidth();
    const int height = button.getHeight();
    const int yIndent = juce::jmin(4, button.proportionOfHeight(0.3f));
    // For 100 by 30 the font is 14.4 high, so the indent would be 9, but a quarter of the shorter
    // side caps it at 7 and leaves 86 for the text. As the cap is at most a quarter of the width,
    // the check below fails only for a button with no width.
    const int xIndent = juce::jmin(juce::roundToInt(font.getHeight() * 0.6f), juce::jmin(width, height) / 4);
    const int textWidth = width - 2 * xIndent;
    if (textWidth > 0)
        g.drawFittedText(button.getButtonText(), xIndent, yIndent, textWidth, height - 2 * yIndent,
                         juce::Justification::centred, 2, 0.0f);
}

void PraxelLookAndFeelImpl::drawTickBox(juce::Graphics& g, juce::Component& component, float x, float y, float w,
                                        float h, bool ticked, bool, bool, bool)
{
    g.setColour(component.findColour(juce::ToggleButton::tickDisabledColourId));
    g.drawRoundedRectangle(x, y, w, h, Theme::getCornerSize(static_cast<int>(w), static_cast<int>(h)), 1.0f);

    if (ticked)
    {
        g.setColour(component.findColour(juce::ToggleButton::tickColourId));
        const auto tick = getTickShape(0.75f);
        // The tick is inset by a fifth on each side: a box 20 wide leaves 12. The false below lets
        // it stretch to that area without keeping its proportions.
        const juce::Rectangle<float> area(x + 0.2f * w, y + 0.2f * h, juce::jmax(0.0f, w - 0.4f * w),
                                          juce::jmax(0.0f, h - 0.4f * h));
        g.fillPath(tick, tick.getTransformToScaleToFit(area, false));
    }
}
