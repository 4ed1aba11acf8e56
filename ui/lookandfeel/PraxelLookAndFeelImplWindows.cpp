/*
 * Draws and builds the window-level parts of the interface: alerts, tooltips, table headers,
 * progress bars, title bars with their buttons, and JUCE's level meter. For alerts, creation
 * attaches this look-and-feel to the window, so that painting later comes back here, where the
 * message is recovered from the window's description, wrapped to a computed width and drawn above
 * the buttons. Progress bars and alert creation build on LookAndFeel_V4, while the level meter
 * reuses the step rules and painting of the application's own meters.
 */
#include "ui/lookandfeel/LookAndFeelProperties.h"
#include "ui/lookandfeel/PraxelLookAndFeelDocumentWindowButton.h"
#include "ui/lookandfeel/PraxelLookAndFeelImpl.h"
#include "ui/lookandfeel/Theme.h"
#include "ui/meters/MeterSteps.h"
#include "ui/meters/VectorVerticalMeter.h"

#include <cmath>

juce::AlertWindow* PraxelLookAndFeelImpl::createAlertWindow(const juce::String& title, const juce::String& message,
                                                            const juce::String& button1, const juce::String& button2,
                                                            const juce::String& button3,
                                                            juce::MessageBoxIconType iconType, int numButtons,
                                                            juce::Component* associatedComponent)
{
    auto* alert = LookAndFeel_V4::createAlertWindow(title, message, button1, button2, button3, iconType, numButtons,
                                                    associatedComponent);
    // Set on the window itself, so its fonts and painting come from this object whatever the
    // default look-and-feel is. This object has to stay alive while the alert uses it.
    alert->setLookAndFeel(this);
    return alert;
}

juce::Font PraxelLookAndFeelImpl::getAlertWindowTitleFont()
{
    return Theme::getBoldFont().withHeight(16.0f);
}

juce::Font PraxelLookAndFeelImpl::getAlertWindowMessageFont()
{
    return Theme::getRegularFont().withHeight(16.0f);
}

juce::Font PraxelLookAndFeelImpl::getAlertWindowFont()
{
    return Theme::getRegularFont().withHeight(16.0f);
}

juce::String PraxelLookAndFeelImpl::getAlertMessage(const juce::AlertWindow& alert)
{
    // JUCE describes an alert as its title, ". " and its message; only that
    // leading title goes, so a message that repeats the title keeps its words.
    const juce::String description = alert.getDescription();
    const juce::String prefix = alert.getName() + ". ";
    // With the name "Error", the description "Error. Disk full" gives "Disk full". A description
    // without that prefix is returned whole.
    return description.startsWith(prefix) ? description.substring(prefix.length()) : description;
}

// Picks the width at which the alert's text wraps. JUCE's AlertWindow sizes itself by a similar
// rule, so changing the formula here alone can make the text and its window disagree.
int PraxelLookAndFeelImpl::getAlertWrapWidth(const juce::AlertWindow& alert, const juce::String& message)
{
    const auto font = getAlertWindowMessageFont();
    // The title is measured in the message font too, although it is drawn in bold.
    const float widest = juce::jmax(font.getStringWidthFloat(alert.getName()), font.getStringWidthFloat(message));
    const int side = static_cast<int>(std::sqrt(font.getHeight() * widest));
    const int wrapWidth = 2 * side + 300;

    // Stays -1 until a parent or a display supplies a width.
    int parentWidth = -1;
    if (auto* parent = alert.getParentComponent())
        parentWidth = parent->getWidth();
    else if (auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay())
        parentWidth = display->userArea.getWidth();
    // Without any display (headless) only the text decides.
    if (parentWidth < 0)
        return wrapWidth;
    // Takes at most 70% of the parent: 460 stays 460 in a parent 1000 wide but becomes 420 in one
    // 600 wide.
    return juce::jmin(static_cast<int>(0.7f * static_cast<float>(parentWidth)), wrapWidth);
}

// The text area and layout JUCE passes are ignored; the text is laid out again here, with the
// title and message in their own fonts.
void PraxelLookAndFeelImpl::drawAlertBox(juce::Graphics& g, juce::AlertWindow& alert, const juce::Rectangle<int>&,
                                         juce::TextLayout&)
{
    const auto bounds = alert.getLocalBounds();
    g.setColour(alert.findColour(juce::AlertWindow::outlineColourId));
    // The 2 pixel stroke is centred on the window's edge, so only its inner pixel shows along the
    // sides. The clip set next keeps the fill and text off that pixel.
    g.drawRoundedRectangle(bounds.toFloat(), 8.0f, 2.0f);

    const auto inner = bounds.reduced(1);
    g.reduceClipRegion(inner);
    g.setColour(alert.findColour(juce::AlertWindow::backgroundColourId));
    g.fillRoundedRectangle(inner.toFloat(), 8.0f);

    const juce::String message = getAlertMessage(alert);
    juce::AttributedString text;
    text.append(alert.getName(), getAlertWindowTitleFont());
    // The blank line belongs to the message, so an alert with only a title gets no empty lines
    // below it.
    if (message.isNotEmpty())
        text.append("\n\n" + message, getAlertWindowMessageFont());
    // Recolours the text appended so far, so it has to follow both appends.
    text.setColour(findColour(juce::AlertWindow::textColourId));
    text.setJustification(juce::Justification::centredTop);
    text.setWordWrap(juce::AttributedString::byWord);

    juce::TextLayout layout;
    layout.createLayoutWithBalancedLineLengths(text, static_cast<float>(getAlertWrapWidth(alert, message)));
    // Leaves 20 pixels at the top and sides and the button row at the bottom. An alert of 500 x
    // 200 has an inner size of 498 x 198; with buttons 28 high the text gets 458 x 150.
    layout.draw(g, juce::Rectangle<int>(20, 20, inner.getWidth() - 40,
                                        inner.getHeight() - getAlertWindowButtonHeight() - 20)
                       .toFloat());
}

void PraxelLookAndFeelImpl::drawTooltip(juce::Graphics& g, const juce::String& text, int width, int height)
{
    const float w = static_cast<float>(width), h = static_cast<float>(height);
    g.setColour(findColour(juce::TooltipWindow::backgroundColourId));
    g.fillRoundedRectangle(0.0f, 0.0f, w, h, 4.0f);
    g.setColour(findColour(juce::TooltipWindow::outlineColourId));
    // Half a pixel in, so the outline is not cut off at the edges; the limits keep a tooltip
    // smaller than a pixel from giving a negative size.
    g.drawRoundedRectangle(0.5f, 0.5f, juce::jmax(0.0f, w - 1.0f), juce::jmax(0.0f, h - 1.0f), 4.0f, 1.0f);

    juce::AttributedString tip;
    tip.setJustification(juce::Justification::centred);
    tip.append(text, juce::Font(10.0f, juce::Font::bold), findColour(juce::TooltipWindow::textColourId));
    juce::TextLayout layout;
    // Wraps at 400 at most and evens out the lines, so a long tip does not end in one short word.
    layout.createLayoutWithBalancedLineLengths(tip, 400.0f);
    layout.draw(g, { 0.0f, 0.0f, w, h });
}

void PraxelLookAndFeelImpl::drawTableHeaderColumn(juce::Graphics& g, juce::TableHeaderComponent& header,
                                                  const juce::String& columnName, int, int width, int height,
                                                  bool isMouseOver, bool isMouseDown, int columnFlags)
{
    const auto highlight = header.findColour(juce::TableHeaderComponent::highlightColourId);
    // Pressed wins over hover, since the mouse is normally over a column while pressing it.
    if (isMouseDown)
        g.fillAll(highlight);
    else if (isMouseOver)
        g.fillAll(highlight.withMultipliedAlpha(0.625f));

    juce::Rectangle<int> area(4, 0, juce::jmax(0, width - 8), height);
    const int sorted = juce::TableHeaderComponent::sortedForwards | juce::TableHeaderComponent::sortedBackwards;
    if ((columnFlags & sorted) != 0)
    {
        const bool forwards = (columnFlags & juce::TableHeaderComponent::sortedForwards) != 0;
        juce::Path triangle;
        // Y grows downwards, so the tip at -0.8 points up for a forward sort and the one at 0.8
        // points down for a backward sort.
        triangle.addTriangle(0.0f, 0.0f, 0.5f, forwards ? -0.8f : 0.8f, 1.0f, 0.0f);
        // Cuts the arrow's strip off the text area, so this has to come before the name is drawn
        // or the two would overlap. A header 24 high gives a strip 12 wide, or 8 x 20 after the
        // inset; a narrow column gives up only what it has.
        const auto strip = area.removeFromRight(juce::jmin(height / 2, area.getWidth())).reduced(2).toFloat();
        g.setColour(juce::Colour(0x99000000));
        // Passing true keeps the triangle's proportions, so it is 8 x 6.4 in that strip and not
        // stretched to its full height.
        g.fillPath(triangle, triangle.getTransformToScaleToFit(strip, true));
    }

    g.setColour(header.findColour(juce::TableHeaderComponent::textColourId));
    g.setFont(juce::Font(0.6f * static_cast<float>(height), juce::Font::bold));
    g.drawFittedText(columnName, area.withHeight(juce::jmax(0, height)), juce::Justification::centred, 1);
}

void PraxelLookAndFeelImpl::drawProgressBar(juce::Graphics& g, juce::ProgressBar& bar, int width, int height,
                                            double progress, const juce::String& textToShow)
{
    // Bars opt in through this property. The fill covers the whole rectangle, including any part
    // that the base drawing leaves uncovered, and has to come first so the bar lands on top.
    if (static_cast<bool>(bar.getProperties().getWithDefault(LookAndFeelProperties::progressBarsFillBackground, false)))
    {
        g.setColour(bar.findColour(juce::ProgressBar::backgroundColourId));
        g.fillAll();
    }
    LookAndFeel_V4::drawProgressBar(g, bar, width, height, progress, textToShow);
}

// Builds each button from two glyph outlines and hands the new object to the caller, who owns it.
// Minimise and close pass one shape twice; maximise passes a plus and a pair of overlapping
// windows.
juce::Button* PraxelLookAndFeelImpl::createDocumentWindowButton(int buttonType)
{
    // Relative to glyphs drawn in a 1 x 1 square, so it is a share of the glyph and not a pixel
    // width.
    constexpr float thickness = 0.15f;
    juce::Path shape;
    const auto& glyph = Theme::getTextColour();
    const auto& highlight = Theme::getAccentColour();

    switch (buttonType)
    {
        case juce::DocumentWindow::minimiseButton:
            shape.addLineSegment({ 0.0f, 0.5f, 1.0f, 0.5f }, thickness);
            return new PraxelLookAndFeelDocumentWindowButton("minimise", glyph, highlight, shape, shape);

        case juce::DocumentWindow::maximiseButton:
        {
            shape.addLineSegment({ 0.5f, 0.0f, 0.5f, 1.0f }, thickness);
            shape.addLineSegment({ 0.0f, 0.5f, 1.0f, 0.5f }, thickness);
            juce::Path fullScreen;
            // The rear window's outline stops at 45, where the front square begins, so it seems to
            // pass behind. These units are the shape's own: the square reaches 145 and the stroke
            // is 30, against 1 and 0.15 for the plus.
            fullScreen.startNewSubPath(45.0f, 100.0f);
            fullScreen.lineTo(0.0f, 100.0f);
            fullScreen.lineTo(0.0f, 0.0f);
            fullScreen.lineTo(100.0f, 0.0f);
            fullScreen.lineTo(100.0f, 45.0f);
            fullScreen.addRectangle(45.0f, 45.0f, 100.0f, 100.0f);
            // Turns the lines into a filled outline in place; JUCE allows the source and
            // destination to be the same path.
            juce::PathStrokeType(30.0f).createStrokedPath(fullScreen, fullScreen);
            return new PraxelLookAndFeelDocumentWindowButton("maximise", glyph, highlight, shape, fullScreen);
        }

        case juce::DocumentWindow::closeButton:
            shape.addLineSegment({ 0.0f, 0.0f, 1.0f, 1.0f }, thickness);
            shape.addLineSegment({ 1.0f, 0.0f, 0.0f, 1.0f }, thickness);
            return new PraxelLookAndFeelDocumentWindowButton("close", glyph, highlight, shape, shape);

        default:
            // Other button types get no button, so callers have to expect null.
            return nullptr;
    }
}

void PraxelLookAndFeelImpl::drawDocumentWindowTitleBar(juce::DocumentWindow& window, juce::Graphics& g, int w, int h,
                                                       int titleSpaceX, int titleSpaceW, const juce::Image* icon,
                                                       bool drawTitleTextOnLeft)
{
    if (w == 0 || h == 0)
        return;

    g.fillAll(getCurrentColourScheme().getUIColour(ColourScheme::widgetBackground));

    const juce::Font font(0.65f * static_cast<float>(h), juce::Font::plain);
    g.setFont(font);

    int textW = font.getStringWidth(window.getName());
    int iconW = 0, iconH = 0;
    // The height check also guards the division below.
    if (icon != nullptr && icon->getHeight() > 0)
    {
        iconH = static_cast<int>(font.getHeight());
        // Scales the icon to the font's height and adds a gap of 4. With a bar 30 high the font is
        // 19.5, so a 32 x 32 icon becomes 19 high and 32 * 19 / 32 + 4 = 23 wide. Multiplying
        // first keeps the integer division from losing the ratio.
        iconW = icon->getWidth() * iconH / icon->getHeight() + 4;
    }
    textW = juce::jmin(titleSpaceW, textW + iconW);
    // Centres on the whole bar, then moves back into the title space. With w 400 and a width of
    // 100 this gives 150; a space from 10 to 210 pulls it back to 110.
    int textX = drawTitleTextOnLeft ? titleSpaceX : juce::jmax(titleSpaceX, (w - textW) / 2);
    if (textX + textW > titleSpaceX + titleSpaceW)
        textX = titleSpaceX + titleSpaceW - textW;

    if (icon != nullptr && icon->getHeight() > 0)
    {
        g.setOpacity(window.isActiveWindow() ? 1.0f : 0.6f);
        g.drawImageWithin(*icon, textX, (h - iconH) / 2, iconW, iconH, juce::RectanglePlacement::centred, false);
        textW -= iconW;
    }

    // A title colour set on the window or on this look-and-feel wins; otherwise the colour
    // scheme's default text is used.
    const bool textColourSet = window.isColourSpecified(juce::DocumentWindow::textColourId)
                            || isColourSpecified(juce::DocumentWindow::textColourId);
    g.setColour(textColourSet ? window.findColour(juce::DocumentWindow::textColourId)
                              : getCurrentColourScheme().getUIColour(ColourScheme::defaultText));
    g.drawText(window.getName(), 10, 0, textW, h, juce::Justification::left, true);
}

void PraxelLookAndFeelImpl::drawLevelMeter(juce::Graphics& g, int width, int height, float level)
{
    // JUCE hands over the cube root of the device's level. Undone, the level
    // shows as on the footer's meters, in their colours and steps, growing
    // from the left; silence leaves the bar unlit.
    constexpr int footerMeterSteps = 360;
    static const juce::NormalisableRange<double> range = MeterSteps::makeRange<double>(footerMeterSteps);
    // NaN and out-of-range levels are settled before cubing, so the steps below see only 0 to 1.
    const float root = std::isnan(level) ? 0.0f : juce::jlimit(0.0f, 1.0f, level);
    // A level of 0.5 cubes to 0.125 and is shaped to 1.125 / 2 = 0.5625, which is then snapped to
    // a multiple of 1/360.
    const float shown = MeterSteps::shapeLevel(root * root * root, 1.0f);
    VectorVerticalMeter::paintLevel(g, juce::Rectangle<int>(width, height).toFloat(),
                                    MeterSteps::quantise(range, static_cast<double>(shown)), Theme::getAccentColour(),
                                    Theme::getMeterBackgroundColour(), true, true);
}
