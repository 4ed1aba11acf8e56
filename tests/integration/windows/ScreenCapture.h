#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <string>

namespace Corvane::IntegrationTest
{
// What the X server shows of a window, children included (an embedded
// plug-in view is a child window the host's own snapshot cannot see). A null
// image when the window cannot be read.
juce::Image captureXWindow(unsigned long window);

// The first top-level window of the server whose name is the given one, or 0.
unsigned long findTopLevelWindow(const std::string& name);

// The size the X server gives the window (0 x 0 when it has none).
juce::Rectangle<int> xWindowBounds(unsigned long window);

// Pumps JUCE's message loop until the test holds or the time is up.
bool pumpUntil(const std::function<bool()>& done, int milliseconds);

// More than one colour within the area of the picture.
bool holdsSeveralColours(const juce::Image& image, juce::Rectangle<int> area);

bool savePicture(const juce::Image& image, const juce::String& fileName);
} // namespace Corvane::IntegrationTest
