// The product archive's pictures and the two application icons.
#include "tools/artwork/ArtworkFonts.h"
#include "tools/artwork/ArtworkPalette.h"
#include "tools/artwork/ArtworkShapes.h"
#include "tools/artwork/ArtworkTables.h"

namespace Artwork
{
namespace
{
// Supplies two separate outputs: a table of archive pictures with paint callbacks, and application
// icons rendered straight to an image. productEntries lists the pictures, and a callback later
// paints one frame from the Frame it is given. Helpers sit between the table and the drawing:
// drawIconStroke gives the line icons one colour and weight, and drawSymbolButton does the same
// for the round two-state buttons. appIcons gives names and sizes, and renderAppIcon paints an
// icon of a given size without using a Frame.
const std::string archive = "Brelanza Tollan OD";

void drawSpeaker(juce::Graphics& g, const Frame& f)
{
    const auto centre = f.bounds().getCentre();
    // Radii below are thousandths of the frame's width, so at the table's 1000 x 1000 one unit is
    // one pixel.
    const float unit = f.width / 1000.0f;
    auto circle = [&](float radius) { return juce::Rectangle<float>(2 * radius * unit, 2 * radius * unit).withCentre(centre); };

    // Basket rim with its mounting holes.
    g.setGradientFill(juce::ColourGradient(juce::Colour(70, 70, 74), centre.translated(-400 * unit, -400 * unit),
                                           juce::Colour(18, 18, 20), centre.translated(400 * unit, 400 * unit), false));
    g.fillEllipse(circle(494));
    g.setColour(juce::Colours::black);
    g.drawEllipse(circle(494), 3 * unit);
    for (int i = 0; i < 8; ++i)
    {
        // The half step puts the first hole at 22.5 degrees, so none sits at the very top. A
        // radius of 472 with holes 22 wide keeps them between 461 and 483, on the rim outside the
        // surround at 450.
        const auto hole = centre.getPointOnCircumference(472 * unit, juce::MathConstants<float>::twoPi * (i + 0.5f) / 8.0f);
        g.setColour(juce::Colours::black);
        g.fillEllipse(juce::Rectangle<float>(22 * unit, 22 * unit).withCentre(hole));
    }

    // The surround, a rubber roll lit from the upper left.
    g.setGradientFill(juce::ColourGradient(juce::Colour(52, 52, 54), centre.translated(-300 * unit, -300 * unit),
                                           juce::Colour(8, 8, 8), centre.translated(300 * unit, 300 * unit), false));
    g.fillEllipse(circle(450));
    g.setColour(juce::Colours::black.withAlpha(0.8f));
    g.drawEllipse(circle(412), 4 * unit);

    // The paper cone with its ribs, darker towards the middle.
    juce::ColourGradient cone(juce::Colour(44, 42, 40), centre, juce::Colour(22, 21, 20), centre.translated(410 * unit, 0), true);
    // The darkest stop lies at 0.3 x 410 = 123, almost exactly the dust cap's radius of 124. The
    // cap hides the lighter middle, and the visible cone brightens steadily from the cap to its
    // edge.
    cone.addColour(0.3, juce::Colour(16, 15, 14));
    g.setGradientFill(cone);
    g.fillEllipse(circle(410));
    for (int i = 0; i < 9; ++i)
    {
        // Radii run from 150 to 374, between the cap and the cone's edge. Each faint light ring
        // gets a dark one 3 units further out, which reads as a ridge.
        const float radius = 150.0f + 28.0f * static_cast<float>(i);
        g.setColour(juce::Colours::white.withAlpha(0.035f));
        g.drawEllipse(circle(radius), 2 * unit);
        g.setColour(juce::Colours::black.withAlpha(0.25f));
        g.drawEllipse(circle(radius + 3), 2 * unit);
    }

    // The dust cap, a dome catching the light.
    g.setColour(juce::Colours::black.withAlpha(0.6f));
    // A shadow 8 units larger than the cap and 6 lower shows 2 units above it and 14 below.
    g.fillEllipse(circle(132).translated(0, 6 * unit));
    g.setGradientFill(juce::ColourGradient(juce::Colour(80, 80, 84), centre.translated(-50 * unit, -60 * unit),
                                           juce::Colour(10, 10, 10), centre.translated(90 * unit, 100 * unit), true));
    g.fillEllipse(circle(124));
    g.setColour(juce::Colours::white.withAlpha(0.12f));
    g.fillEllipse(juce::Rectangle<float>(70 * unit, 46 * unit).withCentre(centre.translated(-38 * unit, -52 * unit)));
}

// The microphone seen from above, over the speaker: its capsule grille in a
// chrome ring, a notch that shows the angle, and the angle's arc around it.
void drawMicrophone(juce::Graphics& g, const Frame& f)
{
    const Shapes::KnobStyle ring{juce::Colour(150, 150, 156), juce::Colour(18, 18, 20), Palette::accent(), -0.8f, false, true, 0.8f};
    Shapes::drawKnob(g, f.bounds(), f.position(), ring);

    const auto centre = f.bounds().getCentre();
    // The grille's radius, about 56.5 in a 192 wide frame. The 0.8 is also the last value of the
    // ring style above, so check the fit if either changes.
    const float mesh = f.width * 0.40f * 0.8f * 0.92f;
    // The clip set below would otherwise stay on the caller's Graphics after this function
    // returns. It remains in force to the end, so it trims the notch as well as the grille.
    juce::Graphics::ScopedSaveState state(g);
    juce::Path capsule;
    capsule.addEllipse(juce::Rectangle<float>(2 * mesh, 2 * mesh).withCentre(centre));
    g.reduceClipRegion(capsule);
    g.setGradientFill(juce::ColourGradient(juce::Colour(70, 70, 74), centre.translated(-mesh * 0.5f, -mesh * 0.5f),
                                           juce::Colour(12, 12, 12), centre.translated(mesh, mesh), true));
    g.fillPath(capsule);
    const float pitch = f.width / 32.0f;
    g.setColour(juce::Colours::black.withAlpha(0.7f));
    // The dots fill the square around the capsule and the clip cuts away its corners. In a 192
    // wide frame the pitch is 6, which gives 19 rows of 19.
    for (float y = centre.y - mesh; y <= centre.y + mesh; y += pitch)
        for (float x = centre.x - mesh; x <= centre.x + mesh; x += pitch)
            g.fillEllipse(x - pitch * 0.3f, y - pitch * 0.3f, pitch * 0.6f, pitch * 0.6f);

    // The notch turns with the angle.
    juce::Path notch;
    const float angle = Shapes::pointerAngle(f.position());
    notch.startNewSubPath(centre.getPointOnCircumference(mesh * 0.55f, angle));
    // Ends slightly past the grille's radius so that the clip, not the line's round cap, forms the
    // outer end.
    notch.lineTo(centre.getPointOnCircumference(mesh * 1.02f, angle));
    g.setColour(Palette::accent());
    g.strokePath(notch, juce::PathStrokeType(f.width * 0.05f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

void drawIconStroke(juce::Graphics& g, const juce::Path& path, const Frame& f)
{
    g.setColour(Palette::text());
    g.strokePath(path, juce::PathStrokeType(f.width * 0.075f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

void drawClose(juce::Graphics& g, const Frame& f)
{
    // One pair of coordinates serves both axes, so the frame has to be square.
    const float a = f.width * 0.3f, b = f.width * 0.7f;
    juce::Path cross;
    cross.startNewSubPath(a, a);
    cross.lineTo(b, b);
    cross.startNewSubPath(b, a);
    cross.lineTo(a, b);
    drawIconStroke(g, cross, f);
}

void drawChevron(juce::Graphics& g, const Frame& f, bool next)
{
    const float w = f.width;
    // The two directions mirror each other about 0.5: 0.64 and 0.36 for the tip, 0.40 and 0.60 for
    // the tail.
    const float tip = next ? 0.64f : 0.36f, tail = next ? 0.40f : 0.60f;
    juce::Path chevron;
    chevron.startNewSubPath(tail * w, 0.24f * w);
    chevron.lineTo(tip * w, 0.5f * w);
    chevron.lineTo(tail * w, 0.76f * w);
    drawIconStroke(g, chevron, f);
}

// A two-frame round button with a symbol: grey when off, accent when on.
void drawSymbolButton(juce::Graphics& g, const Frame& f, const juce::Path& symbol)
{
    const auto area = f.bounds().reduced(f.width * 0.08f);
    g.setColour(juce::Colour(28, 28, 30));
    g.fillEllipse(area);
    // This colour stays set for both the ring and the symbol, so they light together while the
    // disc remains dark.
    g.setColour(f.isSecond() ? Palette::accent() : juce::Colour(90, 90, 94));
    g.drawEllipse(area.reduced(f.width * 0.03f), f.width * 0.05f);
    g.strokePath(symbol, juce::PathStrokeType(f.width * 0.06f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

void drawPhaseButton(juce::Graphics& g, const Frame& f)
{
    const float w = f.width;
    juce::Path p;
    p.addEllipse(0.36f * w, 0.36f * w, 0.28f * w, 0.28f * w);
    // The slash reaches past the circle on both sides: its ends are about 0.25 w from the centre,
    // against a radius of 0.14 w.
    p.startNewSubPath(0.32f * w, 0.68f * w);
    p.lineTo(0.68f * w, 0.32f * w);
    drawSymbolButton(g, f, p);
}

void drawLinkButton(juce::Graphics& g, const Frame& f)
{
    const float w = f.width;
    juce::Path p;
    // The corner radius is half the height, which rounds the ends fully. The two links overlap
    // from 0.46 to 0.54 of the width.
    p.addRoundedRectangle(0.24f * w, 0.40f * w, 0.30f * w, 0.20f * w, 0.10f * w);
    p.addRoundedRectangle(0.46f * w, 0.40f * w, 0.30f * w, 0.20f * w, 0.10f * w);
    drawSymbolButton(g, f, p);
}

void drawEqualizerIcon(juce::Graphics& g, const Frame& f)
{
    const float w = f.width;
    juce::Path p;
    for (int i = 0; i < 3; ++i)
    {
        const float x = (0.3f + 0.2f * static_cast<float>(i)) * w;
        p.startNewSubPath(x, 0.22f * w);
        p.lineTo(x, 0.78f * w);
        // With y down, 0.36 raises the middle knob while the outer two sit lower at 0.62.
        const float knob = (i == 1 ? 0.36f : 0.62f) * w;
        p.addEllipse(x - 0.06f * w, knob - 0.06f * w, 0.12f * w, 0.12f * w);
    }
    drawIconStroke(g, p, f);
}

void drawWarningIcon(juce::Graphics& g, const Frame& f)
{
    const float w = f.width;
    juce::Path triangle;
    triangle.addTriangle(0.5f * w, 0.1f * w, 0.94f * w, 0.88f * w, 0.06f * w, 0.88f * w);
    g.setColour(juce::Colour(232, 168, 32));
    g.fillPath(triangle);
    g.setColour(juce::Colours::black);
    // Bar and dot are both centred on 0.5 w: 0.46 + 0.04 and 0.455 + 0.045. They go on after the
    // triangle, which would otherwise cover them.
    g.fillRoundedRectangle(0.46f * w, 0.34f * w, 0.08f * w, 0.30f * w, 0.04f * w);
    g.fillEllipse(0.455f * w, 0.70f * w, 0.09f * w, 0.09f * w);
}

void drawInfoIcon(juce::Graphics& g, const Frame& f)
{
    const float w = f.width;
    g.setColour(Palette::text());
    g.drawEllipse(f.bounds().reduced(0.1f * w), 0.07f * w);
    g.fillRoundedRectangle(0.46f * w, 0.42f * w, 0.08f * w, 0.32f * w, 0.04f * w);
    g.fillEllipse(0.455f * w, 0.24f * w, 0.09f * w, 0.09f * w);
}

// A long horizontal pill with a bevel, the thumb and the rail of the wide sliders.
void drawSliderThumb(juce::Graphics& g, const Frame& f)
{
    const auto area = f.bounds().reduced(f.width * 0.08f, f.height * 0.08f);
    const float corner = area.getHeight() * 0.25f;
    g.setGradientFill(juce::ColourGradient(juce::Colour(120, 120, 126), area.getTopLeft(), juce::Colour(40, 40, 44),
                                           area.getBottomLeft(), false));
    g.fillRoundedRectangle(area, corner);
    g.setColour(juce::Colours::black);
    g.drawRoundedRectangle(area, corner, f.width * 0.03f);
    g.setColour(Palette::accent());
    g.fillRect(area.withSizeKeepingCentre(f.width * 0.06f, area.getHeight() * 0.7f));
}

void drawSliderRail(juce::Graphics& g, const Frame& f)
{
    // Insets and line widths follow the height because the rail is long and thin. At 1120 x 40 the
    // inset is 4; a tenth of the width would be 112, more than the whole height.
    const auto area = f.bounds().reduced(f.height * 0.1f);
    const float corner = area.getHeight() * 0.5f;
    g.setColour(juce::Colour(10, 10, 12));
    g.fillRoundedRectangle(area, corner);
    g.setColour(juce::Colour(70, 70, 74));
    g.drawRoundedRectangle(area, corner, f.height * 0.06f);
    g.setColour(juce::Colour(90, 90, 94));
    g.fillRect(area.withSizeKeepingCentre(f.height * 0.08f, area.getHeight() * 0.6f));
}
} // namespace

std::vector<Entry> productEntries()
{
    // The callbacks capture these styles by copy, as the locals end with this function.
    const Shapes::KnobStyle plain{juce::Colour(22, 22, 24), juce::Colour(53, 53, 56), Palette::text(), -0.8f, true, true, 0.7f};
    const Shapes::KnobStyle raised{juce::Colour(58, 58, 62), juce::Colour(30, 30, 33), Palette::text(), -0.8f, true, true, 0.66f};
    // Functions that already take a Graphics and a Frame are listed directly; lambdas wrap those
    // that need a style, a direction or the frame's parts. Knobs have 129 frames, so frame 64 is
    // the exact middle.
    return {
        {archive, "KnobDefault.png", 129, 128, 128,
         [plain](juce::Graphics& g, const Frame& f) { Shapes::drawKnob(g, f.bounds(), f.position(), plain); }},
        {archive, "KnobMicrophone.png", 129, 192, 192, drawMicrophone},
        {archive, "ButtonPower.png", 2, 64, 64,
         [](juce::Graphics& g, const Frame& f) { Shapes::drawPowerButton(g, f.bounds(), f.isSecond()); }},
        {archive, "Speaker.png", 1, 1000, 1000, drawSpeaker},
        {archive, "IconClose.png", 1, 56, 56, drawClose},
        {archive, "IconNext.png", 1, 56, 56, [](juce::Graphics& g, const Frame& f) { drawChevron(g, f, true); }},
        {archive, "IconPrev.png", 1, 56, 56, [](juce::Graphics& g, const Frame& f) { drawChevron(g, f, false); }},
        // Drawn at half size by the cabinet view, whose knob rows are 83 units apart.
        {archive, "KnobDefault3d.png", 129, 150, 150,
         [raised](juce::Graphics& g, const Frame& f) { Shapes::drawKnob(g, f.bounds(), f.position(), raised); }},
        {archive, "SliderThumbDefaultHorizontal.png", 1, 80, 96, drawSliderThumb},
        {archive, "CabinetHorizontalSliderRail.png", 1, 1120, 40, drawSliderRail},
        {archive, "ButtonPhase.png", 2, 48, 48, drawPhaseButton},
        {archive, "ButtonLink.png", 2, 48, 48, drawLinkButton},
        {archive, "IconEqualizer.png", 1, 56, 56, drawEqualizerIcon},
        {archive, "IconWarning.png", 1, 56, 56, drawWarningIcon},
        {archive, "IconInfo.png", 1, 56, 56, drawInfoIcon},
    };
}

// The number is the edge length in pixels to pass to renderAppIcon and must agree with the size in
// the file name.
std::vector<AppIcon> appIcons()
{
    return {{"Vrw_Icon_Mac_512x512.png", 512}, {"Vrw_Icon_Win_256x256.png", 256}};
}

juce::Image renderAppIcon(int size)
{
    // The image is cleared to transparent, which leaves the area outside the rounded tile
    // see-through. The software image type keeps the pixels in ordinary memory. The size must be
    // positive.
    juce::Image image(juce::Image::ARGB, size, size, true, juce::SoftwareImageType());
    juce::Graphics g(image);
    const float s = static_cast<float>(size);
    const auto tile = juce::Rectangle<float>(s, s).reduced(s * 0.06f);
    const float corner = s * 0.2f;
    g.setColour(juce::Colours::black.withAlpha(0.35f));
    g.fillRoundedRectangle(tile.translated(0, s * 0.012f), corner);
    g.setGradientFill(juce::ColourGradient(Palette::popupBackground(), tile.getTopLeft(), Palette::background(),
                                           tile.getBottomLeft(), false));
    g.fillRoundedRectangle(tile, corner);
    g.setColour(Palette::accent());
    // The corner shrinks by the same amount as the inset, keeping the border parallel to the
    // tile's edge. Half its width is 0.009 s, less than the 0.012 s inset, so it stays inside the
    // tile.
    g.drawRoundedRectangle(tile.reduced(s * 0.012f), corner - s * 0.012f, s * 0.018f);
    const Shapes::KnobStyle style{juce::Colour(20, 20, 22), juce::Colour(48, 48, 52), Palette::text(), -0.8f, true, true, 0.7f};
    // There are no frames here, so the knob is fixed at 0.72 of its travel.
    Shapes::drawKnob(g, tile.reduced(s * 0.1f), 0.72f, style);
    return image;
}
} // namespace Artwork
