/*
 * Builds WAV and AIFF files byte by byte and loads them through AudioFile, from memory and in
 * places from disk. Small helpers produce sample bytes, the fixture writers wrap them in headers
 * that a spec can distort, and the tests read back header fields, float samples and error codes.
 * Several tests reuse one AudioFile, because what a load leaves behind is part of the contract: a
 * failed load keeps the earlier samples, a header-only load drops them, and a held block makes a
 * reload wait.
 */
#include "core/audio/AudioFile.h"
#include "support/TempFolder.h"

#include "support/AudioFixtures.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <thread>
#include <vector>

using Corvane::AudioFile;
using namespace AudioFixtures;

namespace
{
// The defaults ask for the whole file: start at frame 0, a maximum of 0 for no limit, and samples
// as well as the header. Returns 0 on success, otherwise one of the AudioFile error codes.
int loadBytes(AudioFile& file, const std::string& bytes, unsigned start = 0, unsigned max = 0, int flags = 0)
{
    return file.loadFromMemory(bytes.data(), static_cast<unsigned>(bytes.size()), start, max, flags);
}

// Copies the samples so that a test can compare them after another load. Passing false takes no
// hold on the block; a missing channel or a load without samples becomes an empty vector.
std::vector<float> channel(AudioFile& file, unsigned c)
{
    const float* p = file.getChannelData(c, false);
    return p != nullptr ? std::vector<float>(p, p + file.getNumSamples()) : std::vector<float>();
}

// Interleaves two channels of integer samples, each stored in n bytes.
std::string interleaved(const std::vector<std::int64_t>& left, const std::vector<std::int64_t>& right, int n,
                        bool bigEndian)
{
    std::string s;
    // Negative values are widened to 64 bits in two's complement and the low n bytes are kept, so
    // -1 in two bytes is FF FF. The right channel needs at least as many samples as the left.
    for (std::size_t k = 0; k < left.size(); ++k)
        for (std::int64_t v : { left[k], right[k] })
            s += bigEndian ? be(static_cast<std::uint64_t>(v), n) : le(static_cast<std::uint64_t>(v), n);
    return s;
}

std::string interleavedFloats(const std::vector<float>& left, const std::vector<float>& right, bool bigEndian)
{
    std::string s;
    for (std::size_t k = 0; k < left.size(); ++k)
        s += floatBits(left[k], bigEndian) + floatBits(right[k], bigEndian);
    return s;
}

std::vector<std::int64_t> reversed(std::vector<std::int64_t> v) { return { v.rbegin(), v.rend() }; }

// Frame 0 holds 0x4000, which reads as 0.5, and frame k holds k, which reads as k / 32768. A
// sample therefore tells which frame it came from, and 0.5 marks the start of the file.
std::string mono16(int frames, std::int16_t first = 0x4000)
{
    std::string s;
    for (int k = 0; k < frames; ++k)
        s += le(static_cast<std::uint16_t>(k == 0 ? first : static_cast<std::int16_t>(k)), 2);
    return s;
}
} // namespace

TEST(AudioFile, ReadsEveryStoredWidthScaledToUnity)
{
    struct Case
    {
        const char* what;
        std::string bytes;
        std::vector<float> left;
        std::vector<float> right;
        int bits;
    };
    std::vector<Case> cases;

    // Adds one case from raw integers. The right channel is the left one reversed, so swapped
    // channels or frames read in the wrong order show. Expected floats are (v - offset) / scale,
    // calculated in double and rounded once, and are compared exactly.
    const auto addInteger = [&](const char* what, int bits, std::vector<std::int64_t> values, double scale, double offset,
                                const std::function<std::string(const std::string&)>& container, bool bigEndian) {
        // Bytes per stored sample, rounded up: 8 bits give 7 / 8 + 1 = 1, 12 bits give 11 / 8 + 1
        // = 2 and 24 bits give 3.
        const int n = (bits - 1) / 8 + 1;
        std::vector<float> left, right;
        for (auto v : values)
            left.push_back(static_cast<float>((static_cast<double>(v) - offset) / scale));
        for (auto v : reversed(values))
            right.push_back(static_cast<float>((static_cast<double>(v) - offset) / scale));
        cases.push_back({ what, container(interleaved(values, reversed(values), n, bigEndian)), left, right, bits });
    };
    const auto wavOf = [](int bits, int tag) {
        // Captures by value because the returned function runs after wavOf has ended, when
        // references to its parameters would dangle.
        return [=](const std::string& data) {
            WavSpec spec;
            spec.channels = 2;
            spec.bits = static_cast<std::uint16_t>(bits);
            spec.tag = static_cast<std::uint16_t>(tag);
            return wav(spec, data);
        };
    };
    const auto aiffOf = [](int bits, bool aifc) {
        return [=](const std::string& data) {
            AiffSpec spec;
            spec.channels = 2;
            spec.bits = static_cast<std::uint16_t>(bits);
            spec.aifc = aifc;
            return aiff(spec, data);
        };
    };

    // Eight-bit WAV samples are unsigned with silence at 128, so 64 reads as (64 - 128) / 128 =
    // -0.5. Eight-bit AIFF samples below are signed and need no offset.
    addInteger("WAV 8-bit unsigned", 8, { 0, 128, 255, 64 }, 128, 128, wavOf(8, 1), false);
    addInteger("WAV 16-bit", 16, { 0x4000, -32768, 32767, -1 }, 32768, 0, wavOf(16, 1), false);
    addInteger("WAV 24-bit", 24, { 0x400000, -8388608, 8388607, -1 }, 8388608, 0, wavOf(24, 1), false);
    // 0x7FFFFFFF / 2147483648 is just under one, but the nearest float is exactly 1.0, so full
    // scale is reached here and not at the smaller widths.
    addInteger("WAV 32-bit", 32, { 0x40000000, std::numeric_limits<std::int32_t>::min(), 0x7FFFFFFF, -1 }, 2147483648.0, 0,
               wavOf(32, 1), false);
    // Twelve bits sit at the top of the 16-bit word with the low four bits zero. The scale thus
    // stays 32768: 0x7FF0 reads as 32752 / 32768, about 0.9995, and -16 is the smallest step below
    // zero.
    addInteger("WAV 12-bit in 16", 12, { 0x4000, -32768, 0x7FF0, -16 }, 32768, 0, wavOf(12, 1), false);
    addInteger("AIFF 8-bit signed", 8, { -128, 0, 127, 64 }, 128, 0, aiffOf(8, false), true);
    addInteger("AIFF 16-bit", 16, { 0x4000, -32768, 32767, -1 }, 32768, 0, aiffOf(16, false), true);
    addInteger("AIFF 24-bit", 24, { 0x400000, -8388608, 8388607, -1 }, 8388608, 0, aiffOf(24, false), true);
    addInteger("AIFF 32-bit", 32, { 0x40000000, std::numeric_limits<std::int32_t>::min(), 0x7FFFFFFF, -1 }, 2147483648.0,
               0, aiffOf(32, false), true);
    addInteger("AIFC uncompressed 16-bit", 16, { 0x4000, -32768, 32767, -1 }, 32768, 0, aiffOf(16, true), true);

    const std::vector<float> floats = { 0.5f, -1.0f, 0.25f, 1.0e-3f };
    const std::vector<float> floatsReversed(floats.rbegin(), floats.rend());
    {
        WavSpec spec;
        spec.channels = 2;
        spec.bits = 32;
        spec.tag = 3;
        cases.push_back({ "WAV float", wav(spec, interleavedFloats(floats, floatsReversed, false)), floats, floatsReversed, 32 });
        // The same samples again, now with the extensible header, where the encoding is given by
        // the sub-format and not by the plain tag.
        spec.extensible = true;
        cases.push_back({ "WAV extensible float", wav(spec, interleavedFloats(floats, floatsReversed, false)), floats,
                          floatsReversed, 32 });
    }
    for (const char* compression : { "fl32", "FL32" })
    {
        AiffSpec spec;
        spec.aifc = true;
        spec.compression = compression;
        spec.channels = 2;
        spec.bits = 32;
        cases.push_back({ "AIFC float", aiff(spec, interleavedFloats(floats, floatsReversed, true)), floats, floatsReversed, 32 });
    }

    Corvane::test::TempFolder temp;
    for (const auto& c : cases)
    {
        for (bool fromFile : { false, true })
        {
            AudioFile file;
            int result;
            if (fromFile)
            {
                Corvane::test::writeBytes(temp / "f", c.bytes);
                result = file.load((temp / "f").c_str(), 0, 0, 0);
            }
            else
                result = loadBytes(file, c.bytes);
            ASSERT_EQ(result, 0) << c.what << ": " << file.getLoadResult().message.toUTF8();
            EXPECT_EQ(file.getNumChannels(), 2) << c.what;
            EXPECT_EQ(file.getNumSamples(), 4) << c.what;
            EXPECT_EQ(file.getBitsPerSample(), c.bits) << c.what;
            EXPECT_EQ(channel(file, 0), c.left) << c.what;
            EXPECT_EQ(channel(file, 1), c.right) << c.what;
            // Channel blocks are contiguous: right follows left.
            EXPECT_EQ(file.getChannelData(1, false), file.getChannelData(0, false) + 4);
            // Index 2 is one past the last channel of a stereo file and has to give null, not a
            // pointer beyond the block.
            EXPECT_EQ(file.getChannelData(2, false), nullptr);
        }
    }
}

TEST(AudioFile, MonoHeaderFieldsAndRates)
{
    AudioFile file;
    ASSERT_EQ(loadBytes(file, wav(WavSpec {}, mono16(1000))), 0);
    EXPECT_EQ(file.getNumSamples(), 1000);
    EXPECT_EQ(file.getSampleRate(), 48000);
    EXPECT_EQ(file.getNumChannels(), 1);
    EXPECT_EQ(file.getBitsPerSample(), 16);
    EXPECT_EQ(file.getChannelData(0, false)[0], 0.5f);
    EXPECT_EQ(file.getChannelMask(), 0u);

    // AIFF stores the rate as an 80-bit float, while the getter returns an int. Rounding is to the
    // nearest: 22050.4 gives 22050 and 22050.6 gives 22051, which plain truncation would miss.
    for (double rate : { 44100.0, 96000.0, 8000.0, 22050.4, 22050.6 })
    {
        AiffSpec spec;
        spec.rate = extended(rate);
        ASSERT_EQ(loadBytes(file, aiff(spec, be(0x4000, 2) + be(0, 2))), 0) << rate;
        EXPECT_EQ(file.getSampleRate(), static_cast<int>(rate + 0.5)) << rate;
    }
}

TEST(AudioFile, FindsChunksAfterOthersAndReadsExtensiblePcm)
{
    AudioFile file;
    WavSpec spec;
    // RIFF chunks start at even offsets, so the three-byte LIST body is followed by a pad byte. A
    // reader that skips only the stated size would look for JUNK one byte too early and lose the
    // format chunk.
    spec.chunksBeforeFormat = chunk("LIST", "odd", false) + chunk("JUNK", std::string(10, 'j'), false);
    ASSERT_EQ(loadBytes(file, wav(spec, mono16(3))), 0) << file.getLoadResult().message.toUTF8();
    EXPECT_EQ(file.getNumSamples(), 3);
    EXPECT_EQ(file.getChannelData(0, false)[0], 0.5f);

    WavSpec extensible;
    extensible.extensible = true;
    extensible.channels = 2;
    extensible.bits = 24;
    extensible.channelMask = 0x3;
    // One frame of two 24-bit samples: 0x200000 / 8388608 is 0.25, and its negative checks that
    // the sign is extended from the third byte.
    ASSERT_EQ(loadBytes(file, wav(extensible, interleaved({ 0x200000 }, { -0x200000 }, 3, false))), 0);
    EXPECT_EQ(file.getChannelMask(), 0x3u);
    EXPECT_EQ(channel(file, 0), std::vector<float>({ 0.25f }));
    EXPECT_EQ(channel(file, 1), std::vector<float>({ -0.25f }));

    AiffSpec offset;
    // The sound data chunk can state how many bytes to skip before the first frame. Ignoring these
    // 6 would return three frames from the filler instead of the one expected sample.
    offset.offset = 6;
    ASSERT_EQ(loadBytes(file, aiff(offset, be(0x2000, 2))), 0);
    EXPECT_EQ(channel(file, 0), std::vector<float>({ 0.25f }));
}

// The common chunk may announce more frames than the sound data chunk holds;
// the bytes of the chunks after it must never play as audio.
TEST(AudioFile, AiffFramesEndWithTheSoundDataChunk)
{
    std::string ten;
    for (int i = 0; i < 10; ++i)
        ten += be(static_cast<std::uint16_t>(0x0100 * (i + 1)), 2);
    // Read as 16-bit audio, this filler would give 0x5555 / 32768, about 0.67. The real samples
    // run from 256 / 32768 to 2560 / 32768, at most 0.08, so a leak is easy to see.
    const std::string annotation = chunk("ANNO", std::string(64, '\x55'), true);
    struct Case
    {
        const char* what;
        long announced;
        std::uint32_t offset;
    };
    const Case cases[] = { { "announced 10", 10, 0 }, { "announced 1000", 1000, 0 }, { "announced 1000 after an offset", 1000, 6 } };
    for (const auto& c : cases)
    {
        AiffSpec spec;
        // Ten 16-bit mono frames are 20 bytes. When 1000 are announced the count has to be cut to
        // those 20 bytes, and the 6 skipped bytes must not be counted as frames.
        spec.framesOverride = c.announced;
        spec.offset = c.offset;
        AudioFile file;
        ASSERT_EQ(loadBytes(file, aiff(spec, ten) + annotation), 0) << c.what;
        ASSERT_EQ(file.getNumSamples(), 10) << c.what;
        const auto samples = channel(file, 0);
        for (int i = 0; i < 10; ++i)
            EXPECT_EQ(samples[std::size_t(i)], float(0x0100 * (i + 1)) / 32768.0f) << c.what << " " << i;
    }
}

TEST(AudioFile, FrameRangesAndHeaderOnlyLoads)
{
    const std::string bytes = wav(WavSpec {}, mono16(120));
    struct Case
    {
        unsigned start;
        unsigned max;
        int expectedFrames;
    };
    // The file has 120 frames. Start 100 with a maximum of 50 leaves 120 - 100 = 20, and a maximum
    // of 0 reads to the end. Starting at or past the end still loads successfully, with zero
    // frames and no channel data.
    const Case cases[] = { { 100, 50, 20 }, { 0, 50, 50 }, { 119, 0, 1 }, { 0, 0, 120 }, { 120, 0, 0 }, { 200, 5, 0 } };
    for (const auto& c : cases)
    {
        AudioFile file;
        ASSERT_EQ(loadBytes(file, bytes, c.start, c.max), 0);
        EXPECT_EQ(file.getNumSamples(), c.expectedFrames) << c.start << "/" << c.max;
        const float* data = file.getChannelData(0, false);
        if (c.expectedFrames == 0)
        {
            EXPECT_EQ(data, nullptr);
        }
        else if (c.start > 0)
        {
            // Frame 100 holds the value 100, so the first sample shows that reading began at the
            // requested frame. Start 0 is left out because that frame holds 0x4000.
            EXPECT_EQ(data[0], static_cast<float>(c.start) / 32768.0f);
        }
    }

    AudioFile file;
    ASSERT_EQ(loadBytes(file, bytes), 0);
    ASSERT_NE(file.getChannelData(0, false), nullptr);
    ASSERT_EQ(loadBytes(file, bytes, 0, 0, AudioFile::headerOnly), 0);
    EXPECT_EQ(file.getNumSamples(), 120);
    EXPECT_EQ(file.getChannelData(0, false), nullptr) << "a header-only load lets the samples go";

    // Sixty-four-bit floats can be described but not converted: the header-only load reports 80 /
    // 8 = 10 frames, while loading the samples is refused.
    WavSpec doubles;
    doubles.tag = 3;
    doubles.bits = 64;
    const std::string wide = wav(doubles, std::string(8 * 10, '\0'));
    ASSERT_EQ(loadBytes(file, wide, 0, 0, AudioFile::headerOnly), 0);
    EXPECT_EQ(file.getBitsPerSample(), 64);
    EXPECT_EQ(file.getNumSamples(), 10);
    EXPECT_EQ(loadBytes(file, wide), AudioFile::unsupportedEncoding);
}

TEST(AudioFile, RejectsBadFilesAndKeepsThePreviousLoad)
{
    const auto wavWith = [](const std::function<void(WavSpec&)>& change, const std::string& data) {
        WavSpec spec;
        change(spec);
        return wav(spec, data);
    };
    // Overwrites the four size bytes that follow the chunk id, leaving the data alone, so the
    // header claims more than the file contains. It works on its own copy of the bytes.
    const auto withSsndSize = [](std::string bytes, std::uint32_t size) {
        bytes.replace(bytes.find("SSND") + 4, 4, be(size, 4));
        return bytes;
    };
    const auto aiffWith = [](const std::function<void(AiffSpec&)>& change, const std::string& data) {
        AiffSpec spec;
        change(spec);
        return aiff(spec, data);
    };
    const std::string good16 = mono16(4);
    // Thirty bytes are the 12-byte RIFF header, the 8-byte chunk header and only 10 of the 16
    // bytes of the format body.
    std::string truncatedFormat = wav(WavSpec {}, good16).substr(0, 30);

    struct Case
    {
        const char* what;
        std::string bytes;
        int expected;
    };
    // unknownFormat means the container was not recognised, unsupportedEncoding that it was but
    // its samples cannot be converted, and badStructure that sizes or fields make no sense. The
    // rates 0x80000000 and 1.0e12 do not fit a positive int, and 0.25 would round to 0. The chunk
    // size 0xFFFFFFF0 would wrap a 32-bit position and send the search backwards.
    const Case cases[] = {
        { "Ogg", "OggS" + std::string(60, '\0'), AudioFile::unknownFormat },
        { "RIFF AVI", "RIFF" + le(4, 4) + "AVI ", AudioFile::unknownFormat },
        { "FORM 8SVX", "FORM" + be(4, 4) + "8SVX", AudioFile::unknownFormat },
        { "three bytes", "RIF", AudioFile::unknownFormat },
        { "ADPCM", wavWith([](WavSpec& s) { s.tag = 2; }, good16), AudioFile::unsupportedEncoding },
        { "block alignment", wavWith([](WavSpec& s) { s.blockAlign = 3; }, good16), AudioFile::unsupportedEncoding },
        { "no channels", wavWith([](WavSpec& s) { s.channels = 0; s.blockAlign = 0; }, good16), AudioFile::badStructure },
        { "no bits", wavWith([](WavSpec& s) { s.bits = 0; s.blockAlign = 0; }, good16), AudioFile::badStructure },
        { "WAV rate 0", wavWith([](WavSpec& s) { s.rate = 0; }, good16), AudioFile::badStructure },
        { "WAV rate negative as int", wavWith([](WavSpec& s) { s.rate = 0x80000000u; }, good16), AudioFile::badStructure },
        { "no data chunk", wavWith([](WavSpec& s) { s.withData = false; }, ""), AudioFile::badStructure },
        { "truncated data", wavWith([](WavSpec& s) { s.dataSizeOverride = 2000; }, good16), AudioFile::badStructure },
        { "truncated format chunk", truncatedFormat, AudioFile::badStructure },
        { "huge chunk before format",
          wavWith([](WavSpec& s) { s.chunksBeforeFormat = "JUNK" + le(0xFFFFFFF0u, 4); }, good16), AudioFile::badStructure },
        { "AIFC little-endian PCM", aiffWith([](AiffSpec& s) { s.aifc = true; s.compression = "sowt"; }, good16),
          AudioFile::unsupportedEncoding },
        { "AIFC float of 16 bits",
          aiffWith([](AiffSpec& s) { s.aifc = true; s.compression = "fl32"; s.bits = 16; }, good16),
          AudioFile::unsupportedEncoding },
        { "AIFF rate 0", aiffWith([](AiffSpec& s) { s.rate = extended(0.0); }, good16), AudioFile::badStructure },
        { "AIFF rate negative", aiffWith([](AiffSpec& s) { s.rate = extended(-44100.0); }, good16), AudioFile::badStructure },
        { "AIFF rate infinite", aiffWith([](AiffSpec& s) { s.rate = be(0x7FFF, 2) + be(0, 8); }, good16), AudioFile::badStructure },
        { "AIFF rate NaN", aiffWith([](AiffSpec& s) { s.rate = be(0x7FFF, 2) + be(0xC000000000000000ull, 8); }, good16),
          AudioFile::badStructure },
        { "AIFF rate below one", aiffWith([](AiffSpec& s) { s.rate = extended(0.25); }, good16), AudioFile::badStructure },
        { "AIFF rate too large", aiffWith([](AiffSpec& s) { s.rate = extended(1.0e12); }, good16), AudioFile::badStructure },
        { "AIFF no channels", aiffWith([](AiffSpec& s) { s.channels = 0; s.framesOverride = 2; }, good16), AudioFile::badStructure },
        { "AIFF sound data past the end", withSsndSize(aiffWith([](AiffSpec& s) { s.framesOverride = 100000; }, good16), 8 + 200000),
          AudioFile::badStructure },
        { "AIFF without sound data", "FORM" + be(4 + 26, 4) + "AIFF" + chunk("COMM", be(1, 2) + be(4, 4) + be(16, 2) + extended(44100), true),
          AudioFile::badStructure },
    };

    const std::string reference = wav(WavSpec {}, mono16(7));
    for (const auto& c : cases)
    {
        AudioFile file;
        // A good file goes in first, so the checks below can tell a kept load from an emptied
        // object. After the failure getLoadResult describes the rejected file, while the sample
        // count, rate and data still belong to this one.
        ASSERT_EQ(loadBytes(file, reference), 0);
        EXPECT_EQ(loadBytes(file, c.bytes), c.expected) << c.what;
        EXPECT_FALSE(file.getLoadResult().ok) << c.what;
        EXPECT_GT(file.getLoadResult().message.length(), 3) << c.what;
        EXPECT_EQ(file.getNumSamples(), 7) << c.what;
        EXPECT_EQ(file.getSampleRate(), 48000) << c.what;
        ASSERT_NE(file.getChannelData(0, false), nullptr) << c.what;
        EXPECT_EQ(file.getChannelData(0, false)[0], 0.5f) << c.what;
    }
}

TEST(AudioFile, MissingInputs)
{
    AudioFile file;
    EXPECT_EQ(file.load(nullptr, 0, 0, 0), AudioFile::cannotOpen);
    EXPECT_EQ(file.load("", 0, 0, 0), AudioFile::cannotOpen);
    EXPECT_EQ(file.load("/nonexistent/folder/ir.wav", 0, 0, 0), AudioFile::cannotOpen);
    Corvane::test::TempFolder temp;
    EXPECT_EQ(file.load(temp.path.c_str(), 0, 0, 0), AudioFile::cannotOpen);
    EXPECT_FALSE(file.getLoadResult().ok);
    // No writer ever comes: the open must not wait for one.
    const std::string pipe = temp / "pipe.wav";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    EXPECT_EQ(file.load(pipe.c_str(), 0, 0, 0), AudioFile::cannotOpen);
    EXPECT_EQ(file.getLoadResult().message, Corvane::String("The audio file is not a regular file"));
    EXPECT_EQ(file.loadFromMemory(nullptr, 10, 0, 0, 0), AudioFile::cannotOpen);
    EXPECT_EQ(file.loadFromMemory("RIFF", 0, 0, 0, 0), AudioFile::cannotOpen);
    // The length is valid, but a block that begins with a zero byte is treated as no input at all,
    // not as an unknown format.
    EXPECT_EQ(file.loadFromMemory("\0RIFF", 5, 0, 0, 0), AudioFile::cannotOpen);
    EXPECT_EQ(file.getNumSamples(), 0);
    EXPECT_EQ(file.getChannelData(0, false), nullptr);
}

TEST(AudioFile, NonFiniteFloatSamplesBecomeSilence)
{
    WavSpec spec;
    spec.tag = 3;
    spec.bits = 32;
    // The finite sample comes last to show that bad samples are replaced in place: dropping them
    // would move 0.75 to the front and shorten the channel.
    const std::string data = floatBits(std::numeric_limits<float>::quiet_NaN(), false)
                             + floatBits(std::numeric_limits<float>::infinity(), false) + floatBits(0.75f, false);
    AudioFile file;
    ASSERT_EQ(loadBytes(file, wav(spec, data)), 0);
    EXPECT_EQ(channel(file, 0), std::vector<float>({ 0.0f, 0.0f, 0.75f }));
}

TEST(AudioFile, HeldSamplesKeepAReloadWaiting)
{
    AudioFile file;
    const std::string bytes = wav(WavSpec {}, mono16(8));
    ASSERT_EQ(loadBytes(file, bytes), 0);
    // Passing true holds the block, and a reload may not replace it until the hold is released.
    // The reload therefore runs on a second thread; on this one it would wait for a release that
    // could not come.
    const float* held = file.getChannelData(0, true);
    ASSERT_NE(held, nullptr);

    std::atomic<bool> reloaded { false };
    std::thread loader([&] {
        loadBytes(file, wav(WavSpec {}, mono16(16)));
        reloaded = true;
    });
    // Gives the loader time to reach its wait. On a slow machine the flag is simply still false,
    // so the delay cannot cause a false failure.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(reloaded.load());
    EXPECT_EQ(held[0], 0.5f) << "the held block is still alive";
    // Asking again with false releases the hold. It has to come before join, or the two threads
    // would wait for each other.
    file.getChannelData(0, false);
    loader.join();
    EXPECT_TRUE(reloaded.load());
    EXPECT_EQ(file.getNumSamples(), 16);
}
