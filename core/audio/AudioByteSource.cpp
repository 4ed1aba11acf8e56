/*
 * Gives the audio readers one cursor over either a C stream or a block of memory; a null memory
 * pointer means the stream. The skip and integer readers are built on read and seek, which check
 * against total before touching the data and move position only on success. Neither the stream nor
 * the memory is owned here.
 */
#include "core/audio/AudioByteSource.h"

#include <cstring>

namespace Corvane
{
AudioByteSource::AudioByteSource(std::FILE* s) : stream(s)
{
    // If the stream cannot seek to its end, total stays 0 and every read of one byte or more
    // fails.
    if (std::fseek(stream, 0, SEEK_END) == 0)
    {
        const long end = std::ftell(stream);
        total = end > 0 ? static_cast<uint64>(end) : 0;
    }
    std::fseek(stream, 0, SEEK_SET);
}

AudioByteSource::AudioByteSource(const char* data, uint64 n) : memory(data), total(n) {}

bool AudioByteSource::read(void* destination, uint64 n)
{
    if (n > remaining())
        return false;
    if (memory != nullptr)
        std::memcpy(destination, memory + position, static_cast<std::size_t>(n));
    else if (std::fread(destination, 1, static_cast<std::size_t>(n), stream) != n)
        return false;
    position += n;
    return true;
}

bool AudioByteSource::seek(uint64 offset)
{
    if (offset > total)
        return false;
    if (memory == nullptr && std::fseek(stream, static_cast<long>(offset), SEEK_SET) != 0)
        return false;
    position = offset;
    return true;
}

// The check comes first, so position + n cannot wrap around.
bool AudioByteSource::skip(uint64 n) { return n <= remaining() && seek(position + n); }

bool AudioByteSource::readLE16(uint32& value)
{
    unsigned char b[2];
    if (! read(b, 2))
        return false;
    value = static_cast<uint32>(b[0] | (b[1] << 8));
    return true;
}

bool AudioByteSource::readLE32(uint32& value)
{
    unsigned char b[4];
    if (! read(b, 4))
        return false;
    // Each byte is widened before shifting: a byte of 0x80 or more shifted by 24 would not fit a
    // signed int.
    value = static_cast<uint32>(b[0]) | (static_cast<uint32>(b[1]) << 8) | (static_cast<uint32>(b[2]) << 16)
            | (static_cast<uint32>(b[3]) << 24);
    return true;
}

bool AudioByteSource::readBE16(uint32& value)
{
    unsigned char b[2];
    if (! read(b, 2))
        return false;
    value = static_cast<uint32>((b[0] << 8) | b[1]);
    return true;
}

bool AudioByteSource::readBE32(uint32& value)
{
    unsigned char b[4];
    if (! read(b, 4))
        return false;
    value = (static_cast<uint32>(b[0]) << 24) | (static_cast<uint32>(b[1]) << 16) | (static_cast<uint32>(b[2]) << 8)
            | static_cast<uint32>(b[3]);
    return true;
}
} // namespace Corvane
