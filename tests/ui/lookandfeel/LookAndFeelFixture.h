#pragma once

#include "ThemeChecks.h"
#include "support/UiPainting.h"
#include "ui/lookandfeel/PraxelLookAndFeel.h"
#include "ui/lookandfeel/Theme.h"

#include <gtest/gtest.h>

namespace lookandfeel_test
{
// JUCE up, with the product's look-and-feel as the default, as the
// application installs it.
class LookAndFeelTest : public testing::Test
{
protected:
    juce::ScopedJuceInitialiser_GUI juce;
    PraxelLookAndFeelImpl lookAndFeel;
    Corvane::test::ScopedDefaultLookAndFeel asDefault { lookAndFeel };
};

// The number of pixels in which two pictures differ.
inline int differingPixels(const juce::Image& a, const juce::Image& b)
{
    if (a.getBounds() != b.getBounds())
        return a.getWidth() * a.getHeight() + b.getWidth() * b.getHeight();
    int count = 0;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt(x, y) != b.getPixelAt(x, y))
                ++count;
    return count;
}

// The bounds of every pixel that is not fully transparent.
inline juce::Rectangle<int> inkBounds(const juce::Image& image)
{
    return Corvane::test::boundsOfPixels(image, [](juce::Colour c) { return c.getAlpha() > 0; });
}

// The most opaque pixel's colour: for text drawn on a transparent picture,
// the colour the text was drawn in.
inline juce::Colour mostOpaquePixel(const juce::Image& image)
{
    juce::Colour best = juce::Colours::transparentBlack;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt(x, y).getAlpha() > best.getAlpha())
                best = image.getPixelAt(x, y);
    return best;
}

// A button's body as a look-and-feel draws it in a given state.
inline juce::Image buttonBackground(juce::LookAndFeel& lookAndFeel, juce::Button& button, bool over, bool down)
{
    return Corvane::test::paintInto(button.getWidth(), button.getHeight(), [&](juce::Graphics& g) {
        lookAndFeel.drawButtonBackground(g, button, juce::Colours::yellow, over, down);
    });
}

// A text button's text as a look-and-feel draws it.
inline juce::Image buttonText(juce::LookAndFeel& lookAndFeel, juce::TextButton& button, bool over = false)
{
    return Corvane::test::paintInto(button.getWidth(), button.getHeight(),
                                    [&](juce::Graphics& g) { lookAndFeel.drawButtonText(g, button, over, false); });
}

// A rounded rectangle filled in one colour, the picture a plain body makes.
inline juce::Image roundedBody(int width, int height, juce::Rectangle<float> bounds, float corner, juce::Colour colour)
{
    return Corvane::test::paintInto(width, height, [&](juce::Graphics& g) {
        g.setColour(colour);
        g.fillRoundedRectangle(bounds, corner);
    });
}
} // namespace lookandfeel_test
