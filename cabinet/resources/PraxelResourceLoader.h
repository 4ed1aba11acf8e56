#pragma once

#include "core/containers/HashMap.h"
#include "core/containers/HeapBlock.h"
#include "core/files/File.h"
#include "core/misc/Uncopyable.h"
#include "core/text/String.h"
#include "core/threads/CriticalSection.h"
#include "core/zip/ZipFile.h"

#include <memory>
#include <vector>

namespace juce
{
class Image;
}

// Serves the pictures of the user interface from the image archives of the
// resources folder (".rsc" zip archives, one named after the product, one
// after each model). An archive is opened by the first request that names
// it and stays open until exit; an entry is read from the file when it is
// asked for, and its bytes live as long as the caller holds them, so a
// process keeps no archive in memory. Safe to call from any thread.
class PraxelResourceLoader : private Corvane::Uncopyable
{
public:
    // The bytes of one entry, shared with whoever still reads them.
    using Bytes = std::shared_ptr<const Corvane::HeapBlock<unsigned char>>;

    // One opened archive.
    class Archive : private Corvane::Uncopyable
    {
    public:
        // The most an entry (an image of the interface; the largest shipped
        // is about 23 MB) is inflated to; a larger one yields an empty block.
        static constexpr Corvane::uint64 maximumEntryBytes = 64u << 20;

        // preload reads every entry at once and keeps them all.
        Archive(const Corvane::File& file, bool preload);

        // The entry's bytes, read now (kept ones, for a preloaded archive);
        // null when the archive has no such entry. An entry that fails to
        // extract (a file changed or cut short since it was opened) yields
        // an empty block.
        Bytes getEntryData(const Corvane::String& name);

        // The first bytes of the entry (a picture's header) into
        // destination, without reading the rest; the count read, or -1.
        Corvane::int64 readEntryStart(const Corvane::String& name, void* destination, Corvane::uint64 bytes);

    private:
        Bytes extract(const Corvane::String& name);

        const Corvane::File file;
        Corvane::ZipFile zip;
        Corvane::HashMap<Corvane::String, Bytes> kept;
        bool preloaded = false;
        Corvane::CriticalSection lock;
    };

    PraxelResourceLoader() = default;

    static PraxelResourceLoader& getInstance();

    // The archive "<folder>/<archiveName>.rsc", opened once; a missing file
    // gives an archive without entries, registered under the name all the
    // same. Names are compared exactly. The archive outlives the loader
    // while pictures made from it do.
    std::shared_ptr<Archive> getArchive(const Corvane::File& folder, const Corvane::String& archiveName);

    Bytes getEntryData(const Corvane::File& folder, const Corvane::String& archiveName, const Corvane::String& entryName);

    // Pictures (built with JUCE only), decoded when first drawn and shared
    // through the process's picture cache: an empty image for anything
    // missing or not a picture. getImage reads the product's resources folder.
    juce::Image getImage(const Corvane::String& archiveName, const Corvane::String& entryName);
    juce::Image getImageFromArchive(const Corvane::File& folder, const Corvane::String& archiveName,
                                    const Corvane::String& entryName);

private:
    Corvane::HashMap<Corvane::String, std::shared_ptr<Archive>> archivesByName;
    Corvane::CriticalSection lock;
};
