// The three rack effects: knob, power button, the rim that lights with the
// power state, and the panel under the controls the editors draw themselves.
#include "tools/artwork/ArtworkFace.h"
#include "tools/artwork/ArtworkFonts.h"
#include "tools/artwork/ArtworkPalette.h"
#include "tools/artwork/ArtworkShapes.h"
#include "tools/artwork/ArtworkTables.h"

namespace Artwork
{
namespace
{
// Everything in this file is placed in this 1240 by 304 space, whose centre is (620, 152), except
// the rim and the moving controls, which are drawn in their own pixels and scaled down onto it.
const juce::Rectangle<float> designArea(0, 0, 1240, 304);
// Chosen so that the rim picture just covers the design area: 2422 * 0.512 is about 1240 and 594 *
// 0.512 about 304. The picture's size and this scale must change together.
constexpr float rimScale = 0.512f;
constexpr float panelCorner = 14.0f;

// One row of data per effect. The drawing code holds no per-effect cases, so a new effect needs
// only a new row in effects().
struct RackEffect
{
    const char* archive;
    const char* printedName;
    juce::Colour panel;
    juce::Colour cap;
    std::vector<juce::Point<float>> knobs;
    juce::Point<float> power;
    // The dark windows behind the red read-outs and text buttons.
    std::vector<juce::Rectangle<float>> windows;
    // Half the height of the panel's band about the design area's centre line:
    // the effects view stacks the editors closer than their design height, so
    // the panel covers only its controls and leaves the rest clear.
    float halfHeight;
    // Where the printed name sits, clear of the controls.
    juce::Point<float> name;
};

std::vector<RackEffect> effects()
{
    using P = juce::Point<float>;
    using R = juce::Rectangle<float>;
    // The rows are filled by position, so their values must follow the member order of RackEffect.
    // All points are centres in design units.
    return {
        {"Dual Delay", "DUAL DELAY", Palette::widgetBackground(), juce::Colour(56, 56, 60),
         {P(447, 72), P(793, 72), P(302, 152), P(938, 152), P(447, 152), P(793, 152), P(938, 232), P(793, 232),
          P(156, 232), P(302, 232), P(447, 232)},
         P(1169, 50),
         {R(500, 40, 240, 224)},
         126,
         P(130, 52)},
        {"Reverb", "REVERB", juce::Colour(20, 25, 36), juce::Colour(50, 53, 62),
         {P(157, 172), P(302, 172), P(447, 172), P(793, 172), P(938, 172), P(1084, 172)},
         P(1169, 118),
         {R(496, 150, 248, 44), R(959, 103, 100, 30)},
         80,
         P(130, 94)},
        {"Chorus", "CHORUS", juce::Colour(32, 22, 36), juce::Colour(58, 52, 62),
         {P(157, 172), P(302, 172), P(447, 172), P(793, 172), P(938, 172), P(1083, 172)},
         P(1169, 118),
         {R(570, 155, 100, 34)},
         80,
         P(130, 94)},
    };
}

// Shared by drawPanel and drawRim so that the rim always follows the panel's edge. Dual Delay,
// with a half height of 126 about the centre line at 152, gets a panel from y 26 to 278; the
// others, with 80, run from 72 to 232. In x it spans 4 to 1236.
juce::Rectangle<float> panelBounds(const RackEffect& effect)
{
    const float centre = designArea.getCentreY();
    return designArea.reduced(4.0f, 0).withY(centre - effect.halfHeight).withHeight(2 * effect.halfHeight);
}

void drawPanel(juce::Graphics& g, const RackEffect& effect)
{
    const auto panel = panelBounds(effect);
    g.setTiledImageFill(Shapes::makeGrainTile(64, effect.panel, 0.08f, 991), 0, 0, 1.0f);
    g.fillRoundedRectangle(panel, panelCorner);
    // Both ends are translucent, so this second fill shades the panel from top to bottom while the
    // grain below still shows.
    g.setGradientFill(juce::ColourGradient(juce::Colours::white.withAlpha(0.05f), panel.getTopLeft(),
                                           juce::Colours::black.withAlpha(0.35f), panel.getBottomLeft(), false));
    g.fillRoundedRectangle(panel, panelCorner);
    g.setColour(juce::Colours::white.withAlpha(0.10f));
    // The highlight stops one corner radius short of each side, so it stays on the straight part
    // of the top edge.
    g.drawLine(panel.getX() + panelCorner, panel.getY() + 1, panel.getRight() - panelCorner, panel.getY() + 1, 1.0f);

    for (const auto& window : effect.windows)
    {
        g.setColour(juce::Colours::black.withAlpha(0.9f));
        g.fillRoundedRectangle(window, 6);
        g.setColour(Palette::raisedSurface());
        g.drawRoundedRectangle(window, 6, 1.2f);
        // A faint tint over the dark fill, drawn 2 units in so that it leaves the border's colour
        // alone.
        g.setColour(Palette::accent().withAlpha(0.05f));
        g.fillRoundedRectangle(window.reduced(2), 5);
    }

    // A recessed well under each knob, so the knobs sit in the panel.
    for (const auto& knob : effect.knobs)
    {
        // The radial gradient reaches full transparency 38 units from the knob's centre, which is
        // the radius of the 76 unit circle filled with it, so the well has no visible edge. Change
        // the two numbers together.
        g.setGradientFill(juce::ColourGradient(juce::Colours::black.withAlpha(0.6f), knob, juce::Colours::transparentBlack,
                                               knob.translated(38, 0), true));
        g.fillEllipse(juce::Rectangle<float>(76, 76).withCentre(knob));
    }

    for (float x : {panel.getX() + 16, panel.getRight() - 16})
        for (float y : {panel.getY() + 16, panel.getBottom() - 16})
            Shapes::drawScrew(g, {x, y}, 4.5f, 0.6f);

    Shapes::drawName(g, effect.printedName, effect.name, Fonts::bold(17).withExtraKerningFactor(0.2f), Palette::text());
    g.setColour(Palette::accent());
    g.fillRect(juce::Rectangle<float>(60, 2.5f).withCentre(effect.name.translated(0, 15)));
}

void drawRim(juce::Graphics& g, const Frame& f, const RackEffect& effect)
{
    // In the rim's own pixels: it is drawn at 0.512 about the design area's
    // centre, so it follows the panel's outline mapped about that centre.
    const float unit = 1.0f / rimScale;
    const auto panel = panelBounds(effect);
    const auto centre = designArea.getCentre();
    // Dividing by the rim scale undoes the shrinking applied when the rim is placed: Dual Delay's
    // 1232 by 252 panel becomes about 2406 by 492 pixels inside the 2422 by 594 frame.
    const auto outline = juce::Rectangle<float>(panel.getWidth() * unit, panel.getHeight() * unit)
                             .withCentre(f.bounds().getCentre() + (panel.getCentre() - centre) * unit);
    const float corner = panelCorner * unit;
    if (f.isSecond())
    {
        // The glow is five faint strokes on the same outline, from 10 design units wide down to 2.
        // They overlap most near the line, where five layers of 0.07 build up to about 0.30
        // opacity, and thin out to a single layer at the outer edge. The solid line goes on last
        // to stay crisp.
        for (int i = 5; i >= 1; --i)
        {
            g.setColour(Palette::accent().withAlpha(0.07f));
            g.drawRoundedRectangle(outline, corner, 2.0f * unit * static_cast<float>(i));
        }
        g.setColour(Palette::accent());
        g.drawRoundedRectangle(outline, corner, 1.6f * unit);
    }
    else
    {
        // The unlit frame uses the same outline and width as the lit one, so switching the power
        // changes only colour and glow.
        g.setColour(Palette::raisedSurface());
        g.drawRoundedRectangle(outline, corner, 1.6f * unit);
    }
}

// Builds the pictures of one archive. The drawing functions capture the style and the effect by
// value because they are returned inside the entries and outlive both this call and the list from
// effects().
std::vector<Entry> effectEntries(const RackEffect& effect)
{
    const std::string archive = effect.archive;
    std::vector<Entry> entries;
    const Shapes::KnobStyle style{juce::Colour(20, 20, 22), effect.cap, Palette::text()};
    entries.push_back({archive, "Knob.png", 129, 128, 128, [style](juce::Graphics& g, const Frame& f) {
                           Shapes::drawKnob(g, f.bounds(), f.position(), style);
                       }});
    entries.push_back({archive, "ButtonPower.png", 2, 80, 80,
                       [](juce::Graphics& g, const Frame& f) { Shapes::drawPowerButton(g, f.bounds(), f.isSecond()); }});
    entries.push_back({archive, "BackgroundRim.png", 2, 2422, 594,
                       [effect](juce::Graphics& g, const Frame& f) { drawRim(g, f, effect); }});
    // Twice the design area in each direction, 2 * 1240 by 2 * 304, so the panel is drawn in
    // design units and comes out at double resolution.
    entries.push_back({archive, "Background.png", 1, 2480, 608, [effect](juce::Graphics& g, const Frame& f) {
                           drawInDesignUnits(g, f, designArea, [&](juce::Graphics& d) { drawPanel(d, effect); });
                       }});

    Face face{designArea, {}};
    face.controls.push_back({"BackgroundRim.png", designArea.getCentre(), rimScale, 1});
    // At half scale the 128 pixel knob is 64 units wide and leaves a 6 unit ring of its 76 unit
    // well showing. 64 is the middle of the 129 frames, counted from 0.
    for (const auto& knob : effect.knobs)
        face.controls.push_back({"Knob.png", knob, 0.5f, 64});
    face.controls.push_back({"ButtonPower.png", effect.power, 0.5f, 1});
    // Must stay last, since the selector is made from the pictures already in the list and the
    // face that places them.
    entries.push_back(makeSelector(archive, entries, face));
    return entries;
}
} // namespace

// Joins the effects' entries in table order, five for each effect and 15 in all.
std::vector<Entry> rackEffectEntries()
{
    std::vector<Entry> all;
    for (const auto& effect : effects())
        for (auto& entry : effectEntries(effect))
            all.push_back(std::move(entry));
    return all;
}
} // namespace Artwork
