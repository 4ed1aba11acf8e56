/*
 * Probes for an X display and ends the process with a message and status 3 if none can be opened.
 * The work is done by the constructor of a namespace-scope object, so linking the code in is
 * enough and nothing has to call it. When the probe succeeds, its connection and library handle
 * are released again.
 */
#include "plugin/standalone/StandaloneDisplayCheck.h"

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>

namespace Corvane
{

// Runs before main, and so before JUCE opens its windows.
const StandaloneDisplayCheck standaloneDisplayCheck;

StandaloneDisplayCheck::StandaloneDisplayCheck()
{
    if (isDisplayReachable())
        return;

    const char* display = std::getenv ("DISPLAY");
    // The quotes appear just for a variable that is set, so an empty DISPLAY can be told from an
    // unset one.
    std::fprintf (stderr,
                  "Brelanza Tollan OD needs a graphical display, and none can be opened here "
                  "(DISPLAY is %s%s%s).\n"
                  "Start it from a desktop session, or under a virtual display: xvfb-run -a <program>\n",
                  display != nullptr ? "\"" : "", display != nullptr ? display : "unset", display != nullptr ? "\"" : "");
    std::exit (3);
}

bool StandaloneDisplayCheck::isDisplayReachable()
{
    // The same library JUCE loads at run time; the program does not link it.
    void* x11 = dlopen ("libX11.so.6", RTLD_LAZY | RTLD_LOCAL);
    if (x11 == nullptr)
        return false;

    using OpenDisplay = void* (*) (const char*);
    using CloseDisplay = int (*) (void*);
    auto openDisplay = reinterpret_cast<OpenDisplay> (dlsym (x11, "XOpenDisplay"));
    auto closeDisplay = reinterpret_cast<CloseDisplay> (dlsym (x11, "XCloseDisplay"));

    bool reachable = false;
    if (openDisplay != nullptr && closeDisplay != nullptr)
    {
        // A null name makes Xlib take the display from the DISPLAY variable.
        if (void* connection = openDisplay (nullptr))
        {
            closeDisplay (connection);
            reachable = true;
        }
    }

    dlclose (x11);
    return reachable;
}

} // namespace Corvane
