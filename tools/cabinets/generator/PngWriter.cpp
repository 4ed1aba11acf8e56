/*
 * Encodes a pixel buffer as a complete PNG byte stream in memory. encodeRGBA writes the signature
 * and header, puts a filter byte before each row, has storedZlib wrap the rows, and passes each
 * part to putChunk, which appends a CRC over it. The calls share only the CRC table, built once on
 * first use.
 */
#include "tools/cabinets/generator/PngWriter.h"

#include <algorithm>
#include <array>
#include <cstddef>

namespace Corvane::generator
{
namespace
{
void putBig32(std::vector<unsigned char>& out, std::uint32_t v)
{
    for (int i = 3; i >= 0; --i)
        out.push_back(static_cast<unsigned char>(v >> (8 * i)));
}

void putChunk(std::vector<unsigned char>& out, const char* type, const std::vector<unsigned char>& body)
{
    // The length counts the body alone, while the CRC below also covers the four type bytes; that
    // is why the two are joined first.
    putBig32(out, static_cast<std::uint32_t>(body.size()));
    std::vector<unsigned char> typed(type, type + 4);
    typed.insert(typed.end(), body.begin(), body.end());
    out.insert(out.end(), typed.begin(), typed.end());
    putBig32(out, PngWriter::crc32(typed.data(), typed.size()));
}

// Splits the data into stored blocks of at most 65535 bytes, the most a 16-bit length can hold.
// 70000 bytes become blocks of 65535 and 4465, with only the second flagged as last. The do-while
// still emits one final block for empty input, which a valid stream needs.
std::vector<unsigned char> storedZlib(const std::vector<unsigned char>& raw)
{
    std::vector<unsigned char> out { 0x78, 0x01 };
    std::size_t pos = 0;
    do
    {
        const std::size_t n = std::min<std::size_t>(65535, raw.size() - pos);
        const bool last = pos + n == raw.size();
        out.push_back(last ? 1 : 0);
        // Block lengths are little-endian and followed by their ones' complement, unlike the
        // big-endian checksum at the end.
        out.push_back(static_cast<unsigned char>(n));
        out.push_back(static_cast<unsigned char>(n >> 8));
        out.push_back(static_cast<unsigned char>(~n));
        out.push_back(static_cast<unsigned char>((~n) >> 8));
        out.insert(out.end(), raw.begin() + static_cast<std::ptrdiff_t>(pos), raw.begin() + static_cast<std::ptrdiff_t>(pos + n));
        pos += n;
    } while (pos < raw.size());

    // Adler-32 over the uncompressed bytes. Reducing at each step keeps both sums below 65521, so
    // b fits in the upper 16 bits.
    std::uint32_t a = 1, b = 0;
    for (unsigned char c : raw)
    {
        a = (a + c) % 65521;
        b = (b + a) % 65521;
    }
    putBig32(out, (b << 16) | a);
    return out;
}
} // namespace

std::uint32_t PngWriter::crc32(const unsigned char* data, std::size_t size, std::uint32_t crc)
{
    static const auto table = [] {
        std::array<std::uint32_t, 256> t {};
        for (std::uint32_t n = 0; n < 256; ++n)
        {
            std::uint32_t c = n;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xedb88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    // The inversions here and on return cancel out between calls, so an earlier result passed as
    // crc continues the sum over the next piece.
    crc = ~crc;
    for (std::size_t i = 0; i < size; ++i)
        crc = table[(crc ^ data[i]) & 0xff] ^ (crc >> 8);
    return ~crc;
}

std::vector<unsigned char> PngWriter::encodeRGBA(const std::vector<std::uint8_t>& rgba, int width, int height)
{
    std::vector<unsigned char> out { 0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n' };
    std::vector<unsigned char> header;
    putBig32(header, static_cast<std::uint32_t>(width));
    putBig32(header, static_cast<std::uint32_t>(height));
    // Eight bits per channel, colour type 6 (RGBA), the standard compression and filter methods,
    // no interlacing.
    header.insert(header.end(), { 8, 6, 0, 0, 0 });
    putChunk(out, "IHDR", header);

    std::vector<unsigned char> raw;
    const auto rowBytes = static_cast<std::size_t>(width) * 4;
    raw.reserve((rowBytes + 1) * static_cast<std::size_t>(height));
    for (int y = 0; y < height; ++y)
    {
        // Filter type 0 leaves the row unchanged; a row of 2 pixels therefore takes 9 bytes.
        raw.push_back(0);
        const auto* row = rgba.data() + static_cast<std::size_t>(y) * rowBytes;
        raw.insert(raw.end(), row, row + rowBytes);
    }
    putChunk(out, "IDAT", storedZlib(raw));
    putChunk(out, "IEND", {});
    return out;
}
} // namespace Corvane::generator
