#pragma once

#include "framework/juce_ext/editors/ComponentResizeHelper.h"

#include <vector>

// How the model editors place their children: each control drawn through a
// uniform scale of its own size and centred, sized by the editor's scale, at
// its design point; each read-out centred there without being resized.
namespace DesignLayout
{
struct Placement
{
    juce::Component* component;
    juce::Point<int> centre;
};

// Nothing without a helper (before the editor has its design size).
void place(Corvane::juce_ext::ComponentResizeHelper* helper, const std::vector<Placement>& controls,
           float controlScale, const std::vector<Placement>& readouts);
} // namespace DesignLayout
