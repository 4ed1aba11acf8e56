#pragma once

#include "ControlsFixture.h"

namespace buttons_test
{
// A strip of two solid frames: green off over red on, each framed by a blue
// border of the given width, so a picture shows which frame is drawn and at
// what size.
inline juce::Image twoFrameStrip(int width, int frameHeight, int border = 0)
{
    juce::Image strip(juce::Image::ARGB, width, frameHeight * 2, true, juce::SoftwareImageType());
    juce::Graphics g(strip);
    for (int frame = 0; frame < 2; ++frame)
    {
        const juce::Rectangle<int> area(0, frame * frameHeight, width, frameHeight);
        g.setColour(juce::Colours::blue);
        g.fillRect(area);
        g.setColour(frame == 0 ? juce::Colours::lime : juce::Colours::red);
        g.fillRect(area.reduced(border));
    }
    return strip;
}

inline juce::Image solidImage(int width, int height, juce::Colour colour)
{
    juce::Image image(juce::Image::ARGB, width, height, true, juce::SoftwareImageType());
    juce::Graphics(image).fillAll(colour);
    return image;
}

// Left half red, right half blue, a yellow square in the top-left corner:
// one look shows any turn or mirror.
inline juce::Image asymmetricIcon(int size)
{
    juce::Image image(juce::Image::ARGB, size, size, true, juce::SoftwareImageType());
    juce::Graphics g(image);
    g.setColour(juce::Colours::red);
    g.fillRect(0, 0, size / 2, size);
    g.setColour(juce::Colours::blue);
    g.fillRect(size / 2, 0, size - size / 2, size);
    g.setColour(juce::Colours::yellow);
    g.fillRect(0, 0, size / 4, size / 4);
    return image;
}

// A left press and release in the middle. Headless, the mouse is over no
// component, so a drag would carry the press off the button.
inline void leftClick(juce::Component& component)
{
    using controls_test::mouseEvent;
    component.setVisible(true); // JUCE presses only a visible button
    const auto centre = component.getLocalBounds().getCentre().toFloat();
    component.mouseDown(mouseEvent(component, centre, controls_test::flags::left, centre));
    component.mouseUp(mouseEvent(component, centre, controls_test::flags::left, centre));
}

inline juce::Colour pixel(const juce::Image& image, int x, int y)
{
    return image.getPixelAt(x, y);
}
} // namespace buttons_test
