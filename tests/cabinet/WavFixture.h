#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace CabinetTest
{
// A 32-bit float WAV file image: interleaved frames, any channel count and
// rate (the header's rate is written as given, 0 included).
inline std::string floatWav(const std::vector<float>& interleaved, int channels, std::uint32_t rate)
{
    std::string out;
    auto u32 = [&](std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
            out.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
    };
    auto u16 = [&](std::uint16_t v) {
        out.push_back(static_cast<char>(v & 0xff));
        out.push_back(static_cast<char>(v >> 8));
    };
    const auto dataBytes = static_cast<std::uint32_t>(interleaved.size() * 4);
    out += "RIFF";
    u32(36 + dataBytes);
    out += "WAVEfmt ";
    u32(16);
    u16(3);
    u16(static_cast<std::uint16_t>(channels));
    u32(rate);
    u32(rate * static_cast<std::uint32_t>(channels) * 4);
    u16(static_cast<std::uint16_t>(channels * 4));
    u16(32);
    out += "data";
    u32(dataBytes);
    for (float s : interleaved)
    {
        std::uint32_t bits;
        static_assert(sizeof bits == sizeof s);
        __builtin_memcpy(&bits, &s, 4);
        u32(bits);
    }
    return out;
}
} // namespace CabinetTest
