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
    const double v = shownValue;
    if (v <= 0.0 || v >= 1.0)
    {
        g.fillAll(v <= 0.0 ? backgroundColour : fillColour);
        return;
    }
    const auto w = static_cast<float>(getWidth());
    const auto h = static_cast<double>(getHeight());
    const auto level = static_cast<float>(v * h);
    const auto rest = static_cast<float>((1.0 - v) * h);
    if (inverted)
    {
        g.setColour(fillColour);
        g.fillRect(0.0f, 0.0f, w, level);
        g.setColour(backgroundColour);
        g.fillRect(0.0f, level, w, rest);
    }
    else
    {
        g.setColour(backgroundColour);
        g.fillRect(0.0f, 0.0f, w, rest);
        g.setColour(fillColour);
        g.fillRect(0.0f, rest, w, level);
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
    const double v = getShownValue();
    if (v <= 0.0 || v >= 1.0)
    {
        g.fillAll(v <= 0.0 ? backgroundColour : fillColour);
        return;
    }
    const auto h = static_cast<float>(getHeight());
    const auto w = static_cast<double>(getWidth());
    const auto level = static_cast<float>(v * w);
    const auto rest = static_cast<float>((1.0 - v) * w);
    if (isInverted())
    {
        g.setColour(fillColour);
        g.fillRect(0.0f, 0.0f, level, h);
        g.setColour(backgroundColour);
        g.fillRect(level, 0.0f, rest, h);
    }
    else
    {
        g.setColour(backgroundColour);
        g.fillRect(0.0f, 0.0f, rest, h);
        g.setColour(fillColour);
        g.fillRect(rest, 0.0f, level, h);
    }
}
