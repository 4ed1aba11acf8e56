#pragma once

#include <juce_graphics/juce_graphics.h>

#include <vector>

// The looper's button icons as filled paths in their design grids: 960 units
// high with y from -960 to 0, the metronome 512 high. The looper library
// compiles them in, in JUCE's path-data format.
namespace Artwork::LooperIcons
{
struct Icon
{
    const char* name; // the identifier in the generated source
    juce::Path path;
};

// In the order of the looper's icon table; the count-in icon is drawn by the looper itself.
std::vector<Icon> build();

// The generated source: one byte array per icon and a lookup by icon. It is
// rewritten only when it changes.
bool writeSource(const juce::File& file);
} // namespace Artwork::LooperIcons
