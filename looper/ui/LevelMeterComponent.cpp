/*
 * Draws a two-colour bar and repaints as little of it as a level change allows. setLevel() snaps
 * its input to a step, drops it if that step is already shown, and otherwise hands the strip
 * between the two bar ends to repaintStrip(). paint() works from shownLevel alone. It and
 * getChangedArea() must place the bar's end by the same rule, or stale pixels would stay outside
 * the strip.
 */
#include "looper/ui/LevelMeterComponent.h"

#include <cmath>

LevelMeterComponent::LevelMeterComponent(const juce::Colour& level, const juce::Colour& background, int numSteps,
                                         const juce::String& name)
    : juce::Component(name),
      levelColour(level),
      backgroundColour(background),
      range(0.0, 1.0, 1.0 / numSteps)
{
    jassert(numSteps > 0);
    // An opaque component promises JUCE that paint() covers it with solid colour, so one
    // translucent colour is enough to withhold the promise.
    setOpaque(level.isOpaque() && background.isOpaque());
}

void LevelMeterComponent::setLevel(float level)
{
    // A NaN would stick: it compares unequal to everything and poisons the repaint span.
    const double v = std::isnan(level) ? 0.0 : static_cast<double>(level);
    // Rounds to the nearest step and clamps: with 10 steps 0.43 becomes 0.4 and 1.3 becomes 1.0.
    // Equal steps give equal doubles, so the exact comparison works.
    const double q = range.snapToLegalValue(v);
    if (q == shownLevel)
        return;
    const auto area = getChangedArea(orientation, fillFromStart, shownLevel, q, getWidth(), getHeight());
    shownLevel = q;
    repaintStrip(area);
}

// Without fromStart the bar hangs on the far end, so positions are measured from 1 - level. A
// vertical meter 101 high going from 0.4 to 0.6 has its end move from y 60.6 to 40.4: begin is
// 39.9, and the strip runs from 40 to 61.
juce::Rectangle<int> LevelMeterComponent::getChangedArea(int orientation, bool fromStart, double oldLevel,
                                                         double newLevel, int width, int height)
{
    const bool isVertical = orientation == vertical;
    const double length = isVertical ? height : width;
    const int thickness = juce::jmax(0, isVertical ? width : height);
    const double s = fromStart ? juce::jmin(oldLevel, newLevel) : 1.0 - juce::jmax(oldLevel, newLevel);
    const double d = std::abs(newLevel - oldLevel);
    const double begin = s * length - 0.5;
    const int a0 = juce::roundToInt(begin);
    const int a1 = juce::roundToInt(begin + juce::jmax(d * length + 1.0, 0.0));
    return isVertical ? juce::Rectangle<int>(0, a0, thickness, a1 - a0) : juce::Rectangle<int>(a0, 0, a1 - a0, thickness);
}

void LevelMeterComponent::setOrientation(int newOrientation)
{
    orientation = newOrientation;
    repaint();
}

void LevelMeterComponent::setLevelColour(const juce::Colour& colour)
{
    levelColour = colour;
    repaint();
}

void LevelMeterComponent::setBackgroundColour(const juce::Colour& colour)
{
    backgroundColour = colour;
    repaint();
}

void LevelMeterComponent::paint(juce::Graphics& g)
{
    const float v = static_cast<float>(shownLevel);
    const float w = static_cast<float>(getWidth()), h = static_cast<float>(getHeight());
    if (shownLevel <= 0.0)
    {
        g.setColour(backgroundColour);
        g.fillRect(getLocalBounds().toFloat());
        return;
    }
    if (shownLevel >= 1.0)
    {
        g.setColour(levelColour);
        g.fillRect(getLocalBounds().toFloat());
        return;
    }

    juce::Rectangle<float> level, background;
    // Without fillFromStart a vertical bar 200 high at 0.25 has background on 0 to 150 and level
    // on 150 to 200, so it grows upwards.
    if (orientation == vertical)
    {
        if (fillFromStart)
        {
            level = { 0.0f, 0.0f, w, v * h };
            background = { 0.0f, v * h, w, (1.0f - v) * h };
        }
        else
        {
            background = { 0.0f, 0.0f, w, (1.0f - v) * h };
            level = { 0.0f, (1.0f - v) * h, w, v * h };
        }
    }
    else if (fillFromStart)
    {
        level = { 0.0f, 0.0f, v * w, h };
        background = { v * w, 0.0f, (1.0f - v) * w, h };
    }
    else
    {
        background = { 0.0f, 0.0f, (1.0f - v) * w, h };
        level = { (1.0f - v) * w, 0.0f, v * w, h };
    }

    // The first rectangle of the pair is filled first, as the bar's end is shared.
    const bool levelFirst = fillFromStart;
    g.setColour(levelFirst ? levelColour : backgroundColour);
    g.fillRect(levelFirst ? level : background);
    g.setColour(levelFirst ? backgroundColour : levelColour);
    g.fillRect(levelFirst ? background : level);
}
