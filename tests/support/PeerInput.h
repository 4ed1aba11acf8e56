#pragma once

#include <gtest/gtest.h>

#include <juce_gui_basics/juce_gui_basics.h>

namespace Corvane::test
{
// A left click at a point of the component, through its window as the user
// gives it, so that a modal component has its say. Needs no Xlib header, so
// it can go where Xlib's macros would clash.
inline void clickThroughPeer(juce::Component& component, juce::Point<int> localPosition)
{
    auto* peer = component.getPeer();
    ASSERT_NE(peer, nullptr);
    const auto where = peer->getComponent().getLocalPoint(&component, localPosition).toFloat();
    const auto time = juce::Time::currentTimeMillis();
    peer->handleMouseEvent(juce::MouseInputSource::InputSourceType::mouse, where,
                           juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier),
                           juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation, time);
    peer->handleMouseEvent(juce::MouseInputSource::InputSourceType::mouse, where, juce::ModifierKeys(),
                           juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                           time + 10);
}
} // namespace Corvane::test
