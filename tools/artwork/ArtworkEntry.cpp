/*
 * Collects the picture entries of all groups and turns an entry into pixels. render() stacks the
 * frames in one image, and toRGBA() turns such an image into plain bytes for the PNG encoder.
 */
#include "tools/artwork/ArtworkEntry.h"

#include "tools/artwork/ArtworkTables.h"

namespace Artwork
{
std::vector<Entry> allEntries()
{
    std::vector<Entry> all = productEntries();
    // The list's elements are const, so each group is copied; the moves below then empty that
    // copy.
    for (auto group : {editorEntries(), stompboxEntries(), amplifierEntries(), rackEffectEntries(), footerEntries()})
        for (auto& entry : group)
            all.push_back(std::move(entry));
    return all;
}

juce::Image render(const Entry& entry)
{
    juce::Image image(juce::Image::ARGB, entry.width, entry.height * entry.frames, true, juce::SoftwareImageType());
    juce::Graphics g(image);
    for (int index = 0; index < entry.frames; ++index)
    {
        juce::Graphics::ScopedSaveState state(g);
        // Each frame draws from its own (0, 0). The saved state undoes the shift, so offsets do
        // not add up, and the clip keeps a frame out of its neighbours.
        g.setOrigin(0, index * entry.height);
        g.reduceClipRegion(0, 0, entry.width, entry.height);
        entry.draw(g, Frame{index, entry.frames, static_cast<float>(entry.width), static_cast<float>(entry.height)});
    }
    return image;
}

std::vector<std::uint8_t> toRGBA(const juce::Image& image)
{
    // The image must be ARGB, as render() makes it, because pixels are read as PixelARGB below.
    const juce::Image::BitmapData pixels(image, juce::Image::BitmapData::readOnly);
    std::vector<std::uint8_t> rgba(static_cast<size_t>(image.getWidth()) * static_cast<size_t>(image.getHeight()) * 4);
    size_t at = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
        {
            // JUCE keeps colours premultiplied; PNG wants them straight.
            auto pixel = *reinterpret_cast<const juce::PixelARGB*>(pixels.getPixelPointer(x, y));
            pixel.unpremultiply();
            rgba[at++] = pixel.getRed();
            rgba[at++] = pixel.getGreen();
            rgba[at++] = pixel.getBlue();
            rgba[at++] = pixel.getAlpha();
        }
    return rgba;
}
} // namespace Artwork
