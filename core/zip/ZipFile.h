#pragma once

#include "core/Result.h"
#include "core/containers/HeapBlock.h"
#include "core/containers/OwnedPointersArray.h"
#include "core/files/File.h"
#include "core/misc/IntTypes.h"
#include "core/misc/Uncopyable.h"
#include "core/streams/OutputStream.h"
#include "core/text/String.h"

struct zip;

namespace Corvane
{
// Reads a zip archive, from a file or from an image in memory: lists its
// entries and inflates one, found by index or by name, into an OutputStream.
// An archive that cannot be read lists no entries; getStatus() says why.
class ZipFile : private Uncopyable
{
public:
    // One entry of the central directory.
    struct Entry
    {
        ZipFile* zip = nullptr;
        int32 index = 0;
        // UTF-8, with its folder path and forward slashes.
        String name;
        String comment;
        uint64 uncompressedSize = 0;
        uint64 compressedSize = 0;
        uint64 crc32 = 0;
        // 0 stored, 8 deflated.
        int32 method = 0;
        // Seconds since 1970.
        int64 time = 0;
    };

    explicit ZipFile(const File& archiveFile);
    // The image is copied: the block may go once the ZipFile is made.
    explicit ZipFile(const HeapBlock<unsigned char>& image);
    virtual ~ZipFile();

    int getNumEntries() const noexcept { return entries.size(); }
    // position must lie in 0 .. getNumEntries() - 1.
    const Entry* getEntry(int position) const;
    // Byte-exact match, or null.
    const Entry* getEntry(const String& name) const;

    // "KO" for an index the archive does not have; a clear message for an
    // entry that cannot be inflated (corrupt data, bad checksum) or that is
    // larger than maximumBytes, the most the caller has a use for (nothing
    // past it is inflated); otherwise the stream's status after the one write
    // of the whole entry.
    Result extractEntry(int index, OutputStream& out, uint64 maximumBytes);
    // "File not found" for a name the archive does not hold.
    Result extractEntry(const String& name, OutputStream& out, uint64 maximumBytes);

    // Inflates no more than the first `bytes` of the entry into destination
    // (a header, read without the whole entry); the count read, or -1 for an
    // index the archive does not have or data that cannot be read. The
    // checksum covers the whole entry and so is not checked.
    int64 readEntryStart(int index, void* destination, uint64 bytes);

    // "OK", or why the archive could not be opened.
    const Result& getStatus() const noexcept { return status; }

private:
    void listEntries();
    Result failure(const String& entryName, const char* reason) const;

    File file;
    OwnedPointersArray<Entry> entries;
    ::zip* archive = nullptr;
    Result status;
};
} // namespace Corvane
