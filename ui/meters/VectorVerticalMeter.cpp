/*
 * Shows a level as a two-colour bar and redraws just the part that changed. A new value is snapped
 * to a step and stored by storeValue; stripSpan turns the old and new steps into a pixel span, and
 * repaintStrip asks for that strip. Painting later reads the stored step and splits the bounds
 * through paintLevel. The horizontal meter shares all of this and swaps the axis.
 */
#include "ui/meters/VectorVerticalMeter.h"

#include "ui/meters/MeterSteps.h"

#include <cmath>

VectorVerticalMeter::VectorVerticalMeter(const juce::Colour& fill, const juce::Colour& background, int numSteps,
                                         const juce::String& name)
    : juce::Component(name),
      fillColour(fill),
      backgroundColour(background),
      range(MeterSteps::makeRange<double>(numSteps))
{
    // With both colours opaque the two parts cover the whole bounds, so JUCE need not draw what
    // lies behind. One translucent colour rules that out.
    setOpaque(fill.isOpaque() && background.isOpaque());
}

bool VectorVerticalMeter::storeValue(float value, double& previous)
{
    const double q = MeterSteps::quantise(range, static_cast<double>(value));
    // Both sides are steps already, so an exact comparison works. On false, previous is left
    // untouched.
    if (q == shownValue)
        return false;
    previous = shownValue;
    shownValue = q;
    return true;
}

// With length 101 and a move from 0.25 to 0.5, the upright bar changes between 50.5 and 75.75 and
// gives 50 to 76; inverted, 25.25 to 50.5 gives 25 to 51. Rising and falling between the same
// levels give the same span.
juce::Range<int> VectorVerticalMeter::stripSpan(double previous, double next, double length, bool isInverted)
{
    const double start = isInverted ? juce::jmin(previous, next) * length : (1.0 - juce::jmax(previous, next)) * length;
    const double span = std::abs(next - previous) * length;
    return { juce::roundToInt(start - 0.5), juce::roundToInt(start + span + 0.5) };
}

void VectorVerticalMeter::setValue(float value)
{
    double previous = 0.0;
    if (! storeValue(value, previous))
        return;
    const auto span = stripSpan(previous, shownValue, getHeight(), inverted);
    repaintStrip({ 0, span.getStart(), getWidth(), span.getLength() });
}

void VectorVerticalMeter::paint(juce::Graphics& g)
{
    paintBar(g, false);
}

void VectorVerticalMeter::paintBar(juce::Graphics& g, bool horizontal) const
{
    paintLevel(g, getLocalBounds().toFloat(), shownValue, fillColour, backgroundColour, horizontal, inverted);
}

void VectorVerticalMeter::paintLevel(juce::Graphics& g, juce::Rectangle<float> area, double v, juce::Colour fill,
                                     juce::Colour background, bool horizontal, bool inverted)
{
    if (v <= 0.0 || v >= 1.0)
    {
        g.setColour(v <= 0.0 ? background : fill);
        g.fillRect(area);
        return;
    }
    // Along the bar and across it.
    const auto length = static_cast<double>(horizontal ? area.getWidth() : area.getHeight());
    const auto across = horizontal ? area.getHeight() : area.getWidth();
    const auto level = static_cast<float>(v * length);
    const auto rest = static_cast<float>((1.0 - v) * length);
    auto part = [&](juce::Colour colour, float start, float size)
    {
        g.setColour(colour);
        if (horizontal)
            g.fillRect(area.getX() + start, area.getY(), size, across);
        else
            g.fillRect(area.getX(), area.getY() + start, across, size);
    };
    if (inverted)
    {
        part(fill, 0.0f, level);
        part(background, level, rest);
    }
    else
    {
        // At level 0.25 in a length of 200, the background takes the first 150 and the fill the
        // last 50.
        part(background, 0.0f, rest);
        part(fill, rest, level);
    }
}

void VectorHorizontalMeter::setValue(float value)
{
    double previous = 0.0;
    if (! storeValue(value, previous))
        return;
    const auto span = stripSpan(previous, getShownValue(), getWidth(), isInverted());
    repaintStrip({ span.getStart(), 0, span.getLength(), getHeight() });
}

void VectorHorizontalMeter::paint(juce::Graphics& g)
{
    paintBar(g, true);
}
