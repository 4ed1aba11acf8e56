/*
 * Loads WAV and AIFF audio as floats, with each channel's samples in one run after the previous
 * channel's. Both load functions wrap their input in an AudioByteSource; read picks the header
 * reader from the first four bytes, and readSamples converts the frames asked for. Failures leave
 * a message in loadResult and return a nonzero code. The valid and inUse flags keep a reload from
 * freeing samples that a caller of getChannelData holds.
 */
#include "core/audio/AudioFile.h"

#include "core/audio/AudioByteSource.h"

#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <thread>

namespace Corvane
{
namespace
{
// Moves the sample's sign bit to bit 31 and shifts back: the one-byte 0xFF becomes 0xFF000000,
// then -1. bytes must be 1 to 4, since 0 would shift by the full width.
int32 signExtend(uint32 value, uint32 bytes)
{
    const uint32 shift = 32 - 8 * bytes;
    return static_cast<int32>(value << shift) >> shift;
}

// One stored sample as a float in -1 .. 1.
float convertSample(const unsigned char* p, uint32 bytes, bool bigEndian, bool isFloat, bool unsignedBytes)
{
    uint32 bits = 0;
    for (uint32 i = 0; i < bytes; ++i)
        bits = bigEndian ? (bits << 8) | p[i] : bits | (static_cast<uint32>(p[i]) << (8 * i));

    if (isFloat)
    {
        float value;
        std::memcpy(&value, &bits, sizeof(value));
        // A sample that is not finite would poison every filter it reaches.
        return std::isfinite(value) ? value : 0.0f;
    }
    // Dividing by half the range maps the lowest value to exactly -1: for 16 bits, -32768 gives -1
    // and 32767 about 0.99997. Unsigned bytes have their silence at 128, so 0 gives -1 and 255
    // about 0.992.
    switch (bytes)
    {
        case 1: return unsignedBytes ? (static_cast<float>(bits) - 128.0f) / 128.0f : static_cast<float>(signExtend(bits, 1)) / 128.0f;
        case 2: return static_cast<float>(signExtend(bits, 2)) / 32768.0f;
        case 3: return static_cast<float>(signExtend(bits, 3)) / 8388608.0f;
        default: return static_cast<float>(static_cast<double>(static_cast<int32>(bits)) / 2147483648.0);
    }
}
} // namespace

AudioFile::~AudioFile() { std::free(samples); }

int AudioFile::fail(int code, const char* reason)
{
    loadResult = Result(false, reason, 0);
    return code;
}

int AudioFile::load(const char* utf8Path, unsigned startFrame, unsigned maxFrames, int flags)
{
    if (utf8Path == nullptr || utf8Path[0] == 0)
        return fail(cannotOpen, "No audio file given");
    struct stat info;
    // When stat itself fails, both checks are passed over and the open below reports the system's
    // reason.
    if (::stat(utf8Path, &info) == 0 && S_ISDIR(info.st_mode))
        return fail(cannotOpen, "The audio file is a folder");
    // A pipe or a device would block the open or never end.
    if (::stat(utf8Path, &info) == 0 && ! S_ISREG(info.st_mode))
        return fail(cannotOpen, "The audio file is not a regular file");
    file = std::fopen(utf8Path, "rbe");
    if (file == nullptr)
    {
        loadResult = Result::fromLastError();
        // fromLastError answers success when errno is 0, but a file that did not open is a failure
        // either way.
        loadResult.ok = false;
        return cannotOpen;
    }
    AudioByteSource source(file);
    const int result = read(source, startFrame, maxFrames, flags);
    std::fclose(file);
    file = nullptr;
    return result;
}

int AudioFile::loadFromMemory(const char* data, unsigned size, unsigned startFrame, unsigned maxFrames, int flags)
{
    if (data == nullptr || size == 0 || data[0] == 0)
        return fail(cannotOpen, "No audio data given");
    AudioByteSource source(data, size);
    return read(source, startFrame, maxFrames, flags);
}

int AudioFile::read(AudioByteSource& source, unsigned startFrame, unsigned maxFrames, int flags)
{
    char magic[4];
    if (! source.readId(magic))
        return fail(unknownFormat, "Not a WAV or AIFF file");

    Format format;
    int result;
    if (std::memcmp(magic, "RIFF", 4) == 0)
        result = readWavHeader(source, format);
    else if (std::memcmp(magic, "FORM", 4) == 0)
        result = readAiffHeader(source, format);
    else
        return fail(unknownFormat, "Not a WAV or AIFF file");

    if (result != 0)
        return result;
    // The samples are skipped to and read from the source's current position, so the header reader
    // has to leave it at the first sample.
    return readSamples(source, format, startFrame, maxFrames, flags);
}

void AudioFile::releaseSamples()
{
    // Cleared before waiting, so that a new caller of getChannelData is turned away while the
    // present holder finishes. A thread that holds the samples must let go before it loads, or
    // this loop never ends.
    valid = false;
    while (inUse)
        std::this_thread::yield();
    std::free(samples);
    samples = nullptr;
}

int AudioFile::readSamples(AudioByteSource& source, const Format& format, unsigned startFrame, unsigned maxFrames,
                           int flags)
{
    // A start past the end gives 0 instead of wrapping, and a maxFrames of 0 means no limit. With
    // 1000 frames in the file, start 900 and maximum 200 load 100.
    const uint64 remaining = startFrame < format.framesInFile ? format.framesInFile - startFrame : 0;
    const uint64 frames = (maxFrames != 0 && maxFrames < remaining) ? maxFrames : remaining;
    if (frames > static_cast<uint64>(INT32_MAX))
        return fail(badStructure, "The audio file is too long");

    const auto storeHeader = [&](uint64 loadedFrames) {
        numSamples = static_cast<int32>(loadedFrames);
        bitsPerSample = static_cast<uint16>(format.bitsPerSample);
        numChannels = static_cast<uint16>(format.numChannels);
        sampleRate = format.sampleRate;
        channelMask = format.channelMask;
        loadResult = Result(true, "OK", 0);
    };

    // numSamples still tells how many frames the request covers, but there are no samples and
    // valid stays false.
    if (frames * format.numChannels == 0 || (flags & headerOnly) != 0)
    {
        releaseSamples();
        storeHeader(frames);
        return 0;
    }

    const uint64 bytes = format.bytesPerSample;
    if (bytes > 4)
        return fail(unsupportedEncoding, "Samples wider than 32 bits are not read");

    const uint64 frameBytes = bytes * format.numChannels;
    const uint64 rawSize = frames * frameBytes;
    // For 16-bit stereo a frame is 4 bytes, so start frame 100 skips 400. The size is checked
    // before allocating, so a false header cannot ask for more memory than the source has bytes.
    if (! source.skip(static_cast<uint64>(startFrame) * frameBytes) || rawSize > source.remaining())
        return fail(badStructure, "The audio file is truncated: it holds fewer samples than its header says");

    auto* raw = static_cast<unsigned char*>(std::malloc(static_cast<std::size_t>(rawSize)));
    if (raw == nullptr)
        return fail(noMemoryForRawData, "Not enough memory to read the audio file");
    if (! source.read(raw, rawSize))
    {
        std::free(raw);
        return fail(badStructure, "The audio file is truncated: it holds fewer samples than its header says");
    }

    // Failures in this method up to here leave the earlier samples in place; from here on they are
    // gone.
    releaseSamples();
    const uint64 count = frames * format.numChannels;
    samples = static_cast<float*>(std::malloc(static_cast<std::size_t>(count * sizeof(float))));
    if (samples == nullptr)
    {
        std::free(raw);
        numSamples = 0;
        return fail(noMemoryForSamples, "Not enough memory for the audio samples");
    }

    const uint32 channels = format.numChannels;
    // Separates the interleaved channels. In 16-bit stereo, channel 1 starts at raw byte 2, steps
    // 4 bytes a frame and is written from samples + frames on.
    for (uint32 c = 0; c < channels; ++c)
    {
        float* destination = samples + static_cast<uint64>(c) * frames;
        const unsigned char* p = raw + static_cast<uint64>(c) * bytes;
        for (uint64 k = 0; k < frames; ++k, p += frameBytes)
            destination[k] = convertSample(p, static_cast<uint32>(bytes), format.bigEndian, format.isFloat, format.unsignedBytes);
    }
    std::free(raw);

    storeHeader(frames);
    // Set last, once the samples and the header fields are complete.
    valid = true;
    return 0;
}

float* AudioFile::getChannelData(unsigned channel, bool hold)
{
    if (channel >= numChannels)
    {
        inUse = false;
        return nullptr;
    }
    // inUse is raised before valid is tested, the reverse of releaseSamples: testing first would
    // let the samples be freed in between. A caller already holding skips the test, so it can
    // fetch further channels. A call without hold ends the hold, as does a channel out of range;
    // there is one flag, not a count.
    if (! hold || ! inUse)
    {
        inUse = hold;
        if (! valid)
        {
            inUse = false;
            return nullptr;
        }
    }
    return samples + static_cast<uint64>(channel) * static_cast<uint64>(numSamples);
}
} // namespace Corvane
