/*
 * Converts a drag length in window pixels to the slider's own pixels, the unit of JUCE's drag
 * sensitivity. One walk up the parents finds the window and its zoom, a second gathers the
 * transforms below it, and fit stores the result in the slider.
 */
#include "ui/controls/SliderDragDistance.h"

#include "framework/juce_ext/editors/AudioApplicationEditor.h"
#include "framework/juce_ext/editors/AudioProcessorEditor.h"

#include <cmath>

namespace
{
const Corvane::juce_ext::ComponentResizeHelper* helperOf(const juce::Component& component)
{
    if (auto* editor = dynamic_cast<const Corvane::juce_ext::AudioApplicationEditor*>(&component))
        return editor->getResizeHelper();
    if (auto* editor = dynamic_cast<const Corvane::juce_ext::AudioProcessorEditor*>(&component))
        return editor->getResizeHelper();
    return nullptr;
}

// isHorizontal covers linear styles only, so the horizontally dragged rotary style is tested
// separately.
bool dragsAcross(const juce::Slider& slider)
{
    return slider.isHorizontal() || slider.getSliderStyle() == juce::Slider::RotaryHorizontalDrag;
}
} // namespace

namespace SliderDragDistance
{
int inSliderPixels(const juce::Slider& slider, double windowPixels)
{
    const juce::Component* window = nullptr;
    double zoom = 1.0;
    for (auto* c = slider.getParentComponent(); c != nullptr; c = c->getParentComponent())
        if (const auto* helper = helperOf(*c); helper != nullptr && helper->getBaseHeight() > 0)
        {
            // The search goes on after a match, so the outermost editor wins.
            window = c;
            zoom = helper->getScale();
        }
    // Written as a negation so that NaN also falls back to 1.
    if (! (zoom > 0.0) || ! std::isfinite(zoom))
        zoom = 1.0;

    // The window's transform, or the top-level component's, is the window's own.
    juce::AffineTransform toWindow;
    // Starts with the slider's own transform and works outwards, stopping before the window.
    for (auto* c = static_cast<const juce::Component*>(&slider); c != window && c->getParentComponent() != nullptr;
         c = c->getParentComponent())
        toWindow = toWindow.followedBy(c->getTransform());

    // How long one slider pixel along the drag direction is in the window.
    const juce::Point<float> step = dragsAcross(slider) ? juce::Point<float>(1.0f, 0.0f) : juce::Point<float>(0.0f, 1.0f);
    // Measuring between two transformed points cancels any translation.
    const auto origin = juce::Point<float>().transformedBy(toWindow);
    const double length = static_cast<double>(origin.getDistanceFrom(step.transformedBy(toWindow)));

    // With 250 window pixels, a zoom of 1.5 and a slider drawn at half size, this is 250 * 1.5 /
    // 0.5 = 750.
    const double pixels = windowPixels * zoom / length;
    // A transform that flattens the drag direction to zero length ends up here.
    if (! std::isfinite(pixels))
        return juce::jmax(1, juce::roundToInt(windowPixels));
    return juce::roundToInt(juce::jlimit(1.0, static_cast<double>(1 << 24), pixels));
}

void fit(juce::Slider& slider, double windowPixels)
{
    slider.setMouseDragSensitivity(inSliderPixels(slider, windowPixels));
}
} // namespace SliderDragDistance
