/*
 * Builds a WAV file in memory: a 44-byte header, then the samples. The helpers write integers byte
 * by byte, lowest first, so the result is little-endian on every machine.
 */
#include "tools/cabinets/generator/WavWriter.h"

#include <cstdint>
#include <cstring>

namespace Corvane::generator
{
namespace
{
void put32(std::vector<unsigned char>& out, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<unsigned char>(v >> (8 * i)));
}

void put16(std::vector<unsigned char>& out, std::uint16_t v)
{
    out.push_back(static_cast<unsigned char>(v));
    out.push_back(static_cast<unsigned char>(v >> 8));
}

void putTag(std::vector<unsigned char>& out, const char* tag)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<unsigned char>(tag[i]));
}
} // namespace

std::vector<unsigned char> WavWriter::encodeMonoFloat(const std::vector<float>& samples, int sampleRate)
{
    const auto dataBytes = static_cast<std::uint32_t>(samples.size() * 4);
    std::vector<unsigned char> out;
    out.reserve(44 + dataBytes);
    putTag(out, "RIFF");
    // Counts what follows this field: 36 more header bytes plus the data. Two samples give 44 in a
    // file of 52 bytes.
    put32(out, 36 + dataBytes);
    putTag(out, "WAVE");
    putTag(out, "fmt ");
    put32(out, 16);
    // Format 3 is IEEE float; the next field is the single channel.
    put16(out, 3);
    put16(out, 1);
    put32(out, static_cast<std::uint32_t>(sampleRate));
    // Bytes per second at 4 bytes a sample: 192000 for a rate of 48000.
    put32(out, static_cast<std::uint32_t>(sampleRate) * 4);
    put16(out, 4);
    put16(out, 32);
    putTag(out, "data");
    put32(out, dataBytes);
    for (float s : samples)
    {
        std::uint32_t bits;
        // Takes the bit pattern unchanged, with no numeric conversion.
        std::memcpy(&bits, &s, 4);
        put32(out, bits);
    }
    return out;
}
} // namespace Corvane::generator
