/*
 * Stores a path and a scale and, on painting, fits the path into a centred square in the button's
 * text colour. Clicks flip the toggle state, which selects that colour.
 */
#include "ui/controls/VectorIconButton.h"

VectorIconButton::VectorIconButton(const juce::String& name) : ConfigurableButton(name)
{
    setClickingTogglesState(true);
}

void VectorIconButton::setIconPath(const juce::Path& path, float scale)
{
    iconPath = path;
    if (scale < 0.0f)
        return;
    iconScale = scale;
    repaint();
}

void VectorIconButton::setIconScale(float scale)
{
    if (scale < 0.0f)
        return;
    iconScale = scale;
    repaint();
}

void VectorIconButton::paint(juce::Graphics& g)
{
    juce::Button::paint(g);
    const float w = static_cast<float>(getWidth()), h = static_cast<float>(getHeight());
    // The shorter side sets the square: a 100 by 24 button at scale 0.65 gets a 15.6 box from x
    // 42.2 to 57.8.
    const float s = juce::jmin(w, h) * iconScale;
    const juce::Rectangle<float> box(w / 2.0f - s / 2.0f, h / 2.0f - s / 2.0f, juce::jmax(s, 0.0f),
                                     juce::jmax(s, 0.0f));
    // An empty box would leave the path unscaled, at its own coordinates.
    if (box.isEmpty() || iconPath.isEmpty())
        return;
    // False keeps the lookup from asking parent components for the colour.
    g.setColour(findColour(getToggleState() ? juce::TextButton::textColourOnId : juce::TextButton::textColourOffId,
                           false));
    g.fillPath(iconPath, iconPath.getTransformToScaleToFit(box, true, juce::Justification::centred));
}
