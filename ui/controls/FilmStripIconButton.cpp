/*
 * Shows a toggle state as one half of a two-frame picture over the usual button background. The
 * constructor sizes the button to one frame, and paint picks the half afresh.
 */
#include "ui/controls/FilmStripIconButton.h"

FilmStripIconButton::FilmStripIconButton(const juce::Image& stripToUse, float scale, bool invert,
                                         const juce::String& name)
    : ConfigurableButton(name), strip(stripToUse.createCopy()), iconScale(scale), inverted(invert)
{
    setClickingTogglesState(true);
    setSize(strip.getWidth(), strip.getHeight() / 2);
}

void FilmStripIconButton::paint(juce::Graphics& g)
{
    juce::Button::paint(g);
    if (! strip.isValid())
        return;
    // An odd last row is dropped: 41 rows give two frames of 20.
    const int half = strip.getHeight() / 2;
    // A strip one pixel high has no whole frame; the clipped image is null.
    const auto frame = strip.getClippedImage({ 0, getToggleState() != inverted ? half : 0, strip.getWidth(), half });
    ButtonPainting::drawCentred(g, frame, ButtonPainting::centredBox(*this, iconScale), false);
}
