/*
 * Draws the tuner bar whose marker is an image. A new value is snapped to a step and triggers a
 * repaint only if that step differs; painting then derives the needle's place from the stored step
 * and the current size, so resizing needs no extra state. The background helper is a free function
 * because the vector tuner bar draws with it too.
 */
#include "ui/meters/RasterSimpleTunerMeter.h"

#include "ui/meters/MeterSteps.h"

#include <cmath>

void paintTunerBarBackground(juce::Graphics& g, juce::Rectangle<float> bounds, juce::Colour background,
                             juce::Colour outline)
{
    g.setColour(background);
    // The corner is limited to half the height, so a wide bar is a pill.
    g.fillRoundedRectangle(bounds, bounds.getHeight());
    g.setColour(outline);
    g.drawRect(bounds, 1.0f);
}

// Copies both images, so later drawing into the caller's images does not change the needle.
RasterSimpleTunerMeter::RasterSimpleTunerMeter(const juce::Image& needle, const juce::Image& inTuneNeedle,
                                               int numSteps, const juce::String& name)
    : juce::Component(name),
      needleImage(needle.createCopy()),
      inTuneNeedleImage(inTuneNeedle.createCopy()),
      range(MeterSteps::makeRange<float>(numSteps))
{
}

void RasterSimpleTunerMeter::setValue(float value)
{
    const float q = MeterSteps::quantise(range, value);
    // Exact comparison works because both sides are snapped steps, and NaN has already become 0.
    if (q == shownValue)
        return;
    shownValue = q;
    repaintBar();
}

// Divides by the needle image's height, so callers check first that the image is valid.
juce::Rectangle<float> RasterSimpleTunerMeter::needleArea() const
{
    const auto w = static_cast<float>(getWidth());
    const auto h = static_cast<float>(getHeight());
    const float nh = 0.95f * h;
    const float nw = nh * static_cast<float>(needleImage.getWidth()) / static_cast<float>(needleImage.getHeight());
    // Keeps the needle inside the rounded ends.
    const float d = std::sqrt(juce::jmax(0.0f, (h / 2) * (h / 2) - (nh / 2) * (nh / 2)));
    // For a height of 40 the needle is 38 high and d is sqrt(400 - 361), about 6.2; a needle 10
    // wide then has its centre no nearer than 18.8 to either end.
    const float minX = h / 2 - d + nw / 2;
    // A bar too narrow for both limits pins the needle at minX, as jlimit needs its limits in
    // order.
    const float maxX = juce::jmax(w - minX, minX);
    const float centreX = juce::jlimit(minX, maxX, w * shownValue);
    return { centreX - nw / 2, (h - nh) / 2, nw, nh };
}

bool RasterSimpleTunerMeter::showsInTuneImage() const
{
    if (! needleImage.isValid() || ! inTuneNeedleImage.isValid() || needleImage.getHeight() <= 0)
        return false;
    const auto needle = needleArea();
    const float nh = needle.getHeight();
    const juce::Rectangle<float> centre(static_cast<float>(getWidth()) / 2 - nh / 2,
                                        static_cast<float>(getHeight()) / 2 - nh / 2, nh, nh);
    const auto v = static_cast<double>(shownValue);
    // The needle has to touch the middle square and the value lie strictly inside the band: with
    // 100 steps, 0.48 to 0.52.
    return needle.intersects(centre) && v > 0.475 && v < 0.525;
}

void RasterSimpleTunerMeter::paint(juce::Graphics& g)
{
    paintTunerBarBackground(g, getLocalBounds().toFloat(), backgroundColour, outlineColour);
    if (! needleImage.isValid() || ! inTuneNeedleImage.isValid() || needleImage.getHeight() <= 0)
        return;
    const auto& image = showsInTuneImage() ? inTuneNeedleImage : needleImage;
    // Images are drawn with the current opacity, which the outline colour's alpha may have
    // lowered.
    g.setOpacity(1.0f);
    g.drawImage(image, needleArea(), juce::RectanglePlacement::stretchToFit);
}
