#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdlib>
#include <functional>
#include <string>

namespace Corvane::test
{
// Headless drawing checks: paint a component or one look-and-feel operation
// into a software image, ask what landed where, and keep screenshots of views
// for review in the build's test-artefacts folder.

// An ARGB software image of the given size, cleared to the background, with
// the drawing applied at the given scale.
inline juce::Image paintInto(int width, int height, const std::function<void(juce::Graphics&)>& draw,
                             juce::Colour background = juce::Colours::transparentBlack, float scale = 1.0f)
{
    juce::Image image(juce::Image::ARGB, juce::jmax(1, juce::roundToInt(static_cast<float>(width) * scale)),
                      juce::jmax(1, juce::roundToInt(static_cast<float>(height) * scale)), true,
                      juce::SoftwareImageType());
    juce::Graphics g(image);
    g.fillAll(background);
    g.addTransform(juce::AffineTransform::scale(scale));
    draw(g);
    return image;
}

// The component and its children as they would show on screen, scaled.
inline juce::Image paintComponent(juce::Component& component, float scale = 1.0f)
{
    return component.createComponentSnapshot(component.getLocalBounds(), true, scale);
}

// The colour of a pixel, un-premultiplied.
inline juce::Colour colourAt(const juce::Image& image, int x, int y)
{
    return image.getPixelAt(x, y);
}

inline bool coloursMatch(juce::Colour a, juce::Colour b, int tolerance)
{
    return std::abs(a.getRed() - b.getRed()) <= tolerance && std::abs(a.getGreen() - b.getGreen()) <= tolerance
        && std::abs(a.getBlue() - b.getBlue()) <= tolerance && std::abs(a.getAlpha() - b.getAlpha()) <= tolerance;
}

// The smallest rectangle holding every pixel that passes the test; empty when none does.
inline juce::Rectangle<int> boundsOfPixels(const juce::Image& image, const std::function<bool(juce::Colour)>& test)
{
    int left = image.getWidth(), top = image.getHeight(), right = -1, bottom = -1;
    const juce::Image::BitmapData pixels(image, juce::Image::BitmapData::readOnly);
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (test(pixels.getPixelColour(x, y)))
            {
                left = juce::jmin(left, x);
                right = juce::jmax(right, x);
                top = juce::jmin(top, y);
                bottom = juce::jmax(bottom, y);
            }
    return right < 0 ? juce::Rectangle<int>() : juce::Rectangle<int>(left, top, right - left + 1, bottom - top + 1);
}

// The bounds of the pixels of a colour, within a tolerance per channel.
inline juce::Rectangle<int> boundsOfColour(const juce::Image& image, juce::Colour colour, int tolerance = 0)
{
    return boundsOfPixels(image, [&](juce::Colour c) { return coloursMatch(c, colour, tolerance); });
}

inline int countPixels(const juce::Image& image, const std::function<bool(juce::Colour)>& test)
{
    int count = 0;
    const juce::Image::BitmapData pixels(image, juce::Image::BitmapData::readOnly);
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (test(pixels.getPixelColour(x, y)))
                ++count;
    return count;
}

// True when every pixel has the same colour (a blank picture).
inline bool isOneColour(const juce::Image& image)
{
    const juce::Colour first = image.getPixelAt(0, 0);
    return countPixels(image, [&](juce::Colour c) { return c != first; }) == 0;
}

// $BRELANZA_TEST_ARTEFACTS (the build's test-artefacts folder), else
// test-artefacts in the working folder.
inline juce::File testArtefactsFolder()
{
    const char* configured = std::getenv("BRELANZA_TEST_ARTEFACTS");
    if (configured != nullptr && *configured != 0)
        return juce::File(juce::String::fromUTF8(configured));
    return juce::File::getCurrentWorkingDirectory().getChildFile("test-artefacts");
}

inline bool writePng(const juce::Image& image, const juce::File& file)
{
    if (! file.getParentDirectory().createDirectory())
        return false;
    file.deleteFile();
    juce::FileOutputStream stream(file);
    juce::PNGImageFormat png;
    return stream.openedOk() && png.writeImageToStream(image, stream);
}

struct Snapshots
{
    juce::Image oneX, twoX;
    bool saved = false;
};

// Screenshots of a component at 1x and 2x, saved as
// test-artefacts/<suite>/<name>-1x.png and -2x.png.
inline Snapshots saveSnapshots(juce::Component& component, const std::string& suite, const std::string& name)
{
    Snapshots shots;
    shots.oneX = paintComponent(component, 1.0f);
    shots.twoX = paintComponent(component, 2.0f);
    const juce::File folder = testArtefactsFolder().getChildFile(juce::String(suite));
    shots.saved = writePng(shots.oneX, folder.getChildFile(juce::String(name) + "-1x.png"))
               && writePng(shots.twoX, folder.getChildFile(juce::String(name) + "-2x.png"));
    return shots;
}

// Makes a look-and-feel JUCE's default for a test's lifetime. Cached
// typefaces are dropped on both sides, since the default look-and-feel decides
// what the default font family becomes.
class ScopedDefaultLookAndFeel
{
public:
    explicit ScopedDefaultLookAndFeel(juce::LookAndFeel& lookAndFeel)
    {
        juce::LookAndFeel::setDefaultLookAndFeel(&lookAndFeel);
        juce::Typeface::clearTypefaceCache();
    }
    ~ScopedDefaultLookAndFeel()
    {
        juce::LookAndFeel::setDefaultLookAndFeel(nullptr);
        juce::Typeface::clearTypefaceCache();
    }
    ScopedDefaultLookAndFeel(const ScopedDefaultLookAndFeel&) = delete;
    ScopedDefaultLookAndFeel& operator=(const ScopedDefaultLookAndFeel&) = delete;
};
} // namespace Corvane::test
