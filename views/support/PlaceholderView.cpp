/*
 * Paints a dashed outline around two centred lines of text, over a rounded fill when it is a
 * panel. The constructor fixes the texts and the design size; painting derives one scale from the
 * current height and applies it to the design measures, so the drawing follows a resize.
 */
#include "views/support/PlaceholderView.h"

#include "framework/juce_ext/JuceConversions.h"
#include "ui/lookandfeel/Theme.h"

PlaceholderView::PlaceholderView(Corvane::juce_ext::AudioApplication& application, const juce::String& componentName,
                                 const juce::String& className, int designWidth, int designHeight, bool isPanel)
    : AudioApplicationEditor(application, Corvane::juce_ext::fromJuce(componentName)),
      className(className),
      sizeText(juce::String(designWidth) + " x " + juce::String(designHeight)),
      panel(isPanel)
{
    setOpaque(false);
    // Layers lie over other views; only a panel takes the clicks on its ground.
    setInterceptsMouseClicks(isPanel, true);
    setBaseSize(designWidth, designHeight);
}

void PlaceholderView::paint(juce::Graphics& g)
{
    // Without a base height the scale is 1, which avoids a division by zero. A view designed 900
    // high and shown 450 high gets 0.5.
    const float scale = getBaseHeight() > 0 ? static_cast<float>(getHeight()) / static_cast<float>(getBaseHeight()) : 1.0f;
    const auto bounds = getLocalBounds().toFloat();
    if (panel)
    {
        g.setColour(Theme::getPopupBackgroundColour());
        g.fillRoundedRectangle(bounds, 8.0f * scale);
    }
    g.setColour(Theme::getGreyColour().withAlpha(0.55f));
    const float dash[] = { 6.0f * scale, 4.0f * scale };
    juce::Path outline;
    outline.addRectangle(bounds.reduced(1.0f * scale));
    juce::Path dashed;
    juce::PathStrokeType(1.0f).createDashedStroke(dashed, outline, dash, 2);
    g.strokePath(dashed, juce::PathStrokeType(juce::jmax(1.0f, 1.5f * scale)));

    const float h = caption.height * scale;
    // Each axis is tested by itself: at scale 0.5, x = -1 and y = 100 give the middle across and
    // 50 down.
    const float cx = caption.x < 0.0f ? bounds.getCentreX() : caption.x * scale;
    const float cy = caption.y < 0.0f ? bounds.getCentreY() : caption.y * scale;
    const float w = juce::jmin(bounds.getWidth(), 420.0f * scale);
    g.setColour(Theme::getDimmedTextColour());
    g.setFont(Theme::getRegularFont().withHeight(h));
    // The two lines lie either side of cy without overlapping: with h = 22 the name's box ends 1.1
    // above it and the size's box starts 2.2 below.
    g.drawFittedText(className, juce::Rectangle<float>(w, h * 1.3f).withCentre({ cx, cy - 0.7f * h }).toNearestInt(),
                     juce::Justification::centred, 1);
    g.setColour(Theme::getGreyColour());
    g.setFont(Theme::getRegularFont().withHeight(0.7f * h));
    g.drawFittedText(sizeText, juce::Rectangle<float>(w, h).withCentre({ cx, cy + 0.6f * h }).toNearestInt(),
                     juce::Justification::centred, 1);
}
