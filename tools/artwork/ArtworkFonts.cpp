/*
 * Supplies the artwork's two text faces from one shared pair. load fills the pair and has to run
 * before the first font is asked for; a face that is still null gives a default font in the
 * matching style instead.
 */
#include "tools/artwork/ArtworkFonts.h"

namespace Artwork::Fonts
{
namespace
{
struct Faces
{
    juce::Typeface::Ptr regular, bold;
};

Faces& faces()
{
    static Faces instance;
    return instance;
}

juce::Typeface::Ptr loadFace(const juce::File& folder, const char* fileName)
{
    juce::MemoryBlock data;
    if (! folder.getChildFile(fileName).loadFileAsData(data) || data.getSize() == 0)
        return nullptr;
    return juce::Typeface::createSystemTypefaceFor(data.getData(), data.getSize());
}

juce::Font make(const juce::Typeface::Ptr& face, float height, int fallbackStyle, float kerning)
{
    // Each face falls back on its own, so one missing file leaves the other in use. A font built
    // from a typeface knows no requested height, hence withHeight below.
    juce::Font font = face != nullptr ? juce::Font(face) : juce::Font(height, fallbackStyle);
    return font.withHeight(height).withExtraKerningFactor(kerning);
}
} // namespace

bool load(const juce::File& folder)
{
    auto& f = faces();
    f.regular = loadFace(folder, "rubik-latin-400-normal.woff");
    f.bold = loadFace(folder, "rubik-latin-700-normal.woff");
    return f.regular != nullptr && f.bold != nullptr;
}

juce::Font regular(float height) { return make(faces().regular, height, juce::Font::plain, 0.05f); }
juce::Font bold(float height) { return make(faces().bold, height, juce::Font::bold, 0.075f); }
} // namespace Artwork::Fonts
