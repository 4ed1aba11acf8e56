/*
 * Draws vector icons on top of ordinary text buttons. A derived button supplies a scale, an offset
 * and a path; the base class works out a square from the current size and fits the path into it,
 * so the path's own units and position do not matter. Paths are unpacked from compiled-in data
 * through one helper, except the count-in digits, which are drawn in code. The path is built anew
 * on each paint, so no icon is cached.
 */
#include "looper/ui/VectorIconButtons.h"

#include "looper/ui/VorloIconData.h"

namespace VorloUI
{
VectorIconButtonBase::VectorIconButtonBase(float scale, float offsetX) : iconScale(scale), iconOffsetX(offsetX) {}

juce::Rectangle<float> VectorIconButtonBase::getIconArea() const
{
    const float w = static_cast<float>(getWidth()), h = static_cast<float>(getHeight());
    // The offset is added in pixels and does not grow with the button. On a 48 by 48 button with
    // scale 0.6 and offset 3 the side is 28.8, so the square starts at x = 24 - 14.4 + 3 = 12.6
    // and y = 9.6. The lower limit of 0 keeps a negative scale from giving a negative size.
    const float s = juce::jmax(0.0f, juce::jmin(w, h) * iconScale);
    return { w / 2.0f - s / 2.0f + iconOffsetX, h / 2.0f - s / 2.0f, s, s };
}

void VectorIconButtonBase::paint(juce::Graphics& g)
{
    juce::Button::paint(g);
    const auto area = getIconArea();
    const juce::Path icon = getIconPath();
    // An empty square would leave the path at its own coordinates.
    if (area.isEmpty() || icon.isEmpty())
        return;
    // With false the lookup goes from the button's own colours straight to its look-and-feel, so a
    // colour set on a parent component does not tint the icon.
    g.setColour(findColour(juce::TextButton::textColourOnId, false));
    // Proportions are kept: a wide icon fills the square's width and is centred between its top
    // and bottom.
    g.fillPath(icon, icon.getTransformToScaleToFit(area, true, juce::Justification::centred));
}

namespace
{
// Gives an empty path when there is no data for the icon, which makes paint stop after the plain
// button.
juce::Path stored(VorloIconData::Icon icon, bool close = true)
{
    size_t size = 0;
    const void* data = VorloIconData::getData(icon, size);
    juce::Path path;
    if (data == nullptr)
        return path;
    path.loadPathFromData(data, size);
    // This closes the last subpath only; earlier ones stay as the data has them.
    if (close)
        path.closeSubPath();
    return path;
}
} // namespace

ButtonMetronome::ButtonMetronome() : VectorIconButtonBase(0.6f, 3.0f) {}
juce::Path ButtonMetronome::getIconPath() const { return stored(VorloIconData::Icon::metronome); }

ButtonCountIn::ButtonCountIn() : VectorIconButtonBase(0.5f, 0.0f) {}
juce::Path ButtonCountIn::getIconPath() const
{
    // Built here rather than stored: "1", "2" and "3" as bold glyphs, 100 units high with y down.
    juce::Path p;
    p.startNewSubPath(14, 0);
    p.lineTo(32, 0);
    p.lineTo(32, 100);
    p.lineTo(15, 100);
    p.lineTo(15, 24);
    p.lineTo(3, 31);
    p.lineTo(0, 16);
    p.closeSubPath();

    // Each digit is written from its own left edge and moved by a constant. The "1" ends at 32 and
    // the "2" at 52 + 60 = 112, so starting at 52 and 132 leaves 20 units between digits.
    const float two = 52.0f;
    p.startNewSubPath(two + 3, 30);
    p.cubicTo(two + 3, 12, two + 15, 0, two + 31, 0);
    p.cubicTo(two + 48, 0, two + 59, 11, two + 59, 28);
    p.cubicTo(two + 59, 41, two + 53, 49, two + 44, 59);
    p.lineTo(two + 25, 83);
    p.lineTo(two + 60, 83);
    p.lineTo(two + 60, 100);
    p.lineTo(two + 0, 100);
    p.lineTo(two + 0, 87);
    p.lineTo(two + 30, 54);
    p.cubicTo(two + 37, 46, two + 41, 40, two + 41, 30);
    p.cubicTo(two + 41, 22, two + 37, 17, two + 31, 17);
    p.cubicTo(two + 25, 17, two + 21, 22, two + 21, 32);
    p.closeSubPath();

    const float three = 132.0f;
    p.startNewSubPath(three + 2, 25);
    p.cubicTo(three + 6, 9, three + 18, 0, three + 31, 0);
    p.cubicTo(three + 47, 0, three + 58, 10, three + 58, 25);
    p.cubicTo(three + 58, 35, three + 53, 42, three + 45, 46);
    p.cubicTo(three + 55, 50, three + 61, 59, three + 61, 71);
    p.cubicTo(three + 61, 89, three + 48, 100, three + 30, 100);
    p.cubicTo(three + 14, 100, three + 3, 91, three + 0, 76);
    p.lineTo(three + 17, 72);
    p.cubicTo(three + 19, 81, three + 24, 84, three + 30, 84);
    p.cubicTo(three + 38, 84, three + 44, 79, three + 44, 70);
    p.cubicTo(three + 44, 61, three + 38, 55, three + 28, 55);
    p.lineTo(three + 23, 55);
    p.lineTo(three + 23, 40);
    p.lineTo(three + 27, 40);
    p.cubicTo(three + 36, 40, three + 41, 35, three + 41, 28);
    p.cubicTo(three + 41, 20, three + 37, 16, three + 31, 16);
    p.cubicTo(three + 25, 16, three + 21, 20, three + 19, 28);
    p.closeSubPath();

    // Spread to the icon's width-to-height ratio.
    const auto b = p.getBounds();
    // Only x is stretched, so the digits stay 100 high. The outline is 193 wide, giving a factor
    // of 2.103 * 100 / 193, about 1.09, and a final width of 210.3. The shift to x = 0 comes first
    // so that the scaling starts at the left edge.
    p.applyTransform(juce::AffineTransform::translation(-b.getX(), 0.0f).scaled(2.103f * b.getHeight() / b.getWidth(), 1.0f));
    return p;
}

ButtonRewind::ButtonRewind() : VectorIconButtonBase(0.5f, 0.0f) {}
juce::Path ButtonRewind::getIconPath() const { return stored(VorloIconData::Icon::rewind); }

ButtonPlay::ButtonPlay() : VectorIconButtonBase(1.0f / 3.0f, 0.0f) {}
juce::Path ButtonPlay::getIconPath() const { return stored(VorloIconData::Icon::play); }

ButtonRecord::ButtonRecord() : VectorIconButtonBase(1.0f / 3.0f, 0.0f) {}
juce::Path ButtonRecord::getIconPath() const { return stored(VorloIconData::Icon::record); }

ButtonLoop::ButtonLoop() : VectorIconButtonBase(0.4f, 0.0f) {}
juce::Path ButtonLoop::getIconPath() const { return stored(VorloIconData::Icon::loop); }

ButtonSnap::ButtonSnap() : VectorIconButtonBase(0.75f, 0.0f) {}
juce::Path ButtonSnap::getIconPath() const
{
    juce::Path p = stored(VorloIconData::Icon::snap);
    // A quarter turn about the origin moves the path away from its place, which is harmless
    // because paint fits it into the icon square afterwards.
    p.applyTransform(juce::AffineTransform::rotation(1.5707964f));
    return p;
}

ButtonScissors::ButtonScissors() : VectorIconButtonBase(0.6f, 0.0f) {}
// Passing false uses the stored path exactly as it is, with no closing line added at its end.
juce::Path ButtonScissors::getIconPath() const { return stored(VorloIconData::Icon::scissors, false); }

ButtonZoomIn::ButtonZoomIn() : VectorIconButtonBase(0.6f, 0.0f) {}
juce::Path ButtonZoomIn::getIconPath() const { return stored(VorloIconData::Icon::zoomIn); }

ButtonZoomOut::ButtonZoomOut() : VectorIconButtonBase(0.6f, 0.0f) {}
juce::Path ButtonZoomOut::getIconPath() const { return stored(VorloIconData::Icon::zoomOut); }

ButtonMenu::ButtonMenu() : VectorIconButtonBase(0.5f, 0.0f) {}
juce::Path ButtonMenu::getIconPath() const { return stored(VorloIconData::Icon::menu); }

ButtonClose::ButtonClose() : VectorIconButtonBase(0.4f, 0.0f) {}
juce::Path ButtonClose::getIconPath() const { return stored(VorloIconData::Icon::close); }
} // namespace VorloUI
