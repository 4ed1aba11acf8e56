#include "cabinet/resources/PraxelResourceLoader.h"

#include "core/streams/MemoryOutputStream.h"
#include "core/threads/ScopedLock.h"
#include "framework/descriptors/PluginProperties.h"

#include <mutex>

using namespace Corvane;

namespace
{
// Opening an archive reads its entries' times through the C library's time
// zone state, whose own lock the thread checker cannot see: the loader
// opens one archive at a time, which costs nothing next to the reading.
std::mutex& archiveOpening()
{
    static std::mutex opening;
    return opening;
}
} // namespace

PraxelResourceLoader::Archive::Archive(const File& archiveFile, bool preload)
    : file(archiveFile), zip(archiveFile), preloaded(preload)
{
    if (! preload)
        return;
    for (int i = 0; i < zip.getNumEntries(); ++i)
    {
        const String name = zip.getEntry(i)->name;
        if (! kept.containsKey(name))
            kept.set(name, extract(name));
    }
}

PraxelResourceLoader::Bytes PraxelResourceLoader::Archive::extract(const String& name)
{
    auto block = std::make_shared<HeapBlock<unsigned char>>();
    MemoryOutputStream stream(*block);
    // The entry is written whole or not at all: a failure leaves the block empty.
    zip.extractEntry(name, stream, maximumEntryBytes);
    return block;
}

PraxelResourceLoader::Bytes PraxelResourceLoader::Archive::getEntryData(const String& name)
{
    // libzip's archive is not shared between threads.
    const ScopedLock hold(lock);
    if (preloaded)
        return kept.containsKey(name) ? kept.get(name) : nullptr;
    if (zip.getEntry(name) == nullptr)
        return nullptr;
    return extract(name);
}

int64 PraxelResourceLoader::Archive::readEntryStart(const String& name, void* destination, uint64 bytes)
{
    // Pictures are decoded on several threads at once: one that finds the
    // archive busy reads through a handle of its own rather than wait.
    if (! lock.tryEnter())
    {
        std::unique_lock<std::mutex> opening(archiveOpening());
        ZipFile own(file);
        opening.unlock();
        const ZipFile::Entry* entry = own.getEntry(name);
        return entry != nullptr ? own.readEntryStart(entry->index, destination, bytes) : -1;
    }
    const ZipFile::Entry* entry = zip.getEntry(name);
    const int64 read = entry != nullptr ? zip.readEntryStart(entry->index, destination, bytes) : -1;
    lock.exit();
    return read;
}

PraxelResourceLoader& PraxelResourceLoader::getInstance()
{
    static PraxelResourceLoader instance;
    return instance;
}

std::shared_ptr<PraxelResourceLoader::Archive> PraxelResourceLoader::getArchive(const File& folder, const String& archiveName)
{
    const ScopedLock hold(lock);
    if (archivesByName.containsKey(archiveName))
        return archivesByName.get(archiveName);
    const File file(folder.getFullPathName() + "/" + archiveName + "." + PluginProperties::getResourceArchiveExtension());
    const std::lock_guard<std::mutex> opening(archiveOpening());
    auto archive = std::make_shared<Archive>(file, false);
    archivesByName.set(archiveName, archive);
    return archive;
}

PraxelResourceLoader::Bytes PraxelResourceLoader::getEntryData(const File& folder, const String& archiveName,
                                                               const String& entryName)
{
    return getArchive(folder, archiveName)->getEntryData(entryName);
}
