/*
 * Paints a filled, bordered area with a centred caption, sized by the current height; the engine
 * is held by reference and must outlive the component.
 */
#include "looper/views/VorloMainComponent.h"

#include "ui/lookandfeel/Theme.h"

VorloMainComponent::VorloMainComponent(VorloAudioProcessor& engineToShow) : engine(engineToShow)
{
    setSize(designWidth, designHeight);
}

void VorloMainComponent::paint(juce::Graphics& g)
{
    const float scale = static_cast<float>(getHeight()) / static_cast<float>(designHeight);
    g.setColour(Theme::getSurfaceColour());
    g.fillRect(getLocalBounds());
    g.setColour(Theme::getGreyColour().withAlpha(0.55f));
    // At a quarter of the design height 0.375 rounds to 0, so the minimum keeps one pixel.
    g.drawRect(getLocalBounds(), juce::jmax(1, juce::roundToInt(1.5f * scale)));
    g.setColour(Theme::getDimmedTextColour());
    g.setFont(Theme::getRegularFont().withHeight(22.0f * scale));
    g.drawText("VorloMainComponent  1600 x 820", getLocalBounds(), juce::Justification::centred);
}
