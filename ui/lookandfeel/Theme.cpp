/*
 * Holds the interface's colours, corner sizes and fonts behind plain functions. Each colour and
 * typeface is a function-local static, so it is built on first call and one accessor can safely
 * derive its value from another. Several colours form a chain that starts at the background, so
 * changing that one shifts the surface, popup, widget and raised colours with it. ThemePalette.h
 * repeats most of these values as numbers and has to be changed in step.
 */
#include "ui/lookandfeel/Theme.h"

#include "RubikFontData.h"

namespace
{
juce::Typeface::Ptr makeTypeface(const char* data, int size)
{
    auto typeface = juce::Typeface::createSystemTypefaceFor(data, static_cast<size_t>(size));
    // The build embeds the files; a face that does not load is a broken build.
    jassert(typeface != nullptr);
    // The face keeps every glyph it loads until exit. Loading one now sets up
    // JUCE's count of those glyphs before this face exists, so the count
    // outlives the face and finds nothing left over at exit.
    if (typeface != nullptr)
        typeface->getStringWidth("a");
    // Can be null in a release build, where jassert does nothing.
    return typeface;
}

// Returns a fresh Font on the shared typeface, so a caller can change its height or style without
// affecting others.
juce::Font makeFont(const juce::Typeface::Ptr& typeface, float extraKerning)
{
    juce::Font font(typeface);
    font.setHeight(14.0f);
    font.setExtraKerningFactor(extraKerning);
    return font;
}
} // namespace

namespace Theme
{
const juce::Colour& getAccentColour()
{
    static const juce::Colour colour(219, 39, 39);
    return colour;
}

const juce::Colour& getGreyColour()
{
    static const juce::Colour colour(149, 149, 149);
    return colour;
}

const juce::Colour& getMeterBackgroundColour()
{
    // Grey has no saturation, so only the brightness counts: 0.2 of 255 gives 51, 51, 51.
    static const juce::Colour colour = getGreyColour().withBrightness(0.2f);
    return colour;
}

const juce::Colour& getBackgroundColour()
{
    // JUCE moves each channel towards 255: 255 - 255 / 1.015 is 3.77, cut to 3.
    static const juce::Colour colour = juce::Colours::black.brighter(0.015f);
    return colour;
}

const juce::Colour& getBlackColour()
{
    static const juce::Colour colour = juce::Colours::black;
    return colour;
}

const juce::Colour& getSurfaceColour()
{
    static const juce::Colour colour = getBackgroundColour().brighter(0.025f);
    return colour;
}

const juce::Colour& getPopupBackgroundColour()
{
    // The end of the chain: background 3, surface 9, popup 30.
    static const juce::Colour colour = getSurfaceColour().brighter(0.0975f);
    return colour;
}

const juce::Colour& getTextColour()
{
    static const juce::Colour colour = juce::Colour::fromString("ffe0e0e0");
    return colour;
}

const juce::Colour& getDimmedTextColour()
{
    // Divides each channel by 1.25, so 224 becomes 179.
    static const juce::Colour colour = getTextColour().darker(0.25f);
    return colour;
}

const juce::Colour& getWidgetBackgroundColour()
{
    static const juce::Colour colour = getBackgroundColour().brighter(0.1f);
    return colour;
}

const juce::Colour& getRaisedSurfaceColour()
{
    static const juce::Colour colour = getBackgroundColour().brighter(0.25f);
    return colour;
}

float getCornerSize(int width, int height)
{
    const int halfWidth = width / 2;
    const int halfHeight = height / 2;
    // A size of 100 x 25 has integer halves 50 and 12, giving 4.8. Once the smaller side reaches
    // 40 the result stays at 8.
    return juce::jmin(0.4f * static_cast<float>(juce::jmin(halfWidth, halfHeight)), 8.0f);
}

float getCornerSize(const juce::Component& component)
{
    return getCornerSize(component.getWidth(), component.getHeight());
}

float getDefaultCornerSize()
{
    return 8.0f;
}

float getFullyRoundedCornerSize(int width, int height)
{
    return static_cast<float>(juce::jmin(width / 2, height / 2));
}

juce::Font getBoldFont()
{
    static const juce::Typeface::Ptr typeface =
        makeTypeface(RubikFontData::rubiklatin700normal_woff, RubikFontData::rubiklatin700normal_woffSize);
    // Extra kerning is a share of the font's height: 0.075 at height 14 adds about 1 pixel per
    // character, and it grows when a caller enlarges the font.
    return makeFont(typeface, 0.075f);
}

juce::Font getItalicFont()
{
    static const juce::Typeface::Ptr typeface =
        makeTypeface(RubikFontData::rubiklatin400italic_woff, RubikFontData::rubiklatin400italic_woffSize);
    return makeFont(typeface, 0.075f);
}

juce::Font getRegularFont()
{
    static const juce::Typeface::Ptr typeface =
        makeTypeface(RubikFontData::rubiklatin400normal_woff, RubikFontData::rubiklatin400normal_woffSize);
    return makeFont(typeface, 0.05f);
}

juce::Font getLightFont()
{
    static const juce::Typeface::Ptr typeface =
        makeTypeface(RubikFontData::rubiklatin300normal_woff, RubikFontData::rubiklatin300normal_woffSize);
    return makeFont(typeface, 0.05f);
}

juce::Font getSemiBoldFont()
{
    static const juce::Typeface::Ptr typeface =
        makeTypeface(RubikFontData::rubiklatin600normal_woff, RubikFontData::rubiklatin600normal_woffSize);
    return makeFont(typeface, 0.075f);
}

juce::Font getWideRegularFont()
{
    static const juce::Typeface::Ptr typeface =
        makeTypeface(RubikFontData::rubiklatin400normal_woff, RubikFontData::rubiklatin400normal_woffSize);
    return makeFont(typeface, 0.1f);
}

juce::DrawablePath createCircleIcon(float diameter, juce::Colour colour)
{
    juce::Path circle;
    circle.addEllipse(0.0f, 0.0f, diameter, diameter);
    juce::DrawablePath icon;
    icon.setPath(circle);
    icon.setFill(colour);
    // An invisible stroke of no width keeps the icon's bounds equal to the circle's.
    icon.setStrokeFill(juce::Colours::transparentBlack);
    icon.setStrokeThickness(0.0f);
    return icon;
}
} // namespace Theme
