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
    for (int i = 0; i < zip.getNumEntries() && i < 64; ++i)
    {
        const Corvane::ZipFile::Entry* entry = zip.getEntry(i);
        if (entry->uncompressedSize > (1u << 24))
            continue;
        Corvane::HeapBlock<unsigned char> block;
        Corvane::MemoryOutputStream out(block);
        if (zip.extractEntry(entry->index, out).ok && static_cast<Corvane::uint64>(out.getPosition()) != entry->uncompressedSize)
            std::abort();
    }
    Corvane::HeapBlock<unsigned char> block;
    Corvane::MemoryOutputStream out(block);
    zip.extractEntry(zip.getNumEntries(), out);
    zip.extractEntry(Corvane::String("missing"), out);
    return 0;
}
