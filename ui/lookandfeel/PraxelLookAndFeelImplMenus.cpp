/*
 * Draws popup menus: the ground, then each row on its own. A row is laid out by cutting pieces off
 * one rectangle, with the icon column from the left and the submenu arrow from the right, and the
 * text gets what is left, so the order of the cuts decides the layout. The colour set at the start
 * of a row carries through to its tick, arrow, text and shortcut.
 */
#include "ui/lookandfeel/PraxelLookAndFeelImpl.h"
#include "ui/lookandfeel/Theme.h"

juce::Font PraxelLookAndFeelImpl::getPopupMenuFont()
{
    return Theme::getRegularFont().withHeight(16.0f);
}

void PraxelLookAndFeelImpl::drawPopupMenuBackground(juce::Graphics& g, int, int)
{
    g.fillAll(findColour(juce::PopupMenu::backgroundColourId));
}

void PraxelLookAndFeelImpl::drawPopupMenuItem(juce::Graphics& g, const juce::Rectangle<int>& area, bool isSeparator,
                                              bool isActive, bool isHighlighted, bool isTicked, bool hasSubMenu,
                                              const juce::String& text, const juce::String& shortcutKeyText,
                                              const juce::Drawable* icon, const juce::Colour* textColour)
{
    if (isSeparator)
    {
        auto r = area.reduced(5, 0);
        // Leaves the line in the middle row: at a height of 9, 4 rows are removed and the fifth is
        // filled.
        r.removeFromTop(juce::roundToInt(0.5f * static_cast<float>(r.getHeight()) - 0.5f));
        g.setColour(findColour(juce::PopupMenu::textColourId).withAlpha(0.3f));
        g.fillRect(r.removeFromTop(1));
        return;
    }

    const auto colour = textColour != nullptr ? *textColour : findColour(juce::PopupMenu::textColourId);
    auto r = area.reduced(1);
    // An inactive row is not highlighted under the mouse; it keeps its half-faded colour. On a
    // highlighted row the highlight's text colour replaces even a colour passed in for the item.
    if (isHighlighted && isActive)
    {
        g.setColour(findColour(juce::PopupMenu::highlightedBackgroundColourId));
        g.fillRect(r);
        g.setColour(findColour(juce::PopupMenu::highlightedTextColourId));
    }
    else
    {
        g.setColour(colour.withMultipliedAlpha(isActive ? 1.0f : 0.5f));
    }

    r.reduce(juce::jmin(5, area.getWidth() / 20), 0);

    auto font = getPopupMenuFont();
    // Low rows shrink the font. A row 22 high is 20 after the inset, which allows 20 / 1.3 = 15.4,
    // so the 16 px font is reduced to that.
    const float maxFontHeight = static_cast<float>(r.getHeight()) / 1.3f;
    if (font.getHeight() > maxFontHeight)
        font.setHeight(maxFontHeight);
    g.setFont(font);

    // The column is cut off whether or not there is an icon, so that rows without one line up with
    // ticked rows. A row with an icon loses a further half of the font limit as a gap, and its
    // tick is not drawn.
    const auto iconArea = r.removeFromLeft(juce::roundToInt(maxFontHeight)).toFloat();
    if (icon != nullptr)
    {
        icon->drawWithin(g, iconArea, juce::RectanglePlacement::centred | juce::RectanglePlacement::onlyReduceInSize,
                         1.0f);
        r.removeFromLeft(juce::roundToInt(0.5f * maxFontHeight));
    }
    else if (isTicked)
    {
        juce::Path dot;
        dot.addEllipse(0.0f, 0.0f, 8.0f, 8.0f);
        const juce::Rectangle<float> fit(0.0f, 0.0f, iconArea.getWidth(), static_cast<float>(r.getHeight()));
        // The circle first grows to the largest that fits the column, then the scale of 0.3
        // reduces it: a column 15 wide in a row 20 high gives a dot of 4.5.
        dot.applyTransform(dot.getTransformToScaleToFit(fit, true));
        const float centreX = iconArea.getX() + 0.5f * iconArea.getWidth();
        const float centreY = static_cast<float>(r.getY()) + 0.5f * static_cast<float>(r.getHeight());
        g.fillPath(dot, juce::AffineTransform::scale(0.3f, 0.3f, centreX, centreY));
    }

    if (hasSubMenu)
    {
        // Measured from the full menu font, not the reduced one, so the arrow keeps its size in
        // low rows. Cutting its width off the row keeps the text and the shortcut clear of it.
        const float arrowHeight = 0.6f * getPopupMenuFont().getAscent();
        const float x = static_cast<float>(r.removeFromRight(static_cast<int>(arrowHeight)).getX());
        const float half = static_cast<float>(r.getCentreY());
        juce::Path arrow;
        arrow.startNewSubPath(x, half - 0.5f * arrowHeight);
        arrow.lineTo(x + 0.5f * arrowHeight, half);
        arrow.lineTo(x, half + 0.5f * arrowHeight);
        g.strokePath(arrow, juce::PathStrokeType(2.0f));
    }

    r.removeFromRight(3);
    g.drawFittedText(text, r, juce::Justification::centredLeft, 1);

    if (shortcutKeyText.isNotEmpty())
    {
        auto shortcutFont = font;
        // Starts from the font already fitted to the row, so the shortcut stays at three quarters
        // of the item text's height.
        shortcutFont.setHeight(0.75f * font.getHeight());
        shortcutFont.setHorizontalScale(0.95f);
        g.setFont(shortcutFont);
        g.drawText(shortcutKeyText, r, juce::Justification::centredRight, true);
    }
}

void PraxelLookAndFeelImpl::drawPopupMenuSectionHeader(juce::Graphics& g, const juce::Rectangle<int>& area,
                                                       const juce::String& sectionName)
{
    auto font = getPopupMenuFont().boldened();
    font.setHeight(juce::jmin(11.0f, static_cast<float>(area.getHeight())));
    g.setFont(font);
    g.setColour(findColour(juce::PopupMenu::headerTextColourId));
    // The name starts 12 px in and ends 4 px before the right edge. Using only the upper 0.8 of
    // the height, 16 of 20, lifts it slightly above the middle.
    g.drawFittedText(sectionName, area.getX() + 12, area.getY(), area.getWidth() - 16,
                     static_cast<int>(0.8f * static_cast<float>(area.getHeight())), juce::Justification::centredLeft,
                     1);
}
