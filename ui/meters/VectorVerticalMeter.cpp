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
    setOpaque(fill.isOpaque() && background.isOpaque());
}

bool VectorVerticalMeter::storeValue(float value, double& previous)
{
    const double q = MeterSteps::quantise(range, static_cast<double>(value));
    if (q == shownValue)
        return false;
    previous = shownValue;
    shownValue = q;
    return true;
}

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
    const double v = shownValue;
    if (v <= 0.0 || v >= 1.0)
    {
        g.fillAll(v <= 0.0 ? backgroundColour : fillColour);
        return;
    }
    // Along the bar and across it.
    const auto length = static_cast<double>(horizontal ? getWidth() : getHeight());
    const auto across = static_cast<float>(horizontal ? getHeight() : getWidth());
    const auto level = static_cast<float>(v * length);
    const auto rest = static_cast<float>((1.0 - v) * length);
    auto fill = [&](juce::Colour colour, float start, float size)
    {
        g.setColour(colour);
        if (horizontal)
            g.fillRect(start, 0.0f, size, across);
        else
            g.fillRect(0.0f, start, across, size);
    };
    if (inverted)
    {
        fill(fillColour, 0.0f, level);
        fill(backgroundColour, level, rest);
    }
    else
    {
        fill(backgroundColour, 0.0f, rest);
        fill(fillColour, rest, level);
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
