/*
 * Finds a model's background picture on first request, keeps it, and paints it through a scaled
 * copy.
 */
#include "ui/editors/EditorBackground.h"

#include "ui/images/ImageHelper.h"

const juce::Image& EditorBackground::getPicture()
{
    if (! lookedUp)
    {
        picture = ImageHelper::getModelImage("Background.png", model);
        // Set even when no picture was found, so a missing one is not looked up again at each
        // paint.
        lookedUp = true;
    }
    return picture;
}

void EditorBackground::draw(juce::Graphics& g, juce::Rectangle<float> area, juce::RectanglePlacement placement)
{
    scaled.drawPlaced(g, getPicture(), area, placement, juce::Graphics::highResamplingQuality);
}
