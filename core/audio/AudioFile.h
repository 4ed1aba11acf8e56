#pragma once

#include "core/Result.h"
#include "core/misc/IntTypes.h"
#include "core/misc/Uncopyable.h"

#include <atomic>
#include <cstdio>

namespace Corvane
{
class AudioByteSource;

// Reads uncompressed WAV and AIFF/AIFC audio, from a file or a file image in
// memory, into 32-bit float samples, one block per channel (channel c's frame
// k at c * numSamples + k), scaled to -1 .. 1. Meant for short sounds:
// impulse responses, cabinet data and clicks. A load may read the header
// only. Every failure leaves what an earlier load held, and getLoadResult()
// says what was wrong with the file.
class AudioFile : private Uncopyable
{
public:
    enum Flags
    {
        headerOnly = 1
    };

    // Negative results of load and loadFromMemory.
    enum Error
    {
        cannotOpen = -1,
        badStructure = -2,
        unknownFormat = -6,
        unsupportedEncoding = -7,
        noMemoryForRawData = -10,
        noMemoryForSamples = -11
    };

    AudioFile() : loadResult(true, "OK", 0) {}
    ~AudioFile();

    // 0, or one of the negative Error codes. maxFrames 0 means all frames.
    int load(const char* utf8Path, unsigned startFrame, unsigned maxFrames, int flags);
    int loadFromMemory(const char* data, unsigned size, unsigned startFrame, unsigned maxFrames, int flags);

    // The channel's numSamples floats, or null. A reader on another thread
    // passes hold true before using the pointer and false afterwards; a load
    // waits meanwhile.
    float* getChannelData(unsigned channel, bool hold);

    int getNumSamples() const noexcept { return numSamples; }
    int getSampleRate() const noexcept { return sampleRate; }
    int getNumChannels() const noexcept { return numChannels; }
    int getBitsPerSample() const noexcept { return bitsPerSample; }
    uint32 getChannelMask() const noexcept { return channelMask; }

    // "OK", or the reason of the last load's failure.
    const Result& getLoadResult() const noexcept { return loadResult; }

private:
    // What a header says, before anything is stored.
    struct Format
    {
        uint32 numChannels = 0;
        uint32 bitsPerSample = 0;
        uint32 bytesPerSample = 0;
        uint64 framesInFile = 0;
        int32 sampleRate = 0;
        uint32 channelMask = 0;
        bool isFloat = false;
        bool bigEndian = false;
        bool unsignedBytes = false;
    };

    int read(AudioByteSource& source, unsigned startFrame, unsigned maxFrames, int flags);
    int readWavHeader(AudioByteSource& source, Format& format);
    int readAiffHeader(AudioByteSource& source, Format& format);
    int findChunk(AudioByteSource& source, const char* id, bool bigEndian);
    int readSamples(AudioByteSource& source, const Format& format, unsigned startFrame, unsigned maxFrames, int flags);
    void releaseSamples();
    int fail(int code, const char* reason);

    std::FILE* file = nullptr;
    float* samples = nullptr;
    std::atomic<bool> valid { false };
    std::atomic<bool> inUse { false };
    int32 numSamples = 0;
    int32 sampleRate = 0;
    uint32 channelMask = 0;
    uint16 bitsPerSample = 0;
    uint16 numChannels = 0;
    Result loadResult;
};
} // namespace Corvane
