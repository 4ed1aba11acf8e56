// The JUCE half of the resource store: pictures of the extracted entries,
// decoded on first use through the process's picture cache.
#include "cabinet/resources/PraxelResourceLoader.h"
#include "cabinet/resources_juce/PictureCache.h"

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
    return PictureCache::getInstance().getPicture(getArchive(folder, archiveName), entryName);
}
