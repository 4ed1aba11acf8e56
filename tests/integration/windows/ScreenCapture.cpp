/*
 * Finds, measures and photographs windows by asking the X server directly, so it also works on
 * windows of other processes. Each of the three X queries opens a connection of its own, swaps in
 * an error handler that ignores errors, asks, syncs and puts the old handler back; a window that
 * is gone gives an empty result. The remaining functions judge and save pictures or pump messages,
 * and pass the work to the shared test support.
 */
#include "integration/windows/ScreenCapture.h"

#include "support/MessageLoop.h"
#include "support/UiPainting.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <memory>

namespace Corvane::IntegrationTest
{
namespace
{
// Closes the connection on whichever path a function returns. unique_ptr does not call it for
// null, so a failed XOpenDisplay needs no closing.
struct DisplayCloser
{
    void operator()(::Display* d) const { XCloseDisplay(d); }
};
using DisplayHandle = std::unique_ptr<::Display, DisplayCloser>;

// Errors about windows that went away while we looked are answers, not failures.
int ignoreErrors(::Display*, XErrorEvent*)
{
    // Xlib ignores the value. What counts is that the handler returns, as Xlib's default one ends
    // the process.
    return 0;
}

// Scales one colour field of a pixel to 0..255. With mask 0xF800 and pixel 0x8000 the shift is 11,
// bits is 31 and value is 16, which gives 16 * 255 / 31 = 131. The mask's set bits must be
// contiguous.
int channel(unsigned long pixel, unsigned long mask)
{
    // A mask without a set bit would keep the loop below from ending.
    if (mask == 0)
        return 0;
    int shift = 0;
    while (((mask >> shift) & 1u) == 0)
        ++shift;
    const unsigned long bits = mask >> shift;
    const unsigned long value = (pixel & mask) >> shift;
    return static_cast<int>(value * 255u / bits);
}

std::string nameOf(::Display* display, ::Window window)
{
    char* name = nullptr;
    std::string result;
    if (XFetchName(display, window, &name) != 0 && name != nullptr)
        result = name;
    if (name != nullptr)
        XFree(name);
    if (! result.empty())
        return result;
    // A name in another encoding than Latin-1 (JUCE gives UTF-8).
    XTextProperty property {};
    // The raw bytes are taken by their count, without conversion, so a UTF-8 title compares equal
    // to a UTF-8 name.
    if (XGetWMName(display, window, &property) != 0 && property.value != nullptr)
    {
        result.assign(reinterpret_cast<const char*>(property.value), property.nitems);
        XFree(property.value);
    }
    return result;
}

::Window findIn(::Display* display, ::Window parent, const std::string& name, int depth)
{
    ::Window root = 0, up = 0, *children = nullptr;
    unsigned int count = 0;
    if (XQueryTree(display, parent, &root, &up, &children, &count) == 0)
        return 0;
    ::Window found = 0;
    // Stops at the first viewable match. A window of the right name that is not viewable is passed
    // over, and its children are still searched while depth lasts.
    for (unsigned int i = 0; i < count && found == 0; ++i)
    {
        XWindowAttributes attributes;
        if (nameOf(display, children[i]) == name && XGetWindowAttributes(display, children[i], &attributes) != 0
            && attributes.map_state == IsViewable)
            found = children[i];
        else if (depth > 0)
            found = findIn(display, children[i], name, depth - 1);
    }
    if (children != nullptr)
        XFree(children);
    return found;
}
} // namespace

juce::Image captureXWindow(unsigned long window)
{
    DisplayHandle display(XOpenDisplay(nullptr));
    if (display == nullptr || window == 0)
        return {};
    // The handler is process-wide, not tied to this connection, so the previous one must be put
    // back before returning.
    XErrorHandler previous = XSetErrorHandler(ignoreErrors);
    juce::Image image;
    XWindowAttributes attributes;
    if (XGetWindowAttributes(display.get(), window, &attributes) != 0 && attributes.width > 0 && attributes.height > 0)
    {
        XImage* pixels = XGetImage(display.get(), window, 0, 0, static_cast<unsigned>(attributes.width),
                                   static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
        if (pixels != nullptr)
        {
            // The image is not cleared, since the loops write each pixel of it.
            image = juce::Image(juce::Image::RGB, attributes.width, attributes.height, false, juce::SoftwareImageType());
            juce::Image::BitmapData out(image, juce::Image::BitmapData::writeOnly);
            for (int y = 0; y < attributes.height; ++y)
                for (int x = 0; x < attributes.width; ++x)
                {
                    const unsigned long p = XGetPixel(pixels, x, y);
                    out.setPixelColour(x, y,
                                       juce::Colour(static_cast<juce::uint8>(channel(p, pixels->red_mask)),
                                                    static_cast<juce::uint8>(channel(p, pixels->green_mask)),
                                                    static_cast<juce::uint8>(channel(p, pixels->blue_mask))));
                }
            XDestroyImage(pixels);
        }
    }
    // Errors arrive asynchronously. The sync brings in those still under way while the ignoring
    // handler is in place; without it they could reach the restored one.
    XSync(display.get(), False);
    XSetErrorHandler(previous);
    return image;
}

unsigned long findTopLevelWindow(const std::string& name)
{
    DisplayHandle display(XOpenDisplay(nullptr));
    if (display == nullptr)
        return 0;
    XErrorHandler previous = XSetErrorHandler(ignoreErrors);
    // Depth 1 takes in the root's children and grandchildren, as a window manager may put a
    // program's window inside a frame window.
    const ::Window found = findIn(display.get(), DefaultRootWindow(display.get()), name, 1);
    XSync(display.get(), False);
    XSetErrorHandler(previous);
    return found;
}

juce::Rectangle<int> xWindowBounds(unsigned long window)
{
    DisplayHandle display(XOpenDisplay(nullptr));
    if (display == nullptr || window == 0)
        return {};
    XErrorHandler previous = XSetErrorHandler(ignoreErrors);
    XWindowAttributes attributes {};
    juce::Rectangle<int> bounds;
    // X gives the position relative to the parent window, so for a window inside a frame it is not
    // a screen position.
    if (XGetWindowAttributes(display.get(), window, &attributes) != 0)
        bounds = { attributes.x, attributes.y, attributes.width, attributes.height };
    XSync(display.get(), False);
    XSetErrorHandler(previous);
    return bounds;
}

bool pumpUntil(const std::function<bool()>& done, int milliseconds)
{
    return Corvane::test::runMessageLoopUntil(done, milliseconds);
}

bool holdsSeveralColours(const juce::Image& image, juce::Rectangle<int> area)
{
    // An invalid picture counts as not painted, which lets the polling callers simply try again.
    return image.isValid() && ! Corvane::test::isOneColour(image.getClippedImage(area));
}

bool savePicture(const juce::Image& image, const juce::String& fileName)
{
    return Corvane::test::writePng(image, Corvane::test::testArtefactsFolder().getChildFile("editor").getChildFile(fileName));
}
} // namespace Corvane::IntegrationTest
