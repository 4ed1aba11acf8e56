#pragma once

#include <cstdint>
#include <vector>

namespace Corvane::generator
{
// Encodes 8-bit RGBA images as PNG with stored (uncompressed) deflate
// blocks: simple, exact, and the archive around it compresses the pixels.
class PngWriter
{
public:
    // rgba holds width x height x 4 bytes, rows from the top.
    static std::vector<unsigned char> encodeRGBA(const std::vector<std::uint8_t>& rgba, int width, int height);
    static std::uint32_t crc32(const unsigned char* data, std::size_t size, std::uint32_t crc = 0);
};
} // namespace Corvane::generator
