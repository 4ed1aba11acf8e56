// The footer's and the tuner's meters are fed on every 30 ms refresh tick,
// mostly with a level that shows as the same step; the pulse paints on
// every vertical blank while it shows.
#include "ui/meters/VectorMetronomePulse.h"
#include "ui/meters/VectorVerticalMeter.h"

#include <benchmark/benchmark.h>

namespace
{
// Overrides the repaint request so that it only records the strip and counts it, without passing
// it on to the base class. The benchmarks can then check how often a repaint was asked for and
// reuse the area.
class CountingMeter : public VectorVerticalMeter
{
public:
    using VectorVerticalMeter::VectorVerticalMeter;
    juce::Rectangle<int> lastStrip;
    int strips = 0;

protected:
    void repaintStrip(juce::Rectangle<int> area) override
    {
        lastStrip = area;
        ++strips;
    }
};

void unchangedLevel(benchmark::State& state)
{
    // Declared before the meter, so JUCE is still initialised when the meter is destroyed.
    juce::ScopedJuceInitialiser_GUI juce;
    CountingMeter meter(juce::Colours::orange, juce::Colours::black, 360, "level");
    meter.setBounds(0, 0, 8, 120);
    // This first change asks for the one strip the check after the loop allows. The loop's values
    // both stay on step 180: 0.5 * 360 = 180 and 0.5001 * 360 = 180.036.
    meter.setValue(0.5f);
    float value = 0.5f;
    for (auto _ : state)
    {
        // Within the same step of 1/360.
        value = value == 0.5f ? 0.5001f : 0.5f;
        meter.setValue(value);
        benchmark::DoNotOptimize(meter.getShownValue());
    }
    if (meter.strips != 1)
        state.SkipWithError("an unchanged step asked for a repaint");
}
BENCHMARK(unchangedLevel);

void changedLevelStripAtScale2(benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juce;
    CountingMeter meter(juce::Colours::orange, juce::Colours::black, 360, "level");
    meter.setBounds(0, 0, 8, 120);
    juce::Image image(juce::Image::ARGB, 16, 240, true, juce::SoftwareImageType());
    float value = 0.5f;
    for (auto _ : state)
    {
        // 0.5 is step 180 and 0.55 is step 198, so every pass crosses steps.
        value = value == 0.5f ? 0.55f : 0.5f;
        meter.setValue(value);
        juce::Graphics g(image);
        g.addTransform(juce::AffineTransform::scale(2.0f));
        // Clipped after the scale is set, because the strip is in the meter's own coordinates, not
        // in image pixels.
        g.reduceClipRegion(meter.lastStrip);
        meter.paint(g);
    }
}
BENCHMARK(changedLevelStripAtScale2);

void pulsePaintAtScale2(benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juce;
    VectorMetronomePulse pulse(juce::Colours::skyblue, juce::Colours::grey, "pulse");
    pulse.setBounds(0, 0, 32, 32);
    juce::Image image(juce::Image::ARGB, 64, 64, true, juce::SoftwareImageType());
    for (auto _ : state)
    {
        juce::Graphics g(image);
        g.addTransform(juce::AffineTransform::scale(2.0f));
        pulse.paint(g);
    }
}
BENCHMARK(pulsePaintAtScale2);
} // namespace
