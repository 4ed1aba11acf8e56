#pragma once

#include "cabinet/resources/PraxelResourceLoader.h"

#include <juce_graphics/juce_graphics.h>

// The build's generated image archives, read through a loader of their own:
// the process-wide one serves this binary's fixture archives. One loader for
// the whole binary, never destroyed before exit: JUCE's image cache keys
// decoded pictures by the address of their bytes, so bytes freed and reused
// by a later loader would bring back a stale picture.
namespace UiTest
{
inline juce::Image loadGeneratedImage(const char* archive, const char* entry)
{
    static PraxelResourceLoader loader;
    static const Corvane::File folder{Corvane::String(BRELANZA_GENERATED_RESOURCES_DIR)};
    return loader.getImageFromArchive(folder, Corvane::String(archive), Corvane::String(entry));
}
} // namespace UiTest
