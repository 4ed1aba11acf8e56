#pragma once

#include <juce_graphics/juce_graphics.h>

namespace VorloTrackColours
{
/** The region colours of the eight tracks, by track index. */
juce::Array<juce::Colour> makeTrackColours();
/** The waveform colours of the eight tracks, by track index. */
juce::Array<juce::Colour> makeWaveColours();
/** The entry at an index; transparent black beyond the table. */
juce::Colour lookUp(const juce::Array<juce::Colour>& table, int index);
} // namespace VorloTrackColours
