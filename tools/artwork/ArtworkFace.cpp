/*
 * Places drawings given in one coordinate system into pictures of another size.
 * drawInDesignUnits() maps a design area onto a whole frame, while makeSelector() builds a square
 * preview by running the draw functions of finished entries again, scaled down.
 */
#include "tools/artwork/ArtworkFace.h"

namespace Artwork
{
namespace
{
// Gives the first entry of that name, or null. The pointer is good only as long as the vector is
// unchanged.
const Entry* find(const std::vector<Entry>& entries, const std::string& name)
{
    for (const auto& entry : entries)
        if (entry.name == name)
            return &entry;
    return nullptr;
}

void drawEntryFrame(juce::Graphics& g, const Entry& entry, int index)
{
    Frame frame{index, entry.frames, static_cast<float>(entry.width), static_cast<float>(entry.height)};
    juce::Graphics::ScopedSaveState state(g);
    g.reduceClipRegion(0, 0, entry.width, entry.height);
    entry.draw(g, frame);
}
} // namespace

void drawInDesignUnits(juce::Graphics& g, const Frame& frame, juce::Rectangle<float> designArea,
                       const std::function<void(juce::Graphics&)>& draw)
{
    juce::Graphics::ScopedSaveState state(g);
    // Moves the area's corner to zero before scaling, so an area that does not start at zero still
    // fills the frame. Width and height scale separately.
    g.addTransform(juce::AffineTransform::translation(-designArea.getX(), -designArea.getY())
                       .scaled(frame.width / designArea.getWidth(), frame.height / designArea.getHeight()));
    draw(g);
}

Entry makeSelector(const std::string& archive, const std::vector<Entry>& entries, const Face& face)
{
    constexpr int size = 256;
    // The draw function keeps its own copy, since the caller goes on to add to its vector.
    const std::vector<Entry> parts = entries;
    return {archive, "Selector.png", 1, size, size, [parts, face](juce::Graphics& g, const Frame&) {
                const auto area = face.designArea;
                // Fits the longer side: 1600 x 900 gives 0.16, so the face is 256 x 144 with 56
                // pixels free above and below.
                const float fit = static_cast<float>(size) / juce::jmax(area.getWidth(), area.getHeight());
                const auto toSelector = juce::AffineTransform::translation(-area.getX(), -area.getY())
                                            .scaled(fit)
                                            .translated((size - area.getWidth() * fit) * 0.5f,
                                                        (size - area.getHeight() * fit) * 0.5f);
                if (const auto* background = find(parts, "Background.png"))
                {
                    juce::Graphics::ScopedSaveState state(g);
                    // First brings the background from its pixels to design units, then takes the
                    // same way to the preview as the controls.
                    g.addTransform(juce::AffineTransform::scale(area.getWidth() / static_cast<float>(background->width),
                                                                area.getHeight() / static_cast<float>(background->height))
                                       .translated(area.getX(), area.getY())
                                       .followedBy(toSelector));
                    drawEntryFrame(g, *background, 0);
                }
                for (const auto& control : face.controls)
                {
                    const auto* entry = find(parts, control.entry);
                    // A control whose picture is not in the list is left out and the rest are
                    // still drawn.
                    if (entry == nullptr)
                        continue;
                    juce::Graphics::ScopedSaveState state(g);
                    // Puts the picture's middle at zero first, so that scaling keeps it centred on
                    // the control's point.
                    g.addTransform(juce::AffineTransform::translation(-entry->width * 0.5f, -entry->height * 0.5f)
                                       .scaled(control.scale)
                                       .translated(control.centre)
                                       .followedBy(toSelector));
                    drawEntryFrame(g, *entry, control.frame);
                }
            }};
}
} // namespace Artwork
