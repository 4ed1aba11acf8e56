#pragma once

#include "ui/catalogue/PraxelModel.h"
#include "ui/images/ScaledPicture.h"

#include <juce_gui_basics/juce_gui_basics.h>

// A model editor's "Background.png": looked up at the first paint, so an
// editor that is never shown (a plug-in rendering without its window) never
// decodes it. It is drawn from a copy scaled once to the device pixels it
// covers, shared with every editor of the model at that size, so a repaint
// copies pixels instead of resampling the large picture again.
class EditorBackground
{
public:
    EditorBackground(juce::Component& owner, Praxel::Model::Value model) : model(model), scaled(owner) {}

    // The whole picture placed in the area, aspect ratio as the placement
    // says; nothing for a missing picture or an empty area.
    void draw(juce::Graphics& g, juce::Rectangle<float> area, juce::RectanglePlacement placement);

    const juce::Image& getPicture();

private:
    const Praxel::Model::Value model;
    bool lookedUp = false;
    juce::Image picture;
    ScaledPicture scaled;
};
