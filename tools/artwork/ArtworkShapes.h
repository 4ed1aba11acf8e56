#pragma once

#include <juce_graphics/juce_graphics.h>

// The parts the pictures are built from: knobs, switches, lamps, screws,
// printed names. Each draws into the rectangle it is given.
namespace Artwork::Shapes
{
// The pointer's angle in radians, clockwise from twelve o'clock: -135 degrees
// at the minimum, +135 at the maximum.
float pointerAngle(float position);

struct KnobStyle
{
    juce::Colour skirt;
    juce::Colour cap;
    juce::Colour pointer;
    // Where the light comes from, in radians clockwise from twelve o'clock.
    float lightAngle = -0.8f;
    bool knurled = true;
    // A lit arc from the minimum to the value, around the knob.
    bool valueArc = false;
    float capRatio = 0.72f;
};

void drawKnob(juce::Graphics& g, juce::Rectangle<float> area, float position, const KnobStyle& style);

// A stomp switch seen from above: a hexagonal nut around a round button, lower when pressed.
void drawFootswitch(juce::Graphics& g, juce::Rectangle<float> area, bool pressed);

// A round lamp in a chrome bezel.
void drawLamp(juce::Graphics& g, juce::Rectangle<float> area, juce::Colour colour, bool lit, bool faceted);

// A miniature toggle: the bat up, or down.
void drawToggle(juce::Graphics& g, juce::Rectangle<float> area, bool down);

// A round push button with a lit ring when on.
void drawPushButton(juce::Graphics& g, juce::Rectangle<float> area, bool on);

// A round button with the power sign, red when on.
void drawPowerButton(juce::Graphics& g, juce::Rectangle<float> area, bool on);

void drawScrew(juce::Graphics& g, juce::Point<float> centre, float radius, float slotAngle);

// A soft shadow under a rounded shape.
void drawShadow(juce::Graphics& g, juce::Rectangle<float> area, float corner, float spread);

// A tile of fine grain, the same for every run.
juce::Image makeGrainTile(int size, juce::Colour base, float amount, juce::int64 seed);

// Text centred on a point; with a width, text wider than that is narrowed to it.
void drawName(juce::Graphics& g, const juce::String& text, juce::Point<float> centre, const juce::Font& font,
              juce::Colour colour, float maxWidth = 0.0f);
} // namespace Artwork::Shapes
