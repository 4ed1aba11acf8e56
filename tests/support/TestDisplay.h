#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <X11/Xlib.h>

namespace Corvane::test
{
// Readies the X display for tests that open real windows, such as alerts or
// widgets that must be hovered or focused. False when there is no display.
// A bare virtual display without a window manager lacks the protocol atoms
// every window manager creates; JUCE uses them unchecked when it opens a
// window, so they are created here first (and kept while this
// connection stays open).
// Call it before JUCE first opens the display, e.g. from a static initialiser.
// Xlib's handler from before the tests replaced it.
inline XErrorHandler& defaultXErrorHandler()
{
    static XErrorHandler handler = nullptr;
    return handler;
}

// JUCE handles X errors only while its display is open and then restores the
// handler it found; Xlib's own handler ends the process. A window that a test
// has just torn down can still be named by a request in flight (JUCE's focus
// checks), so errors about windows that are gone are let pass; any other
// error still ends the test.
inline int passVanishedWindowErrors(::Display* display, XErrorEvent* event)
{
    if (event->error_code == BadWindow || event->error_code == BadDrawable)
        return 0;
    return defaultXErrorHandler() != nullptr ? defaultXErrorHandler()(display, event) : 0;
}

inline bool prepareDisplayForWindows()
{
    ::Display* display = XOpenDisplay(nullptr);
    if (display == nullptr)
        return false;
    defaultXErrorHandler() = XSetErrorHandler(passVanishedWindowErrors);
    for (const char* name : { "WM_PROTOCOLS", "WM_TAKE_FOCUS", "WM_DELETE_WINDOW", "_NET_WM_PING", "WM_CHANGE_STATE",
                              "WM_STATE" })
        XInternAtom(display, name, False);
    XSync(display, False);
    // Kept open: a virtual server forgets its atoms when its last client leaves.
    return true;
}
// Ready once, before main, for every test executable that includes this.
inline const bool displayReadyForWindows = prepareDisplayForWindows();

// Puts a component on screen and moves the mouse over its middle, so that
// JUCE's hover tests answer true for it.
inline void hoverOver(juce::Component& component)
{
    component.addToDesktop(juce::ComponentPeer::windowIsTemporary);
    component.setVisible(true);
    // JUCE asks the display where the pointer really is, so it goes there too.
    juce::Desktop::setMousePosition(component.getScreenBounds().getCentre());
    if (auto* peer = component.getPeer())
        peer->handleMouseEvent(juce::MouseInputSource::InputSourceType::mouse,
                               component.getLocalBounds().getCentre().toFloat(), juce::ModifierKeys(),
                               juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                               juce::Time::currentTimeMillis());
}
} // namespace Corvane::test
