#pragma once

#include "core/misc/IntTypes.h"

#include <cstdio>

namespace Corvane
{
// Bounded reading of an audio file's bytes, from an open C stream or from a
// caller's memory, so that the WAV and AIFF readers never read past the data
// whatever a header claims.
class AudioByteSource
{
public:
    explicit AudioByteSource(std::FILE* stream);
    AudioByteSource(const char* data, uint64 size);

    // True only when all n bytes were read.
    bool read(void* destination, uint64 n);
    bool seek(uint64 offset);
    bool skip(uint64 n);
    uint64 tell() const noexcept { return position; }
    uint64 size() const noexcept { return total; }
    uint64 remaining() const noexcept { return position < total ? total - position : 0; }

    bool readId(char id[4]) { return read(id, 4); }
    bool readLE16(uint32& value);
    bool readLE32(uint32& value);
    bool readBE16(uint32& value);
    bool readBE32(uint32& value);

private:
    std::FILE* stream = nullptr;
    const char* memory = nullptr;
    uint64 total = 0;
    uint64 position = 0;
};
} // namespace Corvane
