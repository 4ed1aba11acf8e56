#pragma once

#include <gtest/gtest.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include "support/MessageLoop.h"
#include "support/PeerInput.h"

// Last: Xlib defines names (KeyPress) that clash with JUCE's; include this
// header after the others.
#include "support/TestDisplay.h"
#include <X11/keysym.h>
#undef KeyPress

namespace Corvane::test
{
// Input through a component's window, as the user gives it.

// Escape pressed and released through the display server, so that what reads
// the keyboard's state (button shortcuts) sees it too; the message loop runs
// for a while after each.
inline void strikeEscapeThroughDisplay(juce::Component& component)
{
    auto* peer = component.getPeer();
    ASSERT_NE(peer, nullptr);
    ::Display* display = XOpenDisplay(nullptr);
    ASSERT_NE(display, nullptr);
    const auto window = reinterpret_cast<::Window>(peer->getNativeHandle());
    for (const int type : { 2 /* KeyPress */, 3 /* KeyRelease */ })
    {
        XKeyEvent event {};
        event.type = type;
        event.display = display;
        event.window = window;
        event.root = DefaultRootWindow(display);
        event.time = CurrentTime;
        event.same_screen = True;
        event.keycode = XKeysymToKeycode(display, XK_Escape);
        XSendEvent(display, window, True, type == 2 ? KeyPressMask : KeyReleaseMask,
                   reinterpret_cast<XEvent*>(&event));
        XSync(display, False);
        runMessageLoop(60);
    }
    XCloseDisplay(display);
}
} // namespace Corvane::test
