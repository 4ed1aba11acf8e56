#pragma once

#include "tools/artwork/ArtworkEntry.h"

// The pictures of each group of archives, each archive's "Selector.png" last.
namespace Artwork
{
std::vector<Entry> stompboxEntries();
std::vector<Entry> amplifierEntries();
std::vector<Entry> rackEffectEntries();
std::vector<Entry> productEntries();
// The main editor's pictures, also in the product archive.
std::vector<Entry> editorEntries();
// The footer's, the tuner's and the tempo popup's pictures, also in the product archive.
std::vector<Entry> footerEntries();

// The two application icons, 512 and 256 pixels wide, as PNG files.
struct AppIcon
{
    std::string fileName;
    int size;
};
std::vector<AppIcon> appIcons();
juce::Image renderAppIcon(int size);
} // namespace Artwork
