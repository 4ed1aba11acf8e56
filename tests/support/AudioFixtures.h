#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

// Builders of small WAV and AIFF images, written byte by byte from the
// published layouts so that the reader is checked against an independent
// encoder.
namespace AudioFixtures
{
inline std::string le(std::uint64_t value, int bytes)
{
    std::string s;
    for (int i = 0; i < bytes; ++i)
        s.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
    return s;
}

inline std::string be(std::uint64_t value, int bytes)
{
    std::string s;
    for (int i = bytes - 1; i >= 0; --i)
        s.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
    return s;
}

inline std::string floatBits(float f, bool bigEndian)
{
    std::uint32_t bits;
    std::memcpy(&bits, &f, 4);
    return bigEndian ? be(bits, 4) : le(bits, 4);
}

inline std::string chunk(const char* id, const std::string& body, bool bigEndian)
{
    std::string s = std::string(id, 4) + (bigEndian ? be(body.size(), 4) : le(body.size(), 4)) + body;
    if (body.size() % 2 != 0)
        s.push_back('\0');
    return s;
}

struct WavSpec
{
    std::uint16_t tag = 1;
    std::uint16_t channels = 1;
    std::uint32_t rate = 48000;
    std::uint16_t bits = 16;
    int blockAlign = -1;              // -1: channels * bytes per sample
    bool extensible = false;
    std::uint32_t channelMask = 0;
    std::string chunksBeforeFormat;   // whole chunks, placed before "fmt "
    long dataSizeOverride = -1;       // -1: the real size
    bool withData = true;
};

inline std::string wav(const WavSpec& spec, const std::string& samples)
{
    const int bytesPerSample = (spec.bits - 1) / 8 + 1;
    const int align = spec.blockAlign >= 0 ? spec.blockAlign : spec.channels * bytesPerSample;
    std::string fmt = le(spec.extensible ? 0xFFFE : spec.tag, 2) + le(spec.channels, 2) + le(spec.rate, 4)
                      + le(static_cast<std::uint64_t>(spec.rate) * align, 4) + le(align, 2) + le(spec.bits, 2);
    if (spec.extensible)
    {
        // cbSize, valid bits, mask, then the sub-format GUID (tag first).
        fmt += le(22, 2) + le(spec.bits, 2) + le(spec.channelMask, 4) + le(spec.tag, 2)
               + std::string("\x00\x00\x00\x00\x10\x00\x80\x00\x00\xAA\x00\x38\x9B\x71", 14);
    }
    std::string body = "WAVE" + spec.chunksBeforeFormat + chunk("fmt ", fmt, false);
    if (spec.withData)
    {
        if (spec.dataSizeOverride >= 0)
            body += "data" + le(static_cast<std::uint64_t>(spec.dataSizeOverride), 4) + samples;
        else
            body += chunk("data", samples, false);
    }
    return "RIFF" + le(body.size(), 4) + body;
}

// A 32-bit float WAV image of interleaved frames; the header's rate is written
// as given, 0 included.
inline std::string floatWav(const std::vector<float>& interleaved, int channels, std::uint32_t rate)
{
    WavSpec spec;
    spec.tag = 3;
    spec.channels = static_cast<std::uint16_t>(channels);
    spec.rate = rate;
    spec.bits = 32;
    std::string samples;
    for (float s : interleaved)
        samples += floatBits(s, false);
    return wav(spec, samples);
}

// The 80-bit extended float of AIFF headers, for finite positive values and 0.
inline std::string extended(double value)
{
    if (value == 0.0)
        return std::string(10, '\0');
    int exponent = 0;
    const double mantissa = std::frexp(std::fabs(value), &exponent); // value = m * 2^e, m in [0.5, 1)
    const auto bits = static_cast<std::uint64_t>(std::ldexp(mantissa, 64));
    const std::uint64_t signAndExponent = (value < 0 ? 0x8000u : 0u) | static_cast<std::uint64_t>(exponent - 1 + 16383);
    return be(signAndExponent, 2) + be(bits, 8);
}

struct AiffSpec
{
    bool aifc = false;
    const char* compression = "NONE";
    std::uint16_t channels = 1;
    std::uint16_t bits = 16;
    std::string rate = extended(44100.0);
    long framesOverride = -1;
    std::uint32_t offset = 0;
};

inline std::string aiff(const AiffSpec& spec, const std::string& samples)
{
    const int bytesPerSample = (spec.bits - 1) / 8 + 1;
    const std::uint64_t frames = spec.framesOverride >= 0 ? static_cast<std::uint64_t>(spec.framesOverride)
                                                          : samples.size() / bytesPerSample / spec.channels;
    std::string comm = be(spec.channels, 2) + be(frames, 4) + be(spec.bits, 2) + spec.rate;
    if (spec.aifc)
        comm += std::string(spec.compression, 4) + "\x00";
    std::string body = spec.aifc ? "AIFC" : "AIFF";
    if (spec.aifc)
        body += chunk("FVER", be(0xA2805140u, 4), true);
    body += chunk("COMM", comm, true);
    body += chunk("SSND", be(spec.offset, 4) + be(0, 4) + std::string(spec.offset, '\x7F') + samples, true);
    return "FORM" + be(body.size(), 4) + body;
}
} // namespace AudioFixtures
