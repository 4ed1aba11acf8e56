#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// How far the kit's sliders are dragged for their whole range: a fixed number
// of the window's pixels at scale 1, growing with the window's zoom, whatever
// drawing transforms lie between the slider and the window (the knobs are
// drawn at a fraction of their frame, which would shorten the drag as much).
// The window is the outermost editor that scales its layout from a design
// size, the main editor in the product; without one, the top-level component
// at scale 1.
namespace SliderDragDistance
{
// The toolkit's drag sensitivity, in the slider's own coordinates along its
// drag direction, that makes a full-range drag windowPixels long at scale 1.
int inSliderPixels(const juce::Slider& slider, double windowPixels);

// Sets that sensitivity; the kit's sliders do so whenever a drag may start,
// so a zoom or a new transform since the last drag counts.
void fit(juce::Slider& slider, double windowPixels);
} // namespace SliderDragDistance
