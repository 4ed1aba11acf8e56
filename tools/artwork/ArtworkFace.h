#pragma once

#include "tools/artwork/ArtworkEntry.h"

namespace Artwork
{
// Where a model's editor puts a picture, in the editor's design units.
struct PlacedControl
{
    std::string entry;
    juce::Point<float> centre;
    // The editor's transform of the picture.
    float scale = 0.5f;
    int frame = 0;
};

// A model's face as its editor shows it: the background over a design area
// and the controls on it.
struct Face
{
    juce::Rectangle<float> designArea;
    std::vector<PlacedControl> controls;
};

// Runs draw in design units over a picture that covers the design area.
void drawInDesignUnits(juce::Graphics& g, const Frame& frame, juce::Rectangle<float> designArea,
                       const std::function<void(juce::Graphics&)>& draw);

// "Selector.png": the face drawn from the archive's own pictures, reduced to fit 256 x 256.
Entry makeSelector(const std::string& archive, const std::vector<Entry>& entries, const Face& face);
} // namespace Artwork
