// The four stompboxes: each pedal's knob, footswitch, lamps, enclosure and face.
#include "tools/artwork/ArtworkFace.h"
#include "tools/artwork/ArtworkFonts.h"
#include "tools/artwork/ArtworkPalette.h"
#include "tools/artwork/ArtworkShapes.h"
#include "tools/artwork/ArtworkTables.h"

namespace Artwork
{
namespace
{
// Describes four pedals as data and turns each into a set of pictures that share one coordinate
// system. stompboxEntries walks the table from pedals and joins the lists that pedalEntries makes.
// For a pedal that list holds strips for the knob, footswitch and lamps, then a background painted
// by drawEnclosure, and last a selector. The background carries the box and its printing but no
// controls; those are placed by a Face, which names the strips and reuses the same centres. A
// control moved in the table therefore moves on the face together with its printed scale.
struct Knob
{
    const char* name;
    juce::Point<float> centre;
};

struct Pedal
{
    const char* archive;
    const char* printedName;
    // The editor's paint rectangle at scale 1: the background covers it at twice its size.
    juce::Rectangle<float> paintArea;
    // Given as x, y, width and height in the paint area's coordinates. In the table it is centred
    // across that area: Scream's box centre is 202 + 130 = 332, and its area's is -136 + 468 =
    // 332.
    juce::Rectangle<float> enclosure;
    juce::Colour body;
    juce::Colour nameColour;
    Shapes::KnobStyle knob;
    std::vector<Knob> knobs;
    // Lamp entry and centre, footswitch centre, per channel.
    std::vector<std::pair<const char*, juce::Point<float>>> lamps;
    // More than one entry makes drawEnclosure part the face with a line down the middle.
    std::vector<juce::Point<float>> footswitches;
    std::vector<std::pair<const char*, juce::Point<float>>> extraPrints;
};

// The strips are larger than their place on the face: 160 becomes 64 for a knob, 220 becomes 88
// for a footswitch and 50 becomes 20 for a lamp.
constexpr float controlScale = 0.4f;

// Initialisers are positional, so the order of Pedal's fields matters. Zuza's second channel is
// the first moved 192 to the right, which puts the parting line at 366, midway between
// footswitches at 270 and 462.
std::vector<Pedal> pedals()
{
    using P = juce::Point<float>;
    const juce::Colour white = Palette::text();
    return {
        {"Zuza", "ZUZA", {0, 0, 732, 800}, {148, 118, 436, 536}, juce::Colour(40, 40, 44), Palette::accent(),
         {juce::Colour(24, 24, 26), juce::Colour(48, 48, 52), white},
         {{"GAIN", P(222, 244)}, {"TONE", P(318, 244)}, {"VOLUME", P(270, 334)},
          {"GAIN", P(414, 244)}, {"TONE", P(510, 244)}, {"VOLUME", P(462, 334)}},
         {{"IndicatorPowerRed.png", P(270, 254)}, {"IndicatorPowerYellow.png", P(462, 254)}},
         {P(270, 514), P(462, 514)},
         {{"A", P(270, 160)}, {"B", P(462, 160)}}},
        {"Comp", "COMP", {0, 0, 800, 800}, {270, 118, 260, 536}, juce::Colour(26, 32, 46), white,
         {juce::Colour(20, 20, 22), juce::Colour(185, 185, 190), juce::Colour(25, 25, 28)},
         {{"RATIO", P(352, 244)}, {"THRESHOLD", P(448, 244)}, {"MAKEUP", P(400, 334)}},
         {{"IndicatorPower.png", P(400, 254)}},
         {P(400, 514)},
         {}},
        {"Scream", "SCREAM", {-136, 0, 936, 800}, {202, 118, 260, 536}, juce::Colour(28, 50, 36), white,
         {juce::Colour(14, 14, 14), juce::Colour(30, 30, 30), white},
         {{"DRIVE", P(284, 244)}, {"TONE", P(380, 244)}, {"LEVEL", P(332, 334)}},
         {{"IndicatorPower.png", P(332, 254)}},
         {P(332, 514)},
         {}},
        {"Rattus", "RATTUS", {0, 0, 800, 800}, {270, 118, 260, 536}, juce::Colour(20, 20, 21), Palette::accent(),
         {juce::Colour(12, 12, 12), juce::Colour(22, 22, 22), white, -0.8f, false},
         {{"DISTORTION", P(352, 244)}, {"FILTER", P(448, 244)}, {"VOLUME", P(400, 334)}},
         {{"IndicatorPower.png", P(400, 254)}},
         {P(400, 514)},
         {}},
    };
}

void drawEnclosure(juce::Graphics& g, const Pedal& pedal)
{
    const auto box = pedal.enclosure;
    constexpr float corner = 18.0f;

    // Jacks on both sides and the supply socket on top, behind the box.
    g.setColour(juce::Colour(70, 70, 74));
    // Each jack is 14 wide and tucks 4 units under the box, leaving 10 showing. Drawing them first
    // lets the box hide the inner ends.
    for (float x : {box.getX() - 10.0f, box.getRight() - 4.0f})
        g.fillRoundedRectangle(x, box.getY() + 70.0f, 14.0f, 34.0f, 3.0f);
    g.fillRoundedRectangle(box.getCentreX() - 16.0f, box.getY() - 8.0f, 32.0f, 14.0f, 3.0f);

    Shapes::drawShadow(g, box, corner, 14.0f);
    g.setGradientFill(juce::ColourGradient(pedal.body.brighter(0.25f), box.getTopLeft(), pedal.body.darker(0.5f),
                                           box.getBottomLeft(), false));
    g.fillRoundedRectangle(box, corner);
    g.setColour(juce::Colours::white.withAlpha(0.16f));
    g.drawRoundedRectangle(box.reduced(1.5f), corner - 1.5f, 2.0f);

    // The face, a little inset, with a fine grain.
    const auto face = box.reduced(12.0f);
    // The last argument adds the body colour's blue byte, for example 44 for Zuza and 21 for
    // Rattus, so it differs between the pedals but stays the same from run to run.
    g.setTiledImageFill(Shapes::makeGrainTile(64, pedal.body, 0.06f, 0x5eed + static_cast<int>(pedal.body.getARGB() & 0xff)),
                        0, 0, 1.0f);
    g.fillRoundedRectangle(face, corner - 8.0f);
    g.setColour(juce::Colours::black.withAlpha(0.35f));
    g.drawRoundedRectangle(face, corner - 8.0f, 1.2f);

    for (const auto corners : {face.getTopLeft(), face.getTopRight(), face.getBottomLeft(), face.getBottomRight()})
    {
        // Moves 10 units from the corner along the line to the face's centre, not at 45 degrees.
        // On a 236 x 512 face that is about 4.2 across and 9.1 down.
        const auto toward = corners + (face.getCentre() - corners) * (10.0f / corners.getDistanceFrom(face.getCentre()));
        Shapes::drawScrew(g, toward, 5.5f, 0.7f);
    }

    // Channels of a two-channel pedal are parted by a line.
    if (pedal.footswitches.size() > 1)
    {
        g.setColour(juce::Colours::white.withAlpha(0.12f));
        g.drawLine(box.getCentreX(), face.getY() + 30.0f, box.getCentreX(), face.getBottom() - 30.0f, 1.5f);
    }

    const juce::Colour print = Palette::text().withAlpha(0.92f);
    for (const auto& knob : pedal.knobs)
    {
        // Scale dots from the minimum to the maximum around each knob.
        for (int i = 0; i <= 10; ++i)
        {
            // Dividing by 10.0f keeps the fraction; integer division would stack ten of the eleven
            // dots at the minimum.
            const auto dot = knob.centre.getPointOnCircumference(30.0f, Shapes::pointerAngle(i / 10.0f));
            g.setColour(print.withAlpha(i == 0 || i == 10 ? 0.9f : 0.55f));
            g.fillEllipse(dot.x - 1.1f, dot.y - 1.1f, 2.2f, 2.2f);
        }
        Shapes::drawName(g, knob.name, knob.centre.translated(0, -40.0f), Fonts::bold(10.5f), print);
    }
    for (const auto& [text, centre] : pedal.extraPrints)
        Shapes::drawName(g, text, centre, Fonts::bold(16.0f), print);

    Shapes::drawName(g, pedal.printedName, {box.getCentreX(), box.getBottom() - 50.0f}, Fonts::bold(30.0f),
                     pedal.nameColour);
}

std::vector<Entry> pedalEntries(const Pedal& pedal)
{
    const std::string archive = pedal.archive;
    std::vector<Entry> entries;
    // The style is copied into the callback because the pedal table is gone by the time the
    // picture is painted.
    entries.push_back({archive, "Knob.png", 129, 160, 160, [style = pedal.knob](juce::Graphics& g, const Frame& f) {
                           Shapes::drawKnob(g, f.bounds(), f.position(), style);
                       }});
    entries.push_back({archive, "ButtonFootswitch.png", 2, 220, 220, [](juce::Graphics& g, const Frame& f) {
                           Shapes::drawFootswitch(g, f.bounds(), f.isSecond());
                       }});
    for (const auto& [lamp, centre] : pedal.lamps)
    {
        // Made a std::string so that the comparison below looks at the characters; comparing the
        // raw pointers would not.
        const std::string name = lamp;
        const juce::Colour colour = name == "IndicatorPowerYellow.png" ? juce::Colour(255, 196, 40) : Palette::accent();
        entries.push_back({archive, name, 2, 50, 50, [colour](juce::Graphics& g, const Frame& f) {
                               Shapes::drawLamp(g, f.bounds(), colour, f.isSecond(), false);
                           }});
    }
    entries.push_back({archive, "Background.png", 1, static_cast<int>(pedal.paintArea.getWidth() * 2),
                       static_cast<int>(pedal.paintArea.getHeight() * 2), [pedal](juce::Graphics& g, const Frame& f) {
                           // The whole paint area is passed, not just its size, because Scream's
                           // starts at x = -136.
                           drawInDesignUnits(g, f, pedal.paintArea, [&](juce::Graphics& d) { drawEnclosure(d, pedal); });
                       }});

    Face face{pedal.paintArea, {}};
    for (const auto& knob : pedal.knobs)
        face.controls.push_back({"Knob.png", knob.centre, controlScale, 64});
    for (const auto& [lamp, centre] : pedal.lamps)
        face.controls.push_back({lamp, centre, controlScale, 1});
    for (const auto& centre : pedal.footswitches)
        face.controls.push_back({"ButtonFootswitch.png", centre, controlScale, 0});
    // This comes last because it is given the entries built so far, and the face's controls refer
    // to them by file name. A renamed strip must be renamed in the face too.
    entries.push_back(makeSelector(archive, entries, face));
    return entries;
}
} // namespace

std::vector<Entry> stompboxEntries()
{
    std::vector<Entry> all;
    for (const auto& pedal : pedals())
        for (auto& entry : pedalEntries(pedal))
            all.push_back(std::move(entry));
    return all;
}
} // namespace Artwork
