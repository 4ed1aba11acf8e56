// The amplifier head: five knob strips lit from where they sit on the panel,
// the switches, the status lamp and the front panel with its control names.
#include "tools/artwork/ArtworkFace.h"
#include "tools/artwork/ArtworkFonts.h"
#include "tools/artwork/ArtworkPalette.h"
#include "tools/artwork/ArtworkShapes.h"
#include "tools/artwork/ArtworkTables.h"

#include <cmath>
#include <iterator>
#include <limits>

namespace Artwork
{
namespace
{
const std::string archive = "Brelanza Tollan Overdrive";
// Coordinates below are in these units. The background picture is 3200 x 1800 pixels, so one unit
// is two pixels there.
const juce::Rectangle<float> designArea(0, 0, 1600, 900);
// Size of a control picture's pixel in design units: a 112 pixel knob covers 56 units on the
// panel.
constexpr float controlScale = 0.5f;

// A control on the panel: the picture that shows it, the name printed for it and its centre in
// design units.
struct Control
{
    const char* entry;
    const char* name;
    juce::Point<float> centre;
};

// Kept in order from left to right, since drawPanel() takes the entries before and after a knob as
// its neighbours. Two adjacent knobs share one strip.
const Control knobs[] = {
    {"KnobL1.png", "DRIVE", {439, 589}},     {"KnobL1.png", "OVERDRIVE", {514, 589}},
    {"KnobL2.png", "BASS", {587, 589}},      {"KnobL2.png", "MIDDLE", {662, 589}},
    {"KnobC1.png", "TREBLE", {731, 589}},    {"KnobC1.png", "VOLUME 1", {806, 589}},
    {"KnobR1.png", "VOLUME 2", {880, 589}},  {"KnobR1.png", "DEPTH", {954, 589}},
    {"KnobR2.png", "FEEDBACK", {1034, 589}}, {"KnobR2.png", "PRESENCE", {1108, 589}},
};

// drawPanel() reaches the last three by index, so a change of order here would move their printed
// names.
const Control switches[] = {
    {"ButtonSmall.png", "BRITE", {363, 564}},
    {"ButtonSmall.png", "BOOST", {363, 610}},
    {"ButtonBig.png", "EXTRA BOOST", {1173, 590}},
    {"ButtonBig.png", "CHANNEL", {1232, 590}},
    {"IndicatorStatus.png", "STATUS", {1298, 587}},
};

// The head and its shadow leave the editor's outer 100 units on each side to
// the footer's level meters, which stand over every view.
const juce::Rectangle<float> cabinet(124, 150, 1352, 600);
const juce::Rectangle<float> grille(174, 196, 1252, 300);
// Starts at y 516 while the grille ends at 496. With the dark borders of 5 and 6 units drawn
// around them, 9 units of cabinet stay visible between the two.
const juce::Rectangle<float> panel(300, 516, 1040, 160);

// A basket weave of dark threads, tiled over the grille.
juce::Image makeWeaveTile()
{
    constexpr int size = 8;
    juce::Image tile(juce::Image::ARGB, size, size, false, juce::SoftwareImageType());
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
        {
            // Splits the tile into 2 x 2 cells in a chequered pattern. It repeats every 4 pixels,
            // so a tile of 8 joins its copies without a seam.
            const bool over = ((x / 2) + (y / 2)) % 2 == 0;
            // Shades one side of each thread: cells on top change along x, from 40 to 32, the
            // others along y, from 24 to 18. The lowest value less 4 is 14, so the casts below
            // cannot wrap.
            const int edge = (over ? x : y) % 2;
            const juce::uint8 level = static_cast<juce::uint8>(over ? 40 - 8 * edge : 24 - 6 * edge);
            tile.setPixelAt(x, y, juce::Colour(level, static_cast<juce::uint8>(level - 2), static_cast<juce::uint8>(level - 4)));
        }
    return tile;
}

// Paints from back to front. The handle comes first because it reaches down to y 166 and the
// cabinet, starting at 150, has to cover its lower end.
void drawCabinet(juce::Graphics& g)
{
    // Handle on top.
    g.setColour(juce::Colour(14, 14, 14));
    g.fillRoundedRectangle(640, 112, 320, 54, 20);
    g.setColour(juce::Colours::white.withAlpha(0.08f));
    g.drawRoundedRectangle(640, 112, 320, 54, 20, 2);
    g.setColour(juce::Colour(60, 60, 64));
    for (float x : {620.0f, 950.0f})
        g.fillRoundedRectangle(x, 138, 30, 22, 4);

    Shapes::drawShadow(g, cabinet, 26, 22);
    g.setTiledImageFill(Shapes::makeGrainTile(96, juce::Colour(20, 20, 21), 0.2f, 7301), 0, 0, 1.0f);
    g.fillRoundedRectangle(cabinet, 26);
    g.setColour(Palette::grey().withAlpha(0.35f));
    g.drawRoundedRectangle(cabinet.reduced(9), 20, 2.5f);

    // Corner protectors.
    for (const auto corner : {cabinet.getTopLeft(), cabinet.getTopRight(), cabinet.getBottomLeft(), cabinet.getBottomRight()})
    {
        // Signs that point from the corner towards the middle, so one set of offsets serves all
        // four corners.
        const float sx = corner.x < cabinet.getCentreX() ? 1.0f : -1.0f;
        const float sy = corner.y < cabinet.getCentreY() ? 1.0f : -1.0f;
        juce::Path guard;
        // The rectangle is made from two opposite corners in either order. At the top right,
        // (1476, 150) and (1406, 220) give a guard that lies inside the cabinet.
        guard.addRoundedRectangle(juce::Rectangle<float>(corner, corner.translated(sx * 70, sy * 70)), 18);
        g.setGradientFill(juce::ColourGradient(juce::Colour(190, 190, 196), corner, juce::Colour(60, 60, 64),
                                               corner.translated(sx * 70, sy * 70), false));
        g.fillPath(guard);
        Shapes::drawScrew(g, corner.translated(sx * 34, sy * 34), 6, 0.5f);
    }

    // Grille cloth: a fine dark weave with a red pinstripe border.
    juce::Graphics::ScopedSaveState state(g);
    g.setColour(juce::Colour(8, 8, 8));
    // Drawn before the clip, as this dark edge lies 6 units outside the grille.
    g.fillRoundedRectangle(grille.expanded(6), 14);
    g.reduceClipRegion(grille.toNearestInt());
    g.setTiledImageFill(makeWeaveTile(), 0, 0, 1.0f);
    g.fillRect(grille);
    g.setColour(Palette::accent().withAlpha(0.7f));
    g.drawRoundedRectangle(grille.reduced(10), 10, 2);

    // Logo plate.
    const juce::Rectangle<float> plate(560, 290, 480, 112);
    g.setColour(juce::Colours::black.withAlpha(0.6f));
    g.fillRoundedRectangle(plate.translated(0, 5), 16);
    g.setGradientFill(juce::ColourGradient(juce::Colour(34, 34, 36), plate.getTopLeft(), juce::Colour(10, 10, 10),
                                           plate.getBottomLeft(), false));
    g.fillRoundedRectangle(plate, 16);
    g.setColour(Palette::accent());
    g.drawRoundedRectangle(plate.reduced(3), 13, 2.5f);
    Shapes::drawName(g, "BRELANZA", {800, 334}, Fonts::bold(44), Palette::accent());
    Shapes::drawName(g, "TOLLAN OVERDRIVE", {800, 376}, Fonts::regular(19).withExtraKerningFactor(0.3f), Palette::text());
}

void drawPanel(juce::Graphics& g)
{
    g.setColour(juce::Colours::black);
    g.fillRoundedRectangle(panel.expanded(5), 10);
    g.setGradientFill(juce::ColourGradient(juce::Colour(46, 46, 49), panel.getTopLeft(), juce::Colour(24, 24, 26),
                                           panel.getBottomLeft(), false));
    g.fillRoundedRectangle(panel, 8);
    // Brushed finish.
    juce::Random random(4242);
    // The step of 1.5 is cut to whole rows: 518, 519, 521, 522 and so on. Every third row stays
    // bare, which breaks up the finish.
    for (float y = panel.getY() + 2; y < panel.getBottom() - 2; y += 1.5f)
    {
        g.setColour(juce::Colours::white.withAlpha(0.015f + 0.03f * random.nextFloat()));
        g.drawHorizontalLine(static_cast<int>(y), panel.getX() + 4, panel.getRight() - 4);
    }
    g.setColour(juce::Colours::white.withAlpha(0.18f));
    g.drawLine(panel.getX() + 8, panel.getY() + 1, panel.getRight() - 8, panel.getY() + 1, 1.5f);
    for (float x : {panel.getX() + 18, panel.getRight() - 18})
        for (float y : {panel.getY() + 18, panel.getBottom() - 18})
            Shapes::drawScrew(g, {x, y}, 5, 0.9f);

    // Names large enough to read at the editor's default scale of 0.75; a
    // long one is narrowed to the room its neighbours leave it.
    const juce::Colour print = Palette::text();
    const auto nameFont = Fonts::bold(15.0f);
    constexpr float nameGap = 14;
    const int numKnobs = static_cast<int>(std::size(knobs));
    // Half the width name i may take on the side of one neighbour. A knob at the end of the row
    // has no limit on its open side.
    const auto room = [&](int i, int neighbour)
    {
        if (neighbour < 0 || neighbour >= numKnobs)
            return std::numeric_limits<float>::max();
        const float space = std::abs(knobs[neighbour].centre.x - knobs[i].centre.x) - nameGap;
        const float other = nameFont.getStringWidthFloat(knobs[neighbour].name) / 2;
        // The neighbour keeps half its own name's width, but no more than half the space. Centres
        // 75 apart leave 61: a neighbour needing 20 leaves 41, one needing 40 leaves 30.5. Two
        // long names thus share evenly and cannot overlap.
        return space - juce::jmin(other, space / 2);
    };
    for (int k = 0; k < numKnobs; ++k)
    {
        const auto& knob = knobs[k];
        for (int i = 0; i <= 10; ++i)
        {
            // The eleven dots stand at radius 33, clear of the knob, whose picture reaches 28
            // units from the centre. The middle one is brighter.
            const auto dot = knob.centre.getPointOnCircumference(33, Shapes::pointerAngle(i / 10.0f));
            g.setColour(print.withAlpha(i == 5 ? 0.9f : 0.5f));
            g.fillEllipse(dot.x - 1.2f, dot.y - 1.2f, 2.4f, 2.4f);
        }
        // The name is centred on its knob, so the tighter side sets the width for both. Every knob
        // has at least one neighbour, so the unlimited value never gets through.
        const float width = 2 * juce::jmin(room(k, k - 1), room(k, k + 1));
        Shapes::drawName(g, knob.name, knob.centre.translated(0, -46), nameFont, print, width);
    }
    // At most 40 wide, the name ends at x 343, just before the switch picture begins at 345.
    Shapes::drawName(g, "BRITE", {323, 564}, nameFont, print, 40);
    Shapes::drawName(g, "BOOST", {323, 610}, nameFont, print, 40);
    // The two big switches sit close together: the first name takes two lines.
    Shapes::drawName(g, "EXTRA", switches[2].centre.translated(0, -54), nameFont, print, 44);
    Shapes::drawName(g, "BOOST", switches[2].centre.translated(0, -39), nameFont, print, 44);
    // The centres are 59 apart. Half of 44 and half of 50 leave 12 units between this name and the
    // one to its left.
    Shapes::drawName(g, switches[3].name, switches[3].centre.translated(0, -39), nameFont, print, 50);
    Shapes::drawName(g, switches[4].name, switches[4].centre.translated(0, -39), nameFont, print, 50);
    g.setColour(Palette::accent().withAlpha(0.8f));
    // The two dividers pass through narrow gaps: 401 lies between the small switches and the first
    // knob's dots, 1146 between the last knob's dots and the first big switch.
    g.drawLine(401, 530, 401, 662, 1.5f);
    g.drawLine(1146, 530, 1146, 662, 1.5f);
}

void drawFront(juce::Graphics& g)
{
    drawCabinet(g);
    drawPanel(g);
}
} // namespace

// Builds the pictures of this archive; the drawing itself is put off until an entry's draw
// function is called.
std::vector<Entry> amplifierEntries()
{
    struct KnobStrip
    {
        const char* name;
        float lightAngle;
    };
    // The light falls from above the middle of the panel, so each pair of
    // knobs catches it from its own side.
    const KnobStrip strips[] = {
        {"KnobL1.png", 0.7f}, {"KnobL2.png", 0.35f}, {"KnobC1.png", 0.0f}, {"KnobR1.png", -0.35f}, {"KnobR2.png", -0.7f}};
    std::vector<Entry> entries;
    for (const auto& strip : strips)
    {
        const Shapes::KnobStyle style{juce::Colour(16, 16, 17), juce::Colour(42, 42, 45), Palette::accent(), strip.lightAngle};
        // The style is captured by value because the function runs after this loop is over. With
        // 129 frames the position moves in steps of 1/128, so frame 64 is exactly the middle.
        entries.push_back({archive, strip.name, 129, 112, 112, [style](juce::Graphics& g, const Frame& f) {
                               Shapes::drawKnob(g, f.bounds(), f.position(), style);
                           }});
    }
    // Two-state controls have two frames, and isSecond() picks the state to draw.
    entries.push_back({archive, "ButtonSmall.png", 2, 72, 72,
                       [](juce::Graphics& g, const Frame& f) { Shapes::drawToggle(g, f.bounds(), f.isSecond()); }});
    entries.push_back({archive, "ButtonBig.png", 2, 96, 96,
                       [](juce::Graphics& g, const Frame& f) { Shapes::drawPushButton(g, f.bounds(), f.isSecond()); }});
    entries.push_back({archive, "IndicatorStatus.png", 2, 60, 60, [](juce::Graphics& g, const Frame& f) {
                           Shapes::drawLamp(g, f.bounds(), Palette::accent(), f.isSecond(), true);
                       }});
    entries.push_back({archive, "Background.png", 1, 3200, 1800, [](juce::Graphics& g, const Frame& f) {
                           drawInDesignUnits(g, f, designArea, drawFront);
                       }});

    // The small preview shows the knobs at frame 64, their middle position, and the switches and
    // lamp at frame 1, their second state.
    Face face{designArea, {}};
    for (const auto& knob : knobs)
        face.controls.push_back({knob.entry, knob.centre, controlScale, 64});
    for (const auto& control : switches)
        face.controls.push_back({control.entry, control.centre, controlScale, 1});
    // Has to come last: the selector is composed from the pictures in the list at this moment and
    // finds them by name.
    entries.push_back(makeSelector(archive, entries, face));
    return entries;
}
} // namespace Artwork
