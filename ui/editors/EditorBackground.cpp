#include "ui/editors/EditorBackground.h"

#include "ui/images/ImageHelper.h"

#include <cmath>

const juce::Image& EditorBackground::getPicture()
{
    if (! lookedUp)
    {
        picture = ImageHelper::getModelImage("Background.png", model);
        lookedUp = true;
    }
    return picture;
}

void EditorBackground::draw(juce::Graphics& g, juce::Rectangle<float> area, juce::RectanglePlacement placement)
{
    const juce::Image& source = getPicture();
    if (! source.isValid() || area.isEmpty())
        return;
    const juce::Rectangle<float> target = placement.appliedTo(source.getBounds().toFloat(), area);
    const float pixelScale = juce::jmax(0.01f, g.getInternalContext().getPhysicalPixelScaleFactor());
    const float width = target.getWidth() * pixelScale, height = target.getHeight() * pixelScale;
    // Also keeps a non-finite size away from the integer conversion.
    if (! (width >= 1.0f && height >= 1.0f && width < 65536.0f && height < 65536.0f))
        return;
    const int w = juce::roundToInt(width), h = juce::roundToInt(height);
    if (scaled.getWidth() != w || scaled.getHeight() != h)
        scaled = w == source.getWidth() && h == source.getHeight()
                     ? source
                     : source.rescaled(w, h, juce::Graphics::highResamplingQuality);
    // On whole device pixels, so the copy is drawn without resampling.
    const float x = std::round(target.getX() * pixelScale) / pixelScale;
    const float y = std::round(target.getY() * pixelScale) / pixelScale;
    g.drawImageTransformed(scaled, juce::AffineTransform::scale(1.0f / pixelScale).translated(x, y));
}
