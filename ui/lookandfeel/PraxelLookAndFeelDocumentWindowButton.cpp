/*
 * Paints a title-bar button in layers, each over the last: the ground, the highlight while
 * hovered, then the glyph for the current toggle state. The two paths are scaled to the button at
 * each paint, so their own size does not matter.
 */
#include "ui/lookandfeel/PraxelLookAndFeelDocumentWindowButton.h"

#include "ui/lookandfeel/PraxelLookAndFeel.h"

PraxelLookAndFeelDocumentWindowButton::PraxelLookAndFeelDocumentWindowButton(const juce::String& name,
                                                                             juce::Colour glyph,
                                                                             juce::Colour highlight,
                                                                             const juce::Path& normal,
                                                                             const juce::Path& toggled)
    : juce::Button(name), glyphColour(glyph), highlightColour(highlight), normalShape(normal), toggledShape(toggled)
{
}

PraxelLookAndFeelDocumentWindowButton::~PraxelLookAndFeelDocumentWindowButton() = default;

void PraxelLookAndFeelDocumentWindowButton::paintButton(juce::Graphics& g, bool shouldDrawButtonAsHighlighted,
                                                        bool shouldDrawButtonAsDown)
{
    auto background = juce::Colours::grey;
    // A button outside a resizable window, or in one whose look is not a PraxelLookAndFeel, keeps
    // the grey. A PopupLookAndFeelImpl fails this cast too, as it shares only the base class.
    if (auto* window = findParentComponentOfClass<juce::ResizableWindow>())
        if (auto* lookAndFeel = dynamic_cast<PraxelLookAndFeel*>(&window->getLookAndFeel()))
            background = lookAndFeel->getCurrentColourScheme().getUIColour(
                juce::LookAndFeel_V4::ColourScheme::widgetBackground);
    g.fillAll(background);

    const auto colour = ! isEnabled() || shouldDrawButtonAsDown ? highlightColour.withAlpha(0.6f) : highlightColour;
    if (shouldDrawButtonAsHighlighted)
    {
        g.setColour(colour);
        g.fillAll();
    }

    const auto& shape = getToggleState() ? toggledShape : normalShape;
    const int height = getHeight();
    // A centred square as high as the button, less 0.3 of that height on each side. At 46 by 30
    // the square starts at x 8, and the inset of 9 leaves 12 by 12 at (17, 9).
    const auto area = juce::Rectangle<float>(static_cast<float>((getWidth() - height) / 2), 0.0f,
                                             static_cast<float>(height), static_cast<float>(height))
                          .reduced(0.3f * static_cast<float>(height));
    g.setColour(glyphColour);
    g.fillPath(shape, shape.getTransformToScaleToFit(area, true));
}
