#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace Corvane::juce_ext
{
// What juce::Component::isShowing answers, without asking the display server
// on every call: the visible flags of the component and its parents, and
// whether their window is minimised as the window last told. The window is
// asked once when first seen and again only after it says something changed
// (its peer announces each change of the minimised state as a visibility
// change of the window's component), so an idle tick costs no request.
// Message thread only.
bool isShowingOnScreen(const juce::Component& component);
} // namespace Corvane::juce_ext
