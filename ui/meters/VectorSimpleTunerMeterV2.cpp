/*
 * Draws the tuner bar with a round dot that moves towards a fixed ring in the middle. Values are
 * snapped to steps as in the raster bar, and the dot's area and colour are worked out from the
 * stored step at each paint.
 */
#include "ui/meters/VectorSimpleTunerMeterV2.h"

#include "ui/meters/MeterSteps.h"
#include "ui/meters/RasterSimpleTunerMeter.h"

VectorSimpleTunerMeterV2::VectorSimpleTunerMeterV2(const juce::Colour& dot, int numSteps, const juce::String& name)
    : juce::Component(name), dotColour(dot), range(MeterSteps::makeRange<float>(numSteps))
{
}

void VectorSimpleTunerMeterV2::setValue(float value)
{
    const float q = MeterSteps::quantise(range, value);
    if (q == shownValue)
        return;
    shownValue = q;
    repaintBar();
}

juce::Rectangle<float> VectorSimpleTunerMeterV2::dotArea() const
{
    const auto w = static_cast<float>(getWidth());
    const float dd = 0.95f * static_cast<float>(getHeight());
    const auto halfHeight = static_cast<float>(getHeight() / 2);
    // On a 200 x 40 bar the centre stays within 20 to 180, so at value 0 the 38 wide dot spans 1
    // to 39.
    const float centreX = juce::jlimit(halfHeight, juce::jmax(halfHeight, w - halfHeight), w * shownValue);
    return { centreX - dd / 2, halfHeight - dd / 2, dd, dd };
}

juce::Rectangle<float> VectorSimpleTunerMeterV2::targetArea() const
{
    const float dd = 0.95f * static_cast<float>(getHeight());
    // Uses the same integer half height as the dot, so the two line up at odd heights.
    return { static_cast<float>(getWidth()) / 2 - dd / 2, static_cast<float>(getHeight() / 2) - dd / 2, dd, dd };
}

bool VectorSimpleTunerMeterV2::showsInTune() const
{
    const auto dot = dotArea();
    const auto v = static_cast<double>(shownValue);
    // On a bar 40 high the value band decides alone up to a width of 760; on wider bars the dot
    // also has to overlap the ring.
    return dot.getWidth() > 0 && dot.intersects(targetArea()) && v > 0.45 && v < 0.55;
}

void VectorSimpleTunerMeterV2::paint(juce::Graphics& g)
{
    paintTunerBarBackground(g, getLocalBounds().toFloat(), backgroundColour, outlineColour);
    g.setColour(showsInTune() ? inTuneColour : dotColour);
    g.fillEllipse(dotArea());
    // Drawn last, so the ring stays visible over the dot.
    g.setColour(juce::Colours::white);
    g.drawEllipse(targetArea(), 1.0f);
}
