#pragma once

#include "ui/lookandfeel/Theme.h"

#include <string>

namespace lookandfeel_test
{
// Red, green, blue and alpha of a colour, for readable failures.
inline std::string rgba(juce::Colour c)
{
    return std::to_string(c.getRed()) + "," + std::to_string(c.getGreen()) + "," + std::to_string(c.getBlue()) + ","
         + std::to_string(c.getAlpha());
}

// The face a font resolves to, as "family/style".
inline std::string faceOf(const juce::Font& font)
{
    const auto typeface = font.getTypefacePtr();
    return (typeface->getName() + "/" + typeface->getStyle()).toStdString();
}

inline bool sameFace(const juce::Font& a, const juce::Font& b)
{
    return a.getTypefacePtr() == b.getTypefacePtr();
}
} // namespace lookandfeel_test
