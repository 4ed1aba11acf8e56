// The main editor's pictures in the product archive: the window's background,
// the top bar's icons and the routing lock.
#include "tools/artwork/ArtworkPalette.h"
#include "tools/artwork/ArtworkShapes.h"
#include "tools/artwork/ArtworkTables.h"

namespace Artwork
{
namespace
{
const std::string archive = "Brelanza Tollan OD";

// The window: a top bar of 80 and a footer strip of 60 design units around a
// dark stage, lit softly from above, with a fine grain so large areas do not band.
void drawBackground(juce::Graphics& g, const Frame& f)
{
    const float w = f.width, h = f.height;
    const float bar = 80.0f * h / 900.0f, foot = 60.0f * h / 900.0f;

    g.setGradientFill(juce::ColourGradient(juce::Colour(17, 17, 19), 0, bar, juce::Colour(6, 6, 7), 0, h - foot, false));
    g.fillRect(0.0f, bar, w, h - bar - foot);
    // A pool of light in the middle of the stage.
    juce::ColourGradient pool(juce::Colours::white.withAlpha(0.045f), w * 0.5f, h * 0.45f,
                              juce::Colours::transparentWhite, w * 0.5f + w * 0.55f, h * 0.45f, true);
    g.setGradientFill(pool);
    g.fillRect(0.0f, bar, w, h - bar - foot);

    g.setGradientFill(juce::ColourGradient(juce::Colour(30, 30, 33), 0, 0, juce::Colour(19, 19, 21), 0, bar, false));
    g.fillRect(0.0f, 0.0f, w, bar);
    g.setColour(juce::Colour(44, 44, 48));
    g.fillRect(0.0f, bar - 1.0f, w, 1.0f);
    g.setColour(juce::Colours::black.withAlpha(0.6f));
    g.fillRect(0.0f, bar, w, 2.0f);
    // A thin accent line under the preset selector, where the eye starts.
    juce::ColourGradient accent(Palette::accent().withAlpha(0.0f), w * 0.3f, 0, Palette::accent().withAlpha(0.0f),
                                w * 0.7f, 0, false);
    accent.addColour(0.5, Palette::accent().withAlpha(0.75f));
    g.setGradientFill(accent);
    g.fillRect(w * 0.3f, bar - 2.0f, w * 0.4f, 1.0f);

    g.setGradientFill(juce::ColourGradient(juce::Colour(13, 13, 14), 0, h - foot, juce::Colour(4, 4, 4), 0, h, false));
    g.fillRect(0.0f, h - foot, w, foot);
    g.setColour(juce::Colour(34, 34, 38));
    g.fillRect(0.0f, h - foot, w, 1.0f);

    juce::Graphics::ScopedSaveState state(g);
    g.setTiledImageFill(Shapes::makeGrainTile(128, juce::Colour(128, 128, 128), 0.5f, 0x5eed), 0, 0, 0.035f);
    g.fillRect(f.bounds());
}

juce::PathStrokeType iconStroke(const Frame& f)
{
    return juce::PathStrokeType(f.width * 0.07f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);
}

void strokeIcon(juce::Graphics& g, const juce::Path& path, const Frame& f, juce::Colour colour)
{
    g.setColour(colour);
    g.strokePath(path, iconStroke(f));
}

// Two arrows leaving the middle for opposite corners: the window grows or shrinks.
void drawResize(juce::Graphics& g, const Frame& f)
{
    const float w = f.width;
    juce::Path p;
    const float a = 0.24f * w, b = 0.76f * w, head = 0.2f * w;
    p.startNewSubPath(0.42f * w, 0.58f * w);
    p.lineTo(a, b);
    p.startNewSubPath(a, b - head);
    p.lineTo(a, b);
    p.lineTo(a + head, b);
    p.startNewSubPath(0.58f * w, 0.42f * w);
    p.lineTo(b, a);
    p.startNewSubPath(b - head, a);
    p.lineTo(b, a);
    p.lineTo(b, a + head);
    strokeIcon(g, p, f, Palette::text());
}

// A floppy disk: body with a cut corner, the shutter and the label.
void drawSave(juce::Graphics& g, const Frame& f)
{
    const float w = f.width;
    juce::Path body;
    body.startNewSubPath(0.24f * w, 0.22f * w);
    body.lineTo(0.66f * w, 0.22f * w);
    body.lineTo(0.78f * w, 0.34f * w);
    body.lineTo(0.78f * w, 0.78f * w);
    body.lineTo(0.24f * w, 0.78f * w);
    body.closeSubPath();
    strokeIcon(g, body, f, Palette::text());
    juce::Path shutter;
    shutter.addRectangle(0.36f * w, 0.22f * w, 0.24f * w, 0.16f * w);
    strokeIcon(g, shutter, f, Palette::text());
    g.setColour(Palette::text());
    g.fillRoundedRectangle(0.34f * w, 0.56f * w, 0.34f * w, 0.12f * w, 0.03f * w);
}

// A cog of eight teeth around a hole.
void drawGear(juce::Graphics& g, const Frame& f)
{
    const auto centre = f.bounds().getCentre();
    const float w = f.width;
    juce::Path cog;
    const int teeth = 8;
    const float outer = 0.34f * w, inner = 0.26f * w;
    for (int i = 0; i < teeth * 4; ++i)
    {
        const float angle = juce::MathConstants<float>::twoPi * static_cast<float>(i) / (teeth * 4.0f);
        const float radius = (i % 4 == 1 || i % 4 == 2) ? outer : inner;
        const auto point = centre.getPointOnCircumference(radius, angle);
        if (i == 0)
            cog.startNewSubPath(point);
        else
            cog.lineTo(point);
    }
    cog.closeSubPath();
    cog.addEllipse(juce::Rectangle<float>(0.24f * w, 0.24f * w).withCentre(centre));
    cog.setUsingNonZeroWinding(false);
    g.setColour(Palette::text());
    g.fillPath(cog);
}

// The five-pin round MIDI socket seen from the front.
void drawMidi(juce::Graphics& g, const Frame& f)
{
    const auto centre = f.bounds().getCentre();
    const float w = f.width;
    juce::Path ring;
    ring.addEllipse(juce::Rectangle<float>(0.62f * w, 0.62f * w).withCentre(centre));
    strokeIcon(g, ring, f, Palette::text());
    g.setColour(Palette::text());
    for (int i = 0; i < 5; ++i)
    {
        // Pins on the lower arc from 9 to 3 o'clock.
        const float angle = juce::MathConstants<float>::pi * (-0.5f - static_cast<float>(i) * 0.25f);
        const auto pin = centre.getPointOnCircumference(0.19f * w, angle);
        g.fillEllipse(juce::Rectangle<float>(0.075f * w, 0.075f * w).withCentre(pin));
    }
    g.fillRoundedRectangle(juce::Rectangle<float>(0.1f * w, 0.07f * w).withCentre(centre.translated(0, -0.27f * w)),
                           0.02f * w);
}

// A tuning fork: two tines over a stem.
void drawTuner(juce::Graphics& g, const Frame& f)
{
    const float w = f.width;
    juce::Path fork;
    fork.startNewSubPath(0.38f * w, 0.2f * w);
    fork.lineTo(0.38f * w, 0.5f * w);
    fork.quadraticTo(0.38f * w, 0.62f * w, 0.5f * w, 0.62f * w);
    fork.quadraticTo(0.62f * w, 0.62f * w, 0.62f * w, 0.5f * w);
    fork.lineTo(0.62f * w, 0.2f * w);
    fork.startNewSubPath(0.5f * w, 0.62f * w);
    fork.lineTo(0.5f * w, 0.82f * w);
    strokeIcon(g, fork, f, Palette::text());
}

// A padlock: open and grey in the first frame, shut and red in the second.
void drawLock(juce::Graphics& g, const Frame& f)
{
    const float w = f.width;
    const bool shut = f.isSecond();
    const juce::Colour colour = shut ? Palette::accent() : Palette::grey();
    const auto body = juce::Rectangle<float>(0.36f * w, 0.46f * w, 0.28f * w, 0.22f * w);
    juce::Path shackle;
    const float lift = shut ? 0.0f : 0.06f * w;
    const float left = 0.41f * w, right = 0.59f * w, top = 0.3f * w - lift;
    shackle.startNewSubPath(left, body.getY());
    shackle.lineTo(left, top + 0.09f * w);
    shackle.quadraticTo(left, top, 0.5f * w, top);
    shackle.quadraticTo(right, top, right, top + 0.09f * w);
    shackle.lineTo(right, shut ? body.getY() : body.getY() - lift);
    g.setColour(colour);
    g.strokePath(shackle, juce::PathStrokeType(0.05f * w, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    g.fillRoundedRectangle(body, 0.035f * w);
    g.setColour(juce::Colours::black.withAlpha(0.7f));
    g.fillEllipse(juce::Rectangle<float>(0.05f * w, 0.05f * w).withCentre(body.getCentre().translated(0, -0.01f * w)));
}

// Two arrows passing each other: the slot views' swap button.
void drawSwap(juce::Graphics& g, const Frame& f)
{
    const float w = f.width;
    juce::Path p;
    p.startNewSubPath(0.24f * w, 0.38f * w);
    p.lineTo(0.76f * w, 0.38f * w);
    p.startNewSubPath(0.64f * w, 0.26f * w);
    p.lineTo(0.76f * w, 0.38f * w);
    p.lineTo(0.64f * w, 0.50f * w);
    p.startNewSubPath(0.76f * w, 0.62f * w);
    p.lineTo(0.24f * w, 0.62f * w);
    p.startNewSubPath(0.36f * w, 0.50f * w);
    p.lineTo(0.24f * w, 0.62f * w);
    p.lineTo(0.36f * w, 0.74f * w);
    g.setColour(Palette::text());
    g.strokePath(p, juce::PathStrokeType(w * 0.075f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

// The thumb of the equaliser's band sliders: a bevelled cap with an accent
// line across, for a vertical travel.
void drawVerticalSliderThumb(juce::Graphics& g, const Frame& f)
{
    const auto area = f.bounds().reduced(f.width * 0.06f, f.height * 0.1f);
    const float corner = area.getWidth() * 0.12f;
    g.setColour(juce::Colours::black.withAlpha(0.5f));
    g.fillRoundedRectangle(area.translated(0, f.height * 0.05f), corner);
    g.setGradientFill(juce::ColourGradient(juce::Colour(132, 132, 138), area.getTopLeft(), juce::Colour(38, 38, 42),
                                           area.getBottomLeft(), false));
    g.fillRoundedRectangle(area, corner);
    g.setColour(juce::Colours::black);
    g.drawRoundedRectangle(area, corner, f.height * 0.04f);
    g.setColour(Palette::accent());
    g.fillRect(area.withSizeKeepingCentre(area.getWidth() * 0.8f, f.height * 0.09f));
}

// The equaliser's power button: dark when off, lit when on.
void drawEqualizerPower(juce::Graphics& g, const Frame& f)
{
    Shapes::drawPowerButton(g, f.bounds(), f.isSecond());
}

// The equaliser's plate behind its controls, on a transparent ground so the
// window's top bar and footer show around it: the master knob at the left,
// the nine band sliders with their 0 dB and quarter lines, the power button
// at the right.
void drawEqualizerBackground(juce::Graphics& g, const Frame& f)
{
    const float u = f.width / 1600.0f;
    const auto plate = juce::Rectangle<float>(180 * u, 240 * u, 1240 * u, 400 * u);
    g.setColour(juce::Colours::black.withAlpha(0.55f));
    g.fillRoundedRectangle(plate.translated(0, 6 * u), 18 * u);
    g.setGradientFill(juce::ColourGradient(juce::Colour(34, 34, 37), plate.getTopLeft(), juce::Colour(16, 16, 18),
                                           plate.getBottomLeft(), false));
    g.fillRoundedRectangle(plate, 18 * u);
    g.setColour(juce::Colour(58, 58, 63));
    g.drawRoundedRectangle(plate.reduced(u), 17 * u, 2 * u);

    // The bands' field, a recessed panel with level lines.
    const auto field = juce::Rectangle<float>(366 * u, 276 * u, 868 * u, 328 * u);
    g.setColour(juce::Colour(9, 9, 10));
    g.fillRoundedRectangle(field, 10 * u);
    g.setColour(juce::Colour(44, 44, 48));
    g.drawRoundedRectangle(field, 10 * u, 1.5f * u);
    const float top = 320 * u, bottom = 560 * u;
    for (int i = 0; i <= 4; ++i)
    {
        const float y = top + (bottom - top) * static_cast<float>(i) / 4.0f;
        g.setColour(i == 2 ? juce::Colour(92, 92, 98) : juce::Colour(40, 40, 44));
        g.fillRect(field.getX() + 14 * u, y - 0.75f * u, field.getWidth() - 28 * u, 1.5f * u);
    }
    // The slots the thumbs ride in.
    for (int band = 0; band < 9; ++band)
    {
        const float x = (424.0f + 94.0f * static_cast<float>(band)) * u;
        g.setColour(juce::Colours::black);
        g.fillRoundedRectangle(x - 3 * u, 300 * u, 6 * u, 280 * u, 3 * u);
        g.setColour(juce::Colour(52, 52, 56));
        g.drawRoundedRectangle(x - 3 * u, 300 * u, 6 * u, 280 * u, 3 * u, u);
    }
    // Dividers between the master knob, the bands and the power button.
    g.setColour(juce::Colour(48, 48, 52));
    g.fillRect(350 * u, 290 * u, 1.5f * u, 300 * u);
    g.fillRect(1250 * u, 290 * u, 1.5f * u, 300 * u);
}
} // namespace

std::vector<Entry> editorEntries()
{
    return {
        {archive, "Background.png", 1, 1600, 900, drawBackground},
        {archive, "IconResize.png", 1, 56, 56, drawResize},
        {archive, "IconSave.png", 1, 56, 56, drawSave},
        {archive, "IconGear.png", 1, 56, 56, drawGear},
        {archive, "IconMidi.png", 1, 56, 56, drawMidi},
        {archive, "IconTuner.png", 1, 56, 56, drawTuner},
        {archive, "ButtonLock.png", 2, 56, 56, drawLock},
        {archive, "IconSwap.png", 1, 56, 56, drawSwap},
        {archive, "SliderThumbDefaultVertical.png", 1, 96, 56, drawVerticalSliderThumb},
        {archive, "ButtonEqPower.png", 2, 256, 256, drawEqualizerPower},
        {archive, "BackgroundEq.png", 1, 1600, 900, drawEqualizerBackground},
    };
}
} // namespace Artwork
