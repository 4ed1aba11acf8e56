// The JUCE half of the resource store: decoding the extracted bytes into
// images through JUCE's image cache.
#include "cabinet/resources/PraxelResourceLoader.h"

#include "framework/descriptors/PluginProperties.h"

#include <juce_graphics/juce_graphics.h>

juce::Image PraxelResourceLoader::getImage(const Corvane::String& archiveName, const Corvane::String& entryName)
{
    PluginProperties::getInstance();
    return getImageFromArchive(PluginProperties::getResourceArchiveFolder(), archiveName, entryName);
}

juce::Image PraxelResourceLoader::getImageFromArchive(const Corvane::File& folder, const Corvane::String& archiveName,
                                                      const Corvane::String& entryName)
{
    const Corvane::HeapBlock<unsigned char>* block = getEntryData(folder, archiveName, entryName);
    if (block == nullptr || block->getData() == nullptr || block->getSize() <= 0)
        return {};
    return juce::ImageCache::getFromMemory(block->getData(), static_cast<int>(block->getSize()));
}
