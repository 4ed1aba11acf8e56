#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <cstdint>
#include <cstdlib>
#include <string>

/** Compressed take files made by the codecs' own encoders, and the header
    fields they lie with once patched. */
namespace TakeFixtures
{
/** Stereo, left a ramp of n/4096 steps and right its negation, exact in 16 bits. */
inline juce::AudioBuffer<float> rampAudio(int frames)
{
    juce::AudioBuffer<float> audio(2, frames);
    for (int i = 0; i < frames; ++i)
    {
        const float v = static_cast<float>((i * 7) % 4096 - 2048) / 4096.0f;
        audio.setSample(0, i, v);
        audio.setSample(1, i, -v);
    }
    return audio;
}

inline bool writeWith(juce::AudioFormat& format, const juce::File& file, const juce::AudioBuffer<float>& audio,
                      double rate, int bits, int quality)
{
    file.deleteFile();
    std::unique_ptr<juce::AudioFormatWriter> writer(format.createWriterFor(
        new juce::FileOutputStream(file), rate, static_cast<unsigned>(audio.getNumChannels()), bits, {}, quality));
    return writer != nullptr && writer->writeFromAudioSampleBuffer(audio, 0, audio.getNumSamples());
}

inline std::string bytesOf(const juce::File& file)
{
    juce::MemoryBlock block;
    file.loadFileAsData(block);
    return std::string(static_cast<const char*>(block.getData()), block.getSize());
}

inline bool writeBytes(const juce::File& file, const std::string& bytes)
{
    return file.replaceWithData(bytes.data(), bytes.size());
}

/** STREAMINFO's 36-bit count of frames set to the most it can say. */
inline std::string flacClaimingMostFrames(std::string flac)
{
    // "fLaC", the block header, then 10 bytes before the rate, channels, width and count.
    flac[21] = static_cast<char>((static_cast<unsigned char>(flac[21]) & 0xf0) | 0x0f);
    for (int i = 22; i < 26; ++i)
        flac[static_cast<size_t>(i)] = '\xff';
    return flac;
}

inline std::uint32_t oggCrc(const std::string& page)
{
    std::uint32_t crc = 0;
    for (unsigned char byte : page)
    {
        crc ^= static_cast<std::uint32_t>(byte) << 24;
        for (int k = 0; k < 8; ++k)
            crc = (crc & 0x80000000u) ? (crc << 1) ^ 0x04c11db7u : crc << 1;
    }
    return crc;
}

/** The last page's position, which gives a seeking reader the length, set to nearly 2^32 frames (JUCE keeps 32 bits of it); its checksum made good. */
inline std::string oggClaimingMostFrames(std::string ogg)
{
    const size_t last = ogg.rfind("OggS");
    std::string page = ogg.substr(last);
    const std::uint64_t granule = 0xfffffff0u;
    for (int i = 0; i < 8; ++i)
        page[static_cast<size_t>(6 + i)] = static_cast<char>((granule >> (8 * i)) & 0xff);
    for (int i = 22; i < 26; ++i)
        page[static_cast<size_t>(i)] = 0;
    const std::uint32_t crc = oggCrc(page);
    for (int i = 0; i < 4; ++i)
        page[static_cast<size_t>(22 + i)] = static_cast<char>((crc >> (8 * i)) & 0xff);
    return ogg.substr(0, last) + page;
}

/** The frame count of the encoder's Xing or Info frame set to 2^31 - 1. */
inline std::string mp3ClaimingMostFrames(std::string mp3)
{
    size_t tag = mp3.find("Xing");
    if (tag == std::string::npos)
        tag = mp3.find("Info");
    if (tag == std::string::npos || tag + 12 > mp3.size() || (mp3[tag + 7] & 1) == 0)
        return {};
    for (int i = 0; i < 4; ++i)
        mp3[tag + 8 + static_cast<size_t>(i)] = i == 0 ? '\x7f' : '\xff';
    return mp3;
}

inline bool haveLame()
{
    return std::system("command -v lame >/dev/null 2>&1") == 0;
}

/** An MP3 of the WAV file through lame at a constant 128 kb/s. */
inline bool encodeMp3(const juce::File& wav, const juce::File& mp3)
{
    const auto command = "lame --quiet -b 128 '" + wav.getFullPathName() + "' '" + mp3.getFullPathName() + "'";
    return std::system(command.toRawUTF8()) == 0;
}

/** Eight MPEG-1 layer III frames, 44.1 kHz at 128 kb/s, in joint stereo with
    intensity stereo on (and mid/side when asked), their side information
    and data noise from the seed: JUCE's own decoder reads and writes past its
    576-sample arrays on every such stream. */
inline std::string intensityStereoFrames(std::uint32_t seed, bool midSide)
{
    std::uint32_t x = seed * 2654435761u + 1u;
    auto next = [&x] {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        return x;
    };
    std::string out;
    for (int frame = 0; frame < 8; ++frame)
    {
        out += "\xff\xfb\x90";
        out += midSide ? '\x70' : '\x50';
        for (int i = 4; i < 417; ++i)
            out += static_cast<char>(next() & 0xff);
    }
    return out;
}
} // namespace TakeFixtures
