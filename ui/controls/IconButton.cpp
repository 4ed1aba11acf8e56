/*
 * Paints an icon, and if wanted a notification dot, over the look-and-feel's button background.
 * The setters store state and ask for a repaint, and paint works out the placement from the
 * current size each time. With the dot visible, the icon is drawn through a clip region that
 * leaves a gap around it.
 */
#include "ui/controls/IconButton.h"

// The icon stays null, which drawCentred skips, so the background and dot can still show.
IconButton::IconButton(const juce::String& name) : ConfigurableButton(name)
{
}

IconButton::IconButton(const juce::Image& iconToUse, float scale, const juce::String& name)
    : ConfigurableButton(name), icon(iconToUse.createCopy()), iconScale(scale)
{
    setSize(icon.getWidth(), icon.getHeight());
}

void IconButton::setIcon(const juce::Image& newIcon, float scale)
{
    icon = newIcon.createCopy();
    if (scale < 0.0f)
        return;
    iconScale = scale;
    repaint();
}

void IconButton::setIconScale(float scale)
{
    if (scale < 0.0f)
        return;
    iconScale = scale;
    repaint();
}

void IconButton::setNotificationBadgeVisible(bool visible)
{
    if (visible == notificationBadgeVisible)
        return;
    notificationBadgeVisible = visible;
    repaint();
}

void IconButton::setNotificationBadgeColour(juce::Colour colour)
{
    if (colour == notificationBadgeColour)
        return;
    notificationBadgeColour = colour;
    // The colour is stored even while the dot is hidden, ready for when it appears.
    if (notificationBadgeVisible)
        repaint();
}

void IconButton::setIconTint(bool tinted, juce::Colour colour)
{
    if (tinted == iconTinted && colour == iconTintColour)
        return;
    iconTinted = tinted;
    iconTintColour = colour;
    repaint();
}

void IconButton::drawIcon(juce::Graphics& g, juce::Rectangle<float> box) const
{
    // When tinted, the image serves as a mask filled with the current colour, so the colour must
    // be set before drawing.
    if (iconTinted)
        g.setColour(iconTintColour);
    ButtonPainting::drawCentred(g, icon, box, iconTinted);
}

void IconButton::paint(juce::Graphics& g)
{
    juce::Button::paint(g);
    const auto box = ButtonPainting::centredBox(*this, iconScale);
    if (! notificationBadgeVisible)
    {
        drawIcon(g, box);
        return;
    }

    const float w = static_cast<float>(getWidth()), h = static_cast<float>(getHeight());
    // On a 40 x 40 button the dot is 10 wide around (30, 10), and the 15 wide ring leaves a gap of
    // 2.5.
    const float d = 0.25f * static_cast<float>(juce::jmin(getWidth(), getHeight()));
    const juce::Point<float> centre(notificationBadgeCentre.x * w, notificationBadgeCentre.y * h);
    const auto badge = juce::Rectangle<float>(d, d).withCentre(centre);

    // The icon keeps clear of a ring around the dot, so the dot reads on any icon.
    juce::Path visible;
    // With the even-odd rule, the area covered by both box and ellipse counts twice and drops out
    // of the clip.
    visible.setUsingNonZeroWinding(false);
    visible.addRectangle(box);
    visible.addEllipse(juce::Rectangle<float>(1.5f * d, 1.5f * d).withCentre(centre));
    {
        // The saved state restores the full clip at the end of this block; otherwise the dot would
        // be clipped away.
        const juce::Graphics::ScopedSaveState state(g);
        g.reduceClipRegion(visible);
        drawIcon(g, box);
    }
    g.setColour(notificationBadgeColour);
    g.fillEllipse(badge);
}
