/*
 * Turns a slider's value into one picture of a vertical strip. frameForValue finds the frame
 * index, snapping to a few positions if steps are set, and paint draws that frame from a copy
 * scaled to device pixels. Snapping affects the picture alone; the slider keeps its exact value.
 */
#include "ui/controls/FilmStripKnob.h"

#include <cmath>

// sourceArea reads frameWidth and frameHeight, so it must stay declared after them in the class.
FilmStripKnob::FilmStripKnob(const juce::Image& strip, int numFrames_, bool reversed_, const juce::String& name)
    : SliderMidiAware(juce::Slider::RotaryVerticalDrag, name),
      filmStrip(strip),
      numFrames(juce::jmax(1, numFrames_)),
      frameWidth(strip.getWidth()),
      frameHeight(strip.getHeight() / juce::jmax(1, numFrames_)),
      reversed(reversed_),
      sourceArea(0, 0, frameWidth, frameHeight)
{
    setSize(frameWidth, frameHeight);
}

void FilmStripKnob::setNumSteps(int steps)
{
    steps = juce::jlimit(0, numFrames, steps);
    if (steps == numSteps)
        return;
    numSteps = steps;
    repaint();
}

int FilmStripKnob::frameForValue() const
{
    double v = getValue();
    if (numSteps > 0)
    {
        // With 4 steps s is 0.25, and 0.6 becomes 0.625, the middle of its step. The outer steps
        // go to the ends instead: 0.1 shows 0 and 0.9 shows 1.
        const double s = 1.0 / numSteps;
        const double q = std::trunc(v / s) * s + s / 2.0;
        if (q < s)
            v = 0.0;
        else if (q > s * (numSteps - 1))
            v = 1.0;
        else
            v = q;
    }
    const double span = getMaximum() - getMinimum();
    const double position = span > 0.0 ? (v - getMinimum()) / span : 0.0;
    // NaN and values below the range show the first frame.
    const double scaled = std::isfinite(position) ? std::trunc(numFrames * position) : 0.0;
    // With 64 frames a position of 0.625 gives frame 40; position 1 gives 64, which the limit
    // brings back to 63.
    const int frame = static_cast<int>(juce::jlimit(0.0, static_cast<double>(numFrames - 1), scaled));
    return reversed ? numFrames - 1 - frame : frame;
}

void FilmStripKnob::paint(juce::Graphics& g)
{
    if (! filmStrip.isValid() || frameHeight <= 0 || getWidth() <= 0 || getHeight() <= 0)
        return;
    const int frame = frameForValue();
    sourceArea.setY(frame * frameHeight);
    // Each frame of the strip, rescaled once to the pixels the knob covers on
    // screen (sharp in a scaled editor), and then copied pixel for pixel.
    const float scale = juce::jmax(0.01f, g.getInternalContext().getPhysicalPixelScaleFactor());
    const int width = juce::jmax(1, juce::roundToInt(static_cast<float>(getWidth()) * scale));
    const int height = juce::jmax(1, juce::roundToInt(static_cast<float>(getHeight()) * scale));
    if (! scaledStrip.get(filmStrip, numFrames, width, height, juce::Graphics::mediumResamplingQuality).isValid())
        return;
    const auto area = getLocalBounds().toFloat();
    // Device pixels go back to component units here: a 50 wide knob at scale 1.5 has 75 pixel
    // frames, and 75 / 3 = 25 puts x at 0.
    const float x = area.getCentreX() - static_cast<float>(width) / (2.0f * scale);
    const float y = area.getCentreY() - static_cast<float>(height) / (2.0f * scale);
    scaledStrip.drawFrame(g, frame, x, y, scale);
}
