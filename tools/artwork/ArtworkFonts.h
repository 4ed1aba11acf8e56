#pragma once

#include <juce_graphics/juce_graphics.h>

namespace Artwork::Fonts
{
// Loads the Rubik faces from the installed font package; false (and the
// default sans-serif face from then on) when they are missing.
bool load(const juce::File& folder);

juce::Font regular(float height);
juce::Font bold(float height);
} // namespace Artwork::Fonts
