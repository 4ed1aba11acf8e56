// Editors repaint up to 13 film-strip knobs at once, and a knob cuts and
// rescales its frame on every paint.
#include "ui/controls/FilmStripKnob.h"

#include <benchmark/benchmark.h>

namespace
{
juce::Image knobStrip(int frames, int size)
{
    juce::Image strip(juce::Image::ARGB, size, size * frames, true, juce::SoftwareImageType());
    juce::Graphics g(strip);
    for (int i = 0; i < frames; ++i)
    {
        const auto area = juce::Rectangle<float>(0.0f, static_cast<float>(i * size), static_cast<float>(size),
                                                 static_cast<float>(size))
                              .reduced(12.0f);
        g.setGradientFill(juce::ColourGradient(juce::Colour(60, 60, 64), area.getTopLeft(), juce::Colour(16, 16, 17),
                                               area.getBottomRight(), false));
        g.fillEllipse(area);
        g.setColour(juce::Colours::white);
        const float angle = juce::MathConstants<float>::pi * (-0.75f + 1.5f * static_cast<float>(i) / (frames - 1));
        g.fillRect(juce::Rectangle<float>(-3.0f, -area.getHeight() * 0.45f, 6.0f, area.getHeight() * 0.25f)
                       .transformedBy(juce::AffineTransform::rotation(angle).translated(area.getCentre())));
    }
    return strip;
}

// Scale (in hundredths) of the editor the knob sits in; the knob itself
// carries the editors' 0.4 transform.
void BM_FilmStripKnobPaint(benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juce;
    const float editorScale = static_cast<float>(state.range(0)) / 100.0f;
    FilmStripKnob knob(knobStrip(129, 160), 129, false, "knob");
    const float total = 0.4f * editorScale;
    const int side = juce::roundToInt(160.0f * total) + 2;
    juce::Image target(juce::Image::ARGB, side, side, true, juce::SoftwareImageType());
    double value = 0.0;
    for (auto _ : state)
    {
        value = value >= 1.0 ? 0.0 : value + 0.013; // a new frame each time
        knob.setValue(value, juce::dontSendNotification);
        juce::Graphics g(target);
        g.addTransform(juce::AffineTransform::scale(total));
        knob.paint(g);
        benchmark::ClobberMemory();
    }
}
} // namespace

BENCHMARK(BM_FilmStripKnobPaint)->Arg(55)->Arg(100)->Arg(200)->Unit(benchmark::kMicrosecond);
