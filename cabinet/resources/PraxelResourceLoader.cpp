#include "cabinet/resources/PraxelResourceLoader.h"

#include "core/streams/MemoryOutputStream.h"
#include "core/threads/ScopedLock.h"
#include "framework/descriptors/PluginProperties.h"

using namespace Corvane;

PraxelResourceLoader::Archive::Archive(const File& file, bool preload) : zip(file)
{
    if (! preload)
        return;
    for (int i = 0; i < zip.getNumEntries(); ++i)
    {
        const String name = zip.getEntry(i)->name;
        if (! entriesByName.containsKey(name))
            extract(name);
    }
}

HeapBlock<unsigned char>* PraxelResourceLoader::Archive::extract(const String& name)
{
    auto* block = new HeapBlock<unsigned char>();
    MemoryOutputStream stream(*block);
    zip.extractEntry(name, stream, maximumEntryBytes);
    blocks.add(block);
    entriesByName.set(name, block);
    return block;
}

const HeapBlock<unsigned char>* PraxelResourceLoader::Archive::getEntryData(const String& name)
{
    // Every lookup holds the lock: an insertion may rehash the map.
    const ScopedLock hold(lock);
    if (entriesByName.containsKey(name))
        return entriesByName.get(name);
    if (zip.getEntry(name) == nullptr)
        return nullptr;
    return extract(name);
}

PraxelResourceLoader& PraxelResourceLoader::getInstance()
{
    static PraxelResourceLoader instance;
    return instance;
}

PraxelResourceLoader::Archive* PraxelResourceLoader::getArchive(const File& folder, const String& archiveName)
{
    const ScopedLock hold(lock);
    if (archivesByName.containsKey(archiveName))
        return archivesByName.get(archiveName);
    const File file(folder.getFullPathName() + "/" + archiveName + "." + PluginProperties::getResourceArchiveExtension());
    auto* archive = new Archive(file, false);
    archives.add(archive);
    archivesByName.set(archiveName, archive);
    return archive;
}

const HeapBlock<unsigned char>* PraxelResourceLoader::getEntryData(const File& folder, const String& archiveName,
                                                                   const String& entryName)
{
    return getArchive(folder, archiveName)->getEntryData(entryName);
}
