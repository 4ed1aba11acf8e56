// The footer's and the tuner's and tempo popups' pictures in the product
// archive: the five module buttons, the gate and tuner knobs, the tuner's
// panel and needles, and the mute button.
#include "tools/artwork/ArtworkFonts.h"
#include "tools/artwork/ArtworkPalette.h"
#include "tools/artwork/ArtworkShapes.h"
#include "tools/artwork/ArtworkTables.h"

namespace Artwork
{
namespace
{
// Builds a table of pictures, pairing an archive, a file name, a frame count and a frame size with
// a callback that paints one frame. footerEntries is the way in, and painting happens later, when
// a callback receives its Graphics and Frame. The callbacks choose lit or plain colours from
// isSecond and knob positions from position, so no state passes between frames. Lengths are
// fractions of the frame's size, measured from a top left corner at the origin. Module symbols are
// built first as plain paths and then moved and stroked by drawModuleButton.
const std::string archive = "Brelanza Tollan OD";

// Rounded joints and caps keep the open lines of the symbols and mute marks from ending in hard
// corners. Callers scale the width with the frame.
juce::PathStrokeType symbolStroke(float width)
{
    return juce::PathStrokeType(width, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);
}

// The symbols of the five sections, drawn in a square of side s at the origin.
juce::Path stompSymbol(float s)
{
    juce::Path p;
    p.addRoundedRectangle(0.22f * s, 0.1f * s, 0.56f * s, 0.8f * s, 0.08f * s);
    p.addEllipse(0.38f * s, 0.58f * s, 0.24f * s, 0.24f * s);
    p.addEllipse(0.33f * s, 0.2f * s, 0.12f * s, 0.12f * s);
    p.addEllipse(0.55f * s, 0.2f * s, 0.12f * s, 0.12f * s);
    return p;
}

juce::Path ampSymbol(float s)
{
    juce::Path p;
    p.addRoundedRectangle(0.06f * s, 0.24f * s, 0.88f * s, 0.52f * s, 0.06f * s);
    for (int i = 0; i < 4; ++i)
        p.addEllipse((0.18f + 0.18f * static_cast<float>(i)) * s, 0.44f * s, 0.12f * s, 0.12f * s);
    // The handle starts and ends on the body's top edge at 0.24 and stays open, since closing it
    // would stroke that edge twice.
    p.startNewSubPath(0.38f * s, 0.24f * s);
    p.lineTo(0.38f * s, 0.14f * s);
    p.lineTo(0.62f * s, 0.14f * s);
    p.lineTo(0.62f * s, 0.24f * s);
    return p;
}

juce::Path cabSymbol(float s)
{
    juce::Path p;
    p.addRoundedRectangle(0.12f * s, 0.08f * s, 0.76f * s, 0.84f * s, 0.06f * s);
    p.addEllipse(0.26f * s, 0.22f * s, 0.48f * s, 0.48f * s);
    p.addEllipse(0.44f * s, 0.40f * s, 0.12f * s, 0.12f * s);
    p.startNewSubPath(0.26f * s, 0.8f * s);
    p.lineTo(0.74f * s, 0.8f * s);
    return p;
}

juce::Path eqSymbol(float s)
{
    juce::Path p;
    // Top edges of the fader caps with y down, so 0.28 is the highest cap. The loop below indexes
    // this array directly, so its count of five must match.
    const float heights[] = { 0.62f, 0.36f, 0.5f, 0.28f, 0.56f };
    for (int i = 0; i < 5; ++i)
    {
        const float x = (0.14f + 0.18f * static_cast<float>(i)) * s;
        p.startNewSubPath(x, 0.1f * s);
        p.lineTo(x, 0.9f * s);
        p.addRoundedRectangle(x - 0.07f * s, heights[i] * s, 0.14f * s, 0.1f * s, 0.03f * s);
    }
    return p;
}

juce::Path fxSymbol(float s)
{
    juce::Path p;
    // Three fading echoes of one wave.
    for (int i = 0; i < 3; ++i)
    {
        const float y = (0.3f + 0.2f * static_cast<float>(i)) * s;
        p.startNewSubPath(0.08f * s, y);
        // The control points pull 0.2 s up and then 0.2 s down, giving an S that crosses y half
        // way. The curve itself swings by only about 0.06 s, so rows 0.2 s apart stay clear of
        // each other.
        p.cubicTo(0.3f * s, y - 0.2f * s, 0.5f * s, y + 0.2f * s, 0.92f * s, y);
    }
    return p;
}

// A module button: a dark tile with the section's symbol and name, lit in the
// accent colour in its second frame.
void drawModuleButton(juce::Graphics& g, const Frame& f, const juce::Path& symbol, const juce::String& name)
{
    const auto tile = f.bounds().reduced(f.height * 0.06f);
    const float corner = f.height * 0.14f;
    const bool on = f.isSecond();
    Shapes::drawShadow(g, tile, corner, f.height * 0.05f);
    g.setGradientFill(juce::ColourGradient(juce::Colour(38, 38, 42), tile.getTopLeft(), juce::Colour(20, 20, 22),
                                           tile.getBottomLeft(), false));
    g.fillRoundedRectangle(tile, corner);
    const juce::Colour ink = on ? Palette::accent() : juce::Colour(150, 150, 156);
    g.setColour(on ? Palette::accent() : juce::Colour(64, 64, 70));
    g.drawRoundedRectangle(tile.reduced(f.height * 0.02f), corner, f.height * (on ? 0.05f : 0.03f));

    // This must equal the side that footerEntries passes to the symbol function, because the path
    // arrives already scaled and is only translated here. For a height of 120 the tile is 105.6
    // high and both come to about 59.1. Changing one factor alone would push the symbol off
    // centre.
    const float side = tile.getHeight() * 0.56f;
    const juce::Point<float> symbolAt(tile.getX() + tile.getHeight() * 0.28f, tile.getCentreY() - side / 2);
    g.setColour(ink);
    g.strokePath(symbol, symbolStroke(side * 0.075f), juce::AffineTransform::translation(symbolAt));
    const float textLeft = symbolAt.x + side + tile.getHeight() * 0.12f;
    // The name is placed midway between the symbol's right side plus a gap and the tile's right
    // margin. In a 240 x 120 frame these are about 108.6 and 222.2, so the midpoint is about
    // 165.4.
    Shapes::drawName(g, name, { (textLeft + tile.getRight() - tile.getHeight() * 0.1f) / 2, tile.getCentreY() },
                     Fonts::bold(tile.getHeight() * 0.34f), on ? Palette::text() : juce::Colour(170, 170, 176));
}

// The tuner's panel: the popup's ground, the scale around the needle bar and
// the captions over its three controls, in design units of 880 x 419.
void drawTunerView(juce::Graphics& g, const Frame& f)
{
    // One factor scales both axes, so the frame must keep the 880 to 419 ratio. At the size in the
    // table u is 1 and a unit is a pixel.
    const float u = f.width / 880.0f;
    const auto panel = f.bounds();
    g.setGradientFill(juce::ColourGradient(Palette::popupBackground().brighter(0.08f), 0, 0,
                                           Palette::popupBackground().darker(0.2f), 0, f.height, false));
    g.fillRoundedRectangle(panel, 8 * u);
    g.setColour(juce::Colour(58, 58, 64));
    g.drawRoundedRectangle(panel.reduced(u), 8 * u, 1.5f * u);

    // The note's window.
    const juce::Rectangle<float> window(120 * u, 88 * u, 640 * u, 96 * u);
    g.setColour(juce::Colours::black.withAlpha(0.35f));
    g.fillRoundedRectangle(window, 10 * u);

    // The bar's trough with a tick every ten cents, the centre one long and lit.
    const float barY = 220 * u;
    g.setColour(juce::Colour(12, 12, 14));
    g.fillRoundedRectangle(juce::Rectangle<float>(8 * u, barY - 24 * u, 864 * u, 48 * u), 24 * u);
    // The needle crosses the whole bar over a semitone, 8.8 units a cent; the
    // two end ticks sit just inside the bar's ends.
    for (int cents = -50; cents <= 50; cents += 10)
    {
        // At -50 cents the sum gives 0 and at 50 it gives 880, where half of a 2 unit tick would
        // fall outside the picture. The clamp moves these two to 4 and 876; the others, such as 88
        // for -40 cents, pass unchanged.
        const float x = juce::jlimit(4.0f * u, 876.0f * u, 440 * u + static_cast<float>(cents) * 8.8f * u);
        const bool centre = cents == 0;
        g.setColour(centre ? juce::Colour(0xff32cd32) : juce::Colour(96, 96, 104));
        const float len = (centre ? 22.0f : 12.0f) * u;
        // Upper ticks end 6 units above the trough and lower ones start 6 below it, so a longer
        // tick grows away from the bar on both sides.
        g.fillRect(x - u, barY - 24 * u - len - 6 * u, 2 * u, len);
        g.fillRect(x - u, barY + 30 * u, 2 * u, len);
    }

    // The controls' captions and wells.
    const juce::Colour caption(150, 150, 158);
    const struct { const char* text; float x; } captions[] = { { "MUTE", 49 }, { "SENSITIVITY", 440 }, { "REFERENCE", 805 } };
    for (const auto& c : captions)
        Shapes::drawName(g, c.text, { c.x * u, 310 * u }, Fonts::regular(13 * u), caption);
    g.setColour(juce::Colours::black.withAlpha(0.35f));
    g.fillRoundedRectangle(juce::Rectangle<float>(120 * u, 44 * u).withCentre({ 805 * u, 370 * u }), 6 * u);
    Shapes::drawName(g, "Hz", { 858 * u, 370 * u }, Fonts::regular(12 * u), caption);
}

// The needle: a rounded bar, white off tune, green in tune.
void drawTunerMarker(juce::Graphics& g, const Frame& f, juce::Colour colour)
{
    const auto bar = f.bounds().reduced(f.width * 0.18f, f.width * 0.1f);
    g.setColour(juce::Colours::black.withAlpha(0.5f));
    // Growing the bar by the same 0.1 of the width that it was inset vertically brings this dark
    // edge exactly to the frame's top and bottom. Any more would be cut off.
    g.fillRoundedRectangle(bar.expanded(f.width * 0.1f), f.width * 0.3f);
    g.setGradientFill(juce::ColourGradient(colour.brighter(0.3f), bar.getX(), 0, colour.darker(0.3f), bar.getRight(), 0, false));
    g.fillRoundedRectangle(bar, f.width * 0.24f);
}

// A loudspeaker: sounding in the first frame, crossed out in red in the second.
void drawMuteButton(juce::Graphics& g, const Frame& f)
{
    const float w = f.width;
    const bool muted = f.isSecond();
    juce::Path speaker;
    speaker.startNewSubPath(0.2f * w, 0.4f * w);
    speaker.lineTo(0.32f * w, 0.4f * w);
    speaker.lineTo(0.48f * w, 0.24f * w);
    speaker.lineTo(0.48f * w, 0.76f * w);
    speaker.lineTo(0.32f * w, 0.6f * w);
    speaker.lineTo(0.2f * w, 0.6f * w);
    speaker.closeSubPath();
    g.setColour(muted ? Palette::grey() : Palette::text());
    g.fillPath(speaker);
    juce::Path marks;
    if (muted)
    {
        marks.startNewSubPath(0.58f * w, 0.38f * w);
        marks.lineTo(0.82f * w, 0.62f * w);
        marks.startNewSubPath(0.82f * w, 0.38f * w);
        marks.lineTo(0.58f * w, 0.62f * w);
        g.setColour(Palette::accent());
    }
    else
    {
        // Angles run clockwise from the top, so 0.6 to 2.54 radians is an arc centred on the
        // right, its middle being 1.57. The last argument starts a new sub-path; without it a line
        // would join the two arcs.
        marks.addCentredArc(0.48f * w, 0.5f * w, 0.14f * w, 0.14f * w, 0, 0.6f, 2.54f, true);
        marks.addCentredArc(0.48f * w, 0.5f * w, 0.28f * w, 0.28f * w, 0, 0.6f, 2.54f, true);
    }
    // The cross uses the accent colour set in its branch, while the arcs keep the colour the
    // speaker was filled with.
    g.strokePath(marks, symbolStroke(0.06f * w));
}
} // namespace

std::vector<Entry> footerEntries()
{
    // The values are positional. Both styles differ only in their three colours, and the tuner's
    // third is the green of the centre tick and the in-tune needle.
    const Shapes::KnobStyle white{juce::Colour(196, 196, 200), juce::Colour(236, 236, 238), juce::Colour(24, 24, 26),
                                  -0.8f, true, true, 0.7f};
    const Shapes::KnobStyle tuner{juce::Colour(22, 22, 24), juce::Colour(46, 46, 50), juce::Colour(0xff32cd32), -0.8f,
                                  true, true, 0.7f};
    // The callback outlives this function, so it copies its captures: a function pointer and a
    // pointer to a string literal, both valid for the whole run. The symbol is rebuilt at each
    // paint from the frame's height.
    auto module = [](std::string name, juce::Path (*symbol)(float), const char* text) {
        return Entry{archive, std::move(name), 2, 240, 120, [symbol, text](juce::Graphics& g, const Frame& f) {
                         const float s = (f.height - f.height * 0.12f) * 0.56f;
                         drawModuleButton(g, f, symbol(s), text);
                     }};
    };
    return {
        module("ButtonStompModule.png", stompSymbol, "STOMP"),
        module("ButtonAmpModule.png", ampSymbol, "AMP"),
        module("ButtonCabModule.png", cabSymbol, "CAB"),
        module("ButtonEqModule.png", eqSymbol, "EQ"),
        module("ButtonFxModule.png", fxSymbol, "FX"),
        {archive, "KnobDefaultWhite.png", 129, 128, 128,
         [white](juce::Graphics& g, const Frame& f) { Shapes::drawKnob(g, f.bounds(), f.position(), white); }},
        {archive, "KnobTuner.png", 129, 128, 128,
         [tuner](juce::Graphics& g, const Frame& f) { Shapes::drawKnob(g, f.bounds(), f.position(), tuner); }},
        {archive, "TunerView.png", 1, 880, 419, drawTunerView},
        {archive, "TunerMarker.png", 1, 24, 96,
         [](juce::Graphics& g, const Frame& f) { drawTunerMarker(g, f, juce::Colour(230, 230, 234)); }},
        {archive, "TunerMarkerInTune.png", 1, 24, 96,
         [](juce::Graphics& g, const Frame& f) { drawTunerMarker(g, f, juce::Colour(0xff32cd32)); }},
        {archive, "ButtonMute.png", 2, 56, 56, drawMuteButton},
    };
}
} // namespace Artwork
