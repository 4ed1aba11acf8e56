#include "core/streams/MemoryOutputStream.h"
#include "core/zip/ZipFile.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

// Any bytes, opened as an archive image, must list and extract (or refuse)
// every entry without crashing; an extraction that succeeds delivers exactly
// the size the directory announced.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Corvane::HeapBlock<unsigned char> image(static_cast<Corvane::int64>(size));
    if (size > 0)
        std::memcpy(image.getData(), data, size);
    Corvane::ZipFile zip(image);
    // Every entry is tried whatever size it declares: the limit, not a skip,
    // keeps a declared gigabyte from being inflated.
    constexpr Corvane::uint64 limit = 1u << 20;
    for (int i = 0; i < zip.getNumEntries() && i < 64; ++i)
    {
        const Corvane::ZipFile::Entry* entry = zip.getEntry(i);
        Corvane::HeapBlock<unsigned char> block;
        Corvane::MemoryOutputStream out(block);
        const bool ok = zip.extractEntry(entry->index, out, limit).ok;
        if (ok && (static_cast<Corvane::uint64>(out.getPosition()) != entry->uncompressedSize || entry->uncompressedSize > limit))
            std::abort();
        if (! ok && out.getPosition() != 0)
            std::abort();
    }
    Corvane::HeapBlock<unsigned char> block;
    Corvane::MemoryOutputStream out(block);
    zip.extractEntry(zip.getNumEntries(), out, limit);
    zip.extractEntry(Corvane::String("missing"), out, limit);
    return 0;
}
