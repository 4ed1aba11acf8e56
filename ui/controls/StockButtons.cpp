/*
 * Gives each stock button its fixed icon at construction: a bitmap fetched by name, or a vector
 * path from StockIcons. The up and down buttons have no picture of their own and run the inherited
 * paint under a rotated transform.
 */
#include "ui/controls/StockButtons.h"

#include "ui/controls/StockIcons.h"
#include "ui/images/ImageHelper.h"

namespace
{
constexpr float bitmapIconScale = 0.75f;

// Since y grows downward, the positive angle turns clockwise and the picture's left side ends up
// on top. Only the drawing turns, not the bounds or the clickable area, and the saved state
// restores the transform afterwards.
void paintQuarterTurned(juce::Graphics& g, const juce::Component& c, const std::function<void()>& paint)
{
    const juce::Graphics::ScopedSaveState state(g);
    g.addTransform(juce::AffineTransform::rotation(juce::MathConstants<float>::halfPi,
                                                   static_cast<float>(c.getWidth()) / 2.0f,
                                                   static_cast<float>(c.getHeight()) / 2.0f));
    paint();
}
} // namespace

ButtonClose::ButtonClose() : IconButton(ImageHelper::getImage("IconClose.png"), bitmapIconScale, {})
{
}

ButtonNext::ButtonNext() : IconButton(ImageHelper::getImage("IconNext.png"), bitmapIconScale, {})
{
}

ButtonPrev::ButtonPrev() : IconButton(ImageHelper::getImage("IconPrev.png"), bitmapIconScale, {})
{
}

void ButtonUp::paint(juce::Graphics& g)
{
    paintQuarterTurned(g, *this, [&] { ButtonPrev::paint(g); });
}

void ButtonDown::paint(juce::Graphics& g)
{
    paintQuarterTurned(g, *this, [&] { ButtonNext::paint(g); });
}

ButtonDelete::ButtonDelete() : VectorIconButton({})
{
    // The scale is a share of the button's shorter side: at 24 by 24 the icon's box is 16.8 wide.
    setIconPath(StockIcons::createDeleteIconPath(), 0.7f);
}

ButtonRename::ButtonRename() : VectorIconButton({})
{
    setIconPath(StockIcons::createRenameIconPath(), 0.65f);
}

ButtonMenu::ButtonMenu() : VectorIconButton({})
{
    setIconPath(StockIcons::createMenuIconPath(), 0.65f);
}

ButtonPublisherLogo::ButtonPublisherLogo() : VectorIconButton({})
{
    setIconPath(StockIcons::createPublisherLogoPath(), 0.65f);
}
