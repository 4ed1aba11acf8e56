#pragma once

#include "cabinet/resources/PraxelResourceLoader.h"

#include <juce_graphics/juce_graphics.h>

// Large pictures in memory the system takes back at once: their pixels in a
// mapping of their own, unmapped when the picture goes, whatever the
// allocator (and its per-thread arenas, which keep freed memory) would keep.
namespace PictureDecoding
{
// Below this a picture's pixels come from the allocator like any other.
constexpr long long mappedPictureBytes = 128 << 10;

// Bytes in a mapping of their own; the pages never written cost no memory.
class MappedBytes
{
public:
    explicit MappedBytes(size_t capacity);
    ~MappedBytes();
    MappedBytes(const MappedBytes&) = delete;
    MappedBytes& operator=(const MappedBytes&) = delete;

    // Null when the mapping failed.
    unsigned char* data() const noexcept { return bytes; }
    size_t size() const noexcept { return capacity; }
    // Gives back the pages past the first count bytes.
    void keepFirst(size_t count);

private:
    unsigned char* bytes = nullptr;
    size_t capacity = 0;
};

// A cleared picture, mapped when large.
juce::Image blankPicture(juce::Image::PixelFormat format, int width, int height);

// The PNG's pixels as JUCE's own decoder gives them (ARGB premultiplied
// when the file has alpha or a transparency chunk, RGB otherwise), without
// its whole-picture buffer; null when the bytes are no PNG this reads.
juce::Image decodePng(const void* data, size_t size);

// The entry decoded: a PNG as above, any other picture JUCE reads through
// JUCE; the entry's bytes are read into a mapping and go with it. Null for
// a missing entry or one that is no picture. Any thread.
juce::Image decodeEntry(PraxelResourceLoader::Archive& archive, const Corvane::String& entry);
} // namespace PictureDecoding
