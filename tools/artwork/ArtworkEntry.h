#pragma once

#include <juce_graphics/juce_graphics.h>

#include <functional>
#include <string>
#include <vector>

namespace Artwork
{
// The frame being drawn, in pixels of that frame.
struct Frame
{
    int index = 0;
    int count = 1;
    float width = 0;
    float height = 0;

    // 0 at the first frame, 1 at the last.
    float position() const { return count > 1 ? static_cast<float>(index) / static_cast<float>(count - 1) : 0.0f; }
    bool isSecond() const { return index == 1; }
    juce::Rectangle<float> bounds() const { return {0.0f, 0.0f, width, height}; }
};

using DrawFunction = std::function<void(juce::Graphics&, const Frame&)>;

// One picture of an image archive: frames of width x height stacked
// vertically, frame 0 at the top.
struct Entry
{
    std::string archive;
    std::string name;
    int frames = 1;
    int width = 0;
    int height = 0;
    DrawFunction draw;
};

// Every picture the product ships, grouped by archive, archives in a fixed order.
std::vector<Entry> allEntries();

// The picture with all its frames, on a transparent ground.
juce::Image render(const Entry& entry);

// Straight-alpha RGBA rows, as the PNG encoder takes them.
std::vector<std::uint8_t> toRGBA(const juce::Image& image);
} // namespace Artwork
