/*
 * Paints the hardware parts of the pictures from gradients, flat fills and stroked paths, laid
 * back to front, so the order of the calls is what makes a part look solid. The controls use the
 * shorter side of their rectangle as the unit for their lengths, which keeps them round and
 * centred in an oblong area. Angles run clockwise from twelve o'clock. Nothing is remembered
 * between calls, but the Graphics context keeps the last fill or font set here, so callers set
 * their own before drawing on.
 */
#include "tools/artwork/ArtworkShapes.h"

#include "tools/artwork/ArtworkPalette.h"

namespace Artwork::Shapes
{
namespace
{
juce::Point<float> onCircle(juce::Point<float> centre, float radius, float angle)
{
    return centre.getPointOnCircumference(radius, angle);
}

void fillCircle(juce::Graphics& g, juce::Point<float> centre, float radius)
{
    g.fillEllipse(centre.x - radius, centre.y - radius, 2 * radius, 2 * radius);
}

// A disc lit from one side: lighter towards the light, darker away from it.
void fillLitDisc(juce::Graphics& g, juce::Point<float> centre, float radius, juce::Colour colour, float lightAngle,
                 float contrast)
{
    // The gradient's ends sit on opposite points of the rim, so the disc runs through its full
    // contrast at any radius. A light angle of -0.8 radians is about 46 degrees anticlockwise from
    // the top, which puts the bright end at the upper left.
    const auto lit = onCircle(centre, radius, lightAngle);
    const auto shade = onCircle(centre, radius, lightAngle + juce::MathConstants<float>::pi);
    g.setGradientFill(juce::ColourGradient(colour.brighter(contrast), lit, colour.darker(contrast), shade, false));
    fillCircle(g, centre, radius);
}
} // namespace

float pointerAngle(float position)
{
    // Position is meant to run from 0 to 1 and is not clamped: 0 gives -135 degrees, 0.5 gives 0
    // and 0.75 gives 67.5. Values beyond the ends turn the pointer into the gap at the bottom.
    return juce::degreesToRadians(-135.0f + 270.0f * position);
}

void drawShadow(juce::Graphics& g, juce::Rectangle<float> area, float corner, float spread)
{
    // Six faint layers add up to a soft edge: where only the widest lies the black is 9 percent,
    // under all six about 43 percent (1 - 0.91^6). With a spread of 12 they reach out by 12, 10,
    // 8, 6, 4 and 2. The shape itself has to be painted afterwards, on top.
    for (int i = 6; i >= 1; --i)
    {
        const float grow = spread * static_cast<float>(i) / 6.0f;
        g.setColour(juce::Colours::black.withAlpha(0.09f));
        // The corner grows by the same amount as the rectangle, which keeps the rounded outlines
        // parallel.
        g.fillRoundedRectangle(area.expanded(grow).translated(0, spread * 0.4f), corner + grow);
    }
}

// Position moves only the value arc, the knurls and the pointer. Shadow, skirt shading, cap and
// glint stay put, so pictures of the same knob at different positions line up and seem lit by one
// lamp.
void drawKnob(juce::Graphics& g, juce::Rectangle<float> area, float position, const KnobStyle& style)
{
    const float size = juce::jmin(area.getWidth(), area.getHeight());
    const auto centre = area.getCentre();
    // The skirt stops at 0.40 of the size to leave room for the value arc, whose stroke covers
    // 0.44 to 0.47.
    const float radius = size * 0.40f;
    const float angle = pointerAngle(position);

    // Shadow on the panel below.
    juce::ColourGradient shadow(juce::Colours::black.withAlpha(0.55f), centre.translated(0, size * 0.03f),
                                juce::Colours::transparentBlack, centre.translated(size * 0.49f, size * 0.03f), true);
    g.setGradientFill(shadow);
    fillCircle(g, centre.translated(0, size * 0.03f), size * 0.49f);

    if (style.valueArc)
    {
        juce::Path track, value;
        const float arcRadius = size * 0.455f;
        track.addCentredArc(centre.x, centre.y, arcRadius, arcRadius, 0, pointerAngle(0), pointerAngle(1), true);
        g.setColour(Palette::raisedSurface());
        g.strokePath(track, juce::PathStrokeType(size * 0.03f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
        // Track and value share radius and width, so the value hides the part of the track it
        // covers. At the minimum the value arc has no length and only the track is drawn.
        if (position > 0.0f)
        {
            value.addCentredArc(centre.x, centre.y, arcRadius, arcRadius, 0, pointerAngle(0), angle, true);
            g.setColour(Palette::accent());
            g.strokePath(value, juce::PathStrokeType(size * 0.03f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
        }
    }

    // Skirt with its knurls, which turn with the knob.
    fillLitDisc(g, centre, radius, style.skirt, style.lightAngle, 0.6f);
    if (style.knurled)
    {
        constexpr int knurls = 48;
        for (int i = 0; i < knurls; ++i)
        {
            // Counting from the pointer's angle makes the ring turn with the knob. The marks are
            // 7.5 degrees apart, so one of them always lies under the pointer.
            const float a = angle + juce::MathConstants<float>::twoPi * static_cast<float>(i) / knurls;
            // Facing is 1 on the side towards the light and 0 opposite, which takes a knurl's
            // alpha from 0.23 down to 0.05. It follows the mark's place on the panel, so knurls
            // brighten and dim as they turn past the light.
            const float facing = 0.5f + 0.5f * std::cos(a - style.lightAngle);
            g.setColour(juce::Colours::white.withAlpha(0.05f + 0.18f * facing));
            g.drawLine(juce::Line<float>(onCircle(centre, radius * 0.84f, a), onCircle(centre, radius * 0.985f, a)),
                       size * 0.012f);
        }
    }
    g.setColour(juce::Colours::black.withAlpha(0.8f));
    g.drawEllipse(centre.x - radius, centre.y - radius, 2 * radius, 2 * radius, size * 0.01f);

    // Cap, with a fixed highlight: the light does not turn with the knob.
    const float capRadius = radius * style.capRatio;
    fillLitDisc(g, centre, capRadius, style.cap, style.lightAngle, 0.5f);
    const auto glint = onCircle(centre, capRadius * 0.45f, style.lightAngle);
    // The gradient reaches full transparency at the same radius as the circle filled with it, so
    // the glint has no visible rim.
    g.setGradientFill(juce::ColourGradient(juce::Colours::white.withAlpha(0.22f), glint, juce::Colours::transparentWhite,
                                           glint.translated(capRadius * 0.7f, 0), true));
    fillCircle(g, glint, capRadius * 0.7f);
    g.setColour(juce::Colours::black.withAlpha(0.5f));
    g.drawEllipse(centre.x - capRadius, centre.y - capRadius, 2 * capRadius, 2 * capRadius, size * 0.008f);

    // Pointer line from near the middle to the skirt's edge.
    juce::Path pointer;
    pointer.startNewSubPath(onCircle(centre, radius * 0.22f, angle));
    pointer.lineTo(onCircle(centre, radius * 0.96f, angle));
    // The same line is stroked twice, dark and wide and then narrower in the pointer's colour.
    // This leaves a dark edge of 0.011 of the size on each side, which keeps the pointer readable
    // on a cap of similar colour.
    g.setColour(juce::Colours::black.withAlpha(0.45f));
    g.strokePath(pointer, juce::PathStrokeType(size * 0.062f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    g.setColour(style.pointer);
    g.strokePath(pointer, juce::PathStrokeType(size * 0.04f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

void drawFootswitch(juce::Graphics& g, juce::Rectangle<float> area, bool pressed)
{
    // Shadow, washer and nut do not depend on pressed, so the two states differ only in the button
    // and nothing else jumps when they are swapped.
    const float size = juce::jmin(area.getWidth(), area.getHeight());
    const auto centre = area.getCentre();

    juce::ColourGradient shadow(juce::Colours::black.withAlpha(0.6f), centre.translated(0, size * 0.04f),
                                juce::Colours::transparentBlack, centre.translated(size * 0.47f, size * 0.04f), true);
    g.setGradientFill(shadow);
    fillCircle(g, centre.translated(0, size * 0.04f), size * 0.47f);

    // Mounting washer and hexagonal nut.
    fillLitDisc(g, centre, size * 0.40f, juce::Colour(120, 120, 124), -0.8f, 0.7f);
    juce::Path hex;
    // The turn of 30 degrees puts corners at the left and right and flat edges at the top and
    // bottom.
    hex.addPolygon(centre, 6, size * 0.33f, juce::MathConstants<float>::pi / 6.0f);
    g.setGradientFill(juce::ColourGradient(juce::Colour(215, 215, 220), centre.translated(-size * 0.3f, -size * 0.3f),
                                           juce::Colour(70, 70, 75), centre.translated(size * 0.3f, size * 0.3f), false));
    g.fillPath(hex);
    g.setColour(juce::Colours::black.withAlpha(0.6f));
    g.strokePath(hex, juce::PathStrokeType(size * 0.008f));

    // The button: lower, smaller and in its own shade while pressed.
    const float buttonRadius = pressed ? size * 0.19f : size * 0.22f;
    const auto buttonCentre = pressed ? centre.translated(0, size * 0.012f) : centre;
    g.setColour(juce::Colours::black.withAlpha(pressed ? 0.75f : 0.45f));
    // This dark disc is the gap around the button. It has to stay inside the nut, whose flats are
    // about 0.286 of the size from the centre; the raised button's disc reaches 0.253 at its
    // lowest point.
    fillCircle(g, buttonCentre.translated(0, size * 0.015f), buttonRadius * 1.08f);
    fillLitDisc(g, buttonCentre, buttonRadius, pressed ? juce::Colour(140, 140, 145) : juce::Colour(200, 200, 205),
                -0.8f, pressed ? 0.3f : 0.8f);
    g.setColour(juce::Colours::white.withAlpha(pressed ? 0.12f : 0.45f));
    fillCircle(g, buttonCentre.translated(-buttonRadius * 0.3f, -buttonRadius * 0.35f), buttonRadius * 0.3f);
}

void drawLamp(juce::Graphics& g, juce::Rectangle<float> area, juce::Colour colour, bool lit, bool faceted)
{
    const float size = juce::jmin(area.getWidth(), area.getHeight());
    const auto centre = area.getCentre();
    if (lit)
    {
        // The glow fades to the lamp's own colour at zero alpha. It is painted first, so only the
        // part outside the bezel, from 0.34 to 0.5 of the size, remains in view.
        g.setGradientFill(juce::ColourGradient(colour.withAlpha(0.7f), centre, colour.withAlpha(0.0f),
                                               centre.translated(size * 0.5f, 0), true));
        fillCircle(g, centre, size * 0.5f);
    }
    fillLitDisc(g, centre, size * 0.34f, juce::Colour(150, 150, 155), -0.8f, 0.8f);
    const float lens = size * 0.25f;
    const juce::Colour body = lit ? colour.brighter(0.3f) : colour.darker(2.2f);
    // The gradient's centre is moved to the upper left to agree with the bezel's light. A lit lens
    // goes from white to the lamp's colour; an unlit one stays within dark shades of it.
    g.setGradientFill(juce::ColourGradient(lit ? juce::Colours::white : body.brighter(0.4f), centre.translated(-lens * 0.3f, -lens * 0.3f),
                                           lit ? colour : body.darker(0.8f), centre.translated(lens, lens), true));
    fillCircle(g, centre, lens);
    if (faceted)
    {
        juce::Path facets;
        for (int i = 0; i < 8; ++i)
        {
            const float a = juce::MathConstants<float>::twoPi * static_cast<float>(i) / 8.0f;
            facets.startNewSubPath(onCircle(centre, lens * 0.35f, a));
            facets.lineTo(onCircle(centre, lens, a));
        }
        // The octagon starts at the top like the spokes, so its corners meet their inner ends at
        // every 45 degrees. Spokes and octagon share one path and are stroked together, which
        // avoids darker spots where they join.
        facets.addPolygon(centre, 8, lens * 0.35f);
        g.setColour(juce::Colours::black.withAlpha(lit ? 0.25f : 0.4f));
        g.strokePath(facets, juce::PathStrokeType(size * 0.015f));
    }
    g.setColour(juce::Colours::white.withAlpha(lit ? 0.75f : 0.25f));
    fillCircle(g, centre.translated(-lens * 0.35f, -lens * 0.4f), lens * 0.22f);
}

void drawToggle(juce::Graphics& g, juce::Rectangle<float> area, bool down)
{
    const float size = juce::jmin(area.getWidth(), area.getHeight());
    const auto centre = area.getCentre();
    juce::Path hex;
    hex.addPolygon(centre, 6, size * 0.26f, 0.0f);
    g.setColour(juce::Colours::black.withAlpha(0.5f));
    g.fillPath(hex, juce::AffineTransform::translation(0, size * 0.03f));
    g.setGradientFill(juce::ColourGradient(juce::Colour(220, 220, 225), centre.translated(-size * 0.2f, -size * 0.2f),
                                           juce::Colour(80, 80, 85), centre.translated(size * 0.2f, size * 0.2f), false));
    g.fillPath(hex);
    fillLitDisc(g, centre, size * 0.13f, juce::Colour(40, 40, 42), -0.8f, 0.5f);

    // The bat, seen at an angle: a tapered lever with a ball end.
    const float dir = down ? 1.0f : -1.0f;
    const auto tip = centre.translated(0, dir * size * 0.36f);
    juce::Path bat;
    bat.startNewSubPath(centre.translated(-size * 0.07f, 0));
    bat.lineTo(tip.translated(-size * 0.045f, 0));
    bat.lineTo(tip.translated(size * 0.045f, 0));
    bat.lineTo(centre.translated(size * 0.07f, 0));
    bat.closeSubPath();
    g.setColour(juce::Colours::black.withAlpha(0.5f));
    g.fillPath(bat, juce::AffineTransform::translation(size * 0.03f, size * 0.03f));
    // The shading runs across the lever, not along it, so it reads as round and looks the same
    // whether the bat is up or down.
    g.setGradientFill(juce::ColourGradient(juce::Colour(240, 240, 245), centre.translated(-size * 0.07f, 0),
                                           juce::Colour(110, 110, 115), centre.translated(size * 0.07f, 0), false));
    g.fillPath(bat);
    fillLitDisc(g, tip, size * 0.075f, juce::Colour(215, 215, 220), -0.8f, 0.7f);
}

void drawPushButton(juce::Graphics& g, juce::Rectangle<float> area, bool on)
{
    const float size = juce::jmin(area.getWidth(), area.getHeight());
    const auto centre = area.getCentre();
    if (on)
    {
        g.setGradientFill(juce::ColourGradient(Palette::accent().withAlpha(0.6f), centre, Palette::accent().withAlpha(0.0f),
                                               centre.translated(size * 0.5f, 0), true));
        fillCircle(g, centre, size * 0.5f);
    }
    fillLitDisc(g, centre, size * 0.40f, juce::Colour(150, 150, 155), -0.8f, 0.8f);
    g.setColour(on ? Palette::accent().brighter(0.4f) : juce::Colour(60, 20, 20));
    fillCircle(g, centre, size * 0.33f);
    // The coloured disc below shows only as a ring around this cap. Shrinking the cap from 0.28 to
    // 0.26 when on widens the ring from 0.05 to about 0.07 of the size, and the small shift down
    // makes the cap look pushed in.
    const float cap = on ? size * 0.26f : size * 0.28f;
    fillLitDisc(g, centre.translated(0, on ? size * 0.01f : 0.0f), cap, juce::Colour(30, 30, 32), -0.8f, 0.6f);
    g.setColour(juce::Colours::white.withAlpha(0.18f));
    fillCircle(g, centre.translated(-cap * 0.35f, -cap * 0.4f), cap * 0.28f);
}

void drawPowerButton(juce::Graphics& g, juce::Rectangle<float> area, bool on)
{
    const float size = juce::jmin(area.getWidth(), area.getHeight());
    const auto centre = area.getCentre();
    const juce::Colour sign = on ? Palette::accent() : Palette::grey().darker(0.6f);
    if (on)
    {
        g.setGradientFill(juce::ColourGradient(Palette::accent().withAlpha(0.45f), centre, Palette::accent().withAlpha(0.0f),
                                               centre.translated(size * 0.5f, 0), true));
        fillCircle(g, centre, size * 0.5f);
    }
    fillLitDisc(g, centre, size * 0.40f, Palette::widgetBackground().brighter(0.4f), -0.8f, 0.6f);
    g.setColour(sign.withAlpha(0.9f));
    g.drawEllipse(centre.x - size * 0.40f, centre.y - size * 0.40f, size * 0.80f, size * 0.80f, size * 0.025f);

    juce::Path symbol;
    const float r = size * 0.19f;
    // The arc runs from 35 to 325 degrees by way of the bottom, leaving a gap of 70 degrees
    // centred at the top for the upright stroke. Both are parts of one path, so they get the same
    // width and rounded ends.
    symbol.addCentredArc(centre.x, centre.y, r, r, 0, juce::degreesToRadians(35.0f), juce::degreesToRadians(325.0f), true);
    symbol.startNewSubPath(centre.translated(0, -r * 1.25f));
    symbol.lineTo(centre.translated(0, -r * 0.2f));
    g.setColour(sign);
    g.strokePath(symbol, juce::PathStrokeType(size * 0.06f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

void drawScrew(juce::Graphics& g, juce::Point<float> centre, float radius, float slotAngle)
{
    g.setColour(juce::Colours::black.withAlpha(0.5f));
    // The shadow reaches 1.25 radii below the centre, so a screw needs that much room beneath it.
    fillCircle(g, centre.translated(0, radius * 0.15f), radius * 1.1f);
    fillLitDisc(g, centre, radius, juce::Colour(150, 150, 155), -0.8f, 0.8f);
    juce::Path slot;
    slot.startNewSubPath(onCircle(centre, radius * 0.75f, slotAngle));
    slot.lineTo(onCircle(centre, radius * 0.75f, slotAngle + juce::MathConstants<float>::pi));
    g.setColour(juce::Colours::black.withAlpha(0.7f));
    g.strokePath(slot, juce::PathStrokeType(radius * 0.25f));
}

juce::Image makeGrainTile(int size, juce::Colour base, float amount, juce::int64 seed)
{
    // The image is not cleared on creation because the loops write every pixel. Pixels take their
    // random values row by row, so a change of size changes the pattern even with the same seed.
    juce::Image tile(juce::Image::ARGB, size, size, false, juce::SoftwareImageType());
    juce::Random random(seed);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
        {
            // This maps 0 to 1 onto -amount to +amount: with an amount of 0.5, a draw of 0.75
            // gives 0.25 and brightens, while 0.25 gives -0.25 and darkens. The sign is split
            // below because brighter and darker expect amounts that are not negative.
            const float v = (random.nextFloat() - 0.5f) * 2.0f * amount;
            tile.setPixelAt(x, y, v >= 0 ? base.brighter(v) : base.darker(-v));
        }
    return tile;
}

void drawName(juce::Graphics& g, const juce::String& text, juce::Point<float> centre, const juce::Font& font,
              juce::Colour colour, float maxWidth)
{
    juce::Font fitted = font;
    const float natural = font.getStringWidthFloat(text);
    // The factor multiplies any narrowing the font already has: text 200 wide with a limit of 150
    // is set to 0.75 of its former scale, at the same height. A limit of 0 turns this off, and
    // empty text never reaches the division.
    if (maxWidth > 0 && natural > maxWidth)
        fitted.setHorizontalScale(font.getHorizontalScale() * maxWidth / natural);
    g.setFont(fitted);
    g.setColour(colour);
    // One font height of slack keeps drawText from dropping the last letter when its own layout
    // comes out slightly wider than the measured text. Centring makes the extra width invisible.
    const float width = fitted.getStringWidthFloat(text) + fitted.getHeight();
    g.drawText(text, juce::Rectangle<float>(width, font.getHeight() * 1.4f).withCentre(centre),
               juce::Justification::centred, false);
}
} // namespace Artwork::Shapes
