#pragma once

#include "core/containers/HashMap.h"
#include "core/containers/HeapBlock.h"
#include "core/containers/OwnedPointersArray.h"
#include "core/files/File.h"
#include "core/misc/Uncopyable.h"
#include "core/text/String.h"
#include "core/threads/CriticalSection.h"
#include "core/zip/ZipFile.h"

namespace juce
{
class Image;
}

// Serves the pictures of the user interface from the image archives of the
// resources folder (".rsc" zip archives, one named after the product, one
// after each model). An archive is opened by the first request that names
// it and an entry extracted by the first request for it; both stay until
// exit, so the bytes handed out stay valid. Safe to call from any thread.
class PraxelResourceLoader : private Corvane::Uncopyable
{
public:
    // One opened archive and the entries extracted from it so far.
    class Archive : private Corvane::Uncopyable
    {
    public:
        // The most an entry (an image of the interface; the largest shipped
        // is about 23 MB) is inflated to; a larger one yields an empty block.
        static constexpr Corvane::uint64 maximumEntryBytes = 64u << 20;

        // preload extracts every entry at once.
        Archive(const Corvane::File& file, bool preload);

        // The entry's bytes, extracted on first use; null when the archive
        // has no such entry (asked again next time). An entry that fails to
        // extract yields its empty or partial block from then on.
        const Corvane::HeapBlock<unsigned char>* getEntryData(const Corvane::String& name);

    private:
        Corvane::HeapBlock<unsigned char>* extract(const Corvane::String& name);

        Corvane::ZipFile zip;
        Corvane::HashMap<Corvane::String, Corvane::HeapBlock<unsigned char>*> entriesByName;
        Corvane::OwnedPointersArray<Corvane::HeapBlock<unsigned char>> blocks;
        Corvane::CriticalSection lock;
    };

    PraxelResourceLoader() = default;

    static PraxelResourceLoader& getInstance();

    // The archive "<folder>/<archiveName>.rsc", opened once; a missing file
    // gives an archive without entries, registered under the name all the
    // same. Names are compared exactly.
    Archive* getArchive(const Corvane::File& folder, const Corvane::String& archiveName);

    const Corvane::HeapBlock<unsigned char>* getEntryData(const Corvane::File& folder, const Corvane::String& archiveName,
                                                          const Corvane::String& entryName);

    // Decoded pictures (built with JUCE only): an empty image for anything
    // missing or undecodable. getImage reads the product's resources folder.
    juce::Image getImage(const Corvane::String& archiveName, const Corvane::String& entryName);
    juce::Image getImageFromArchive(const Corvane::File& folder, const Corvane::String& archiveName,
                                    const Corvane::String& entryName);

private:
    Corvane::HashMap<Corvane::String, Archive*> archivesByName;
    Corvane::OwnedPointersArray<Archive> archives;
    Corvane::CriticalSection lock;
};
