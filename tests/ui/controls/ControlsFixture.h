#pragma once

#include "../lookandfeel/LookAndFeelFixture.h"
#include "support/MessageLoop.h"
#include "support/UiPainting.h"

#include <gtest/gtest.h>

#include <juce_gui_basics/juce_gui_basics.h>

namespace controls_test
{
// JUCE up with the product's look-and-feel as the default.
using ControlsTest = lookandfeel_test::LookAndFeelTest;

namespace flags
{
constexpr int shift = juce::ModifierKeys::shiftModifier;
constexpr int ctrl = juce::ModifierKeys::ctrlModifier;
constexpr int alt = juce::ModifierKeys::altModifier;
constexpr int left = juce::ModifierKeys::leftButtonModifier;
constexpr int right = juce::ModifierKeys::rightButtonModifier;
} // namespace flags

// A mouse event on a component with the given raw modifier flags. Each call
// gets a later time stamp, since a slider takes one wheel event per moment.
inline juce::MouseEvent mouseEvent(juce::Component& component, juce::Point<float> position, int rawFlags,
                                   juce::Point<float> downPosition, int clicks = 1, bool dragged = false)
{
    static juce::int64 stamp = juce::Time::currentTimeMillis();
    const juce::Time time(++stamp);
    return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), position, juce::ModifierKeys(rawFlags),
                            juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                            juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                            juce::MouseInputSource::defaultTiltY, &component, &component, time, downPosition, time,
                            clicks, dragged);
}

// Press at the centre, drag by (dx, dy) and release, all with the same flags.
inline void pressDragRelease(juce::Component& component, int rawFlags, float dx, float dy)
{
    const auto start = component.getLocalBounds().getCentre().toFloat();
    const auto end = start + juce::Point<float>(dx, dy);
    component.mouseDown(mouseEvent(component, start, rawFlags, start));
    component.mouseDrag(mouseEvent(component, (start + end) / 2.0f, rawFlags, start, 1, true));
    component.mouseDrag(mouseEvent(component, end, rawFlags, start, 1, true));
    component.mouseUp(mouseEvent(component, end, rawFlags, start, 1, dx != 0.0f || dy != 0.0f));
}

inline void doubleClick(juce::Component& component, int rawFlags)
{
    const auto centre = component.getLocalBounds().getCentre().toFloat();
    component.mouseDoubleClick(mouseEvent(component, centre, rawFlags, centre, 2));
}

inline void wheel(juce::Component& component, int rawFlags, float deltaY)
{
    const auto centre = component.getLocalBounds().getCentre().toFloat();
    juce::MouseWheelDetails details {};
    details.deltaX = 0.0f;
    details.deltaY = deltaY;
    details.isReversed = false;
    details.isSmooth = false;
    details.isInertial = false;
    component.mouseWheelMove(mouseEvent(component, centre, rawFlags, centre), details);
}

// Runs the action of the top-level menu entry with this text, as choosing it does.
inline bool choose(const juce::PopupMenu& menu, const juce::String& text)
{
    for (juce::PopupMenu::MenuItemIterator it(menu); it.next();)
        if (it.getItem().text == text && it.getItem().action)
        {
            it.getItem().action();
            return true;
        }
    return false;
}

// Runs the message loop for a while; what was posted arrives whatever the load.
inline void pumpMessages(int milliseconds = 30)
{
    Corvane::test::runMessageLoop(milliseconds);
}

// Pumps until the test holds, or the deadline passes; the test's last answer.
inline bool pumpUntil(const std::function<bool()>& test, int milliseconds = 10000)
{
    return Corvane::test::runMessageLoopUntil(test, milliseconds);
}

// A vertical strip of frames, each a solid colour of its own, so the colour
// painted names the frame: red carries the frame number.
inline juce::Colour frameColour(int frame)
{
    return juce::Colour(static_cast<juce::uint8>(frame), 40, 200);
}

inline juce::Image colourStrip(int frames, int size)
{
    juce::Image strip(juce::Image::ARGB, size, size * frames, true, juce::SoftwareImageType());
    juce::Graphics g(strip);
    for (int i = 0; i < frames; ++i)
    {
        g.setColour(frameColour(i));
        g.fillRect(0, i * size, size, size);
    }
    return strip;
}
} // namespace controls_test
