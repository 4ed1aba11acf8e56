/*
 * Turns a WAV or AIFF/AIFC header into a Format and, when there is audio, leaves the source on its
 * first sample byte. Both readers start after the four-byte file id: they pass the size field,
 * check the form type and walk the chunks with findChunk(). The search for sample data restarts at
 * byte 12, so that chunk may also come before the format chunk. A problem ends the parse through
 * fail(), whose code is passed straight up.
 */
#include "core/audio/AudioByteSource.h"
#include "core/audio/AudioFile.h"

#include <climits>
#include <cmath>
#include <cstring>

namespace Corvane
{
namespace
{
// The 80-bit extended float of AIFF: sign and 15-bit exponent, then a 64-bit
// mantissa with an explicit integer bit, all big-endian.
double extendedToDouble(const unsigned char b[10])
{
    const bool negative = (b[0] & 0x80) != 0;
    const int exponent = ((b[0] & 0x7F) << 8) | b[1];
    // An exponent of all ones means infinity or NaN; both come back as an infinity, which
    // readAiffHeader() rejects as a rate.
    if (exponent == 0x7FFF)
        return negative ? -HUGE_VAL : HUGE_VAL;
    uint32 high = 0, low = 0;
    for (int i = 0; i < 4; ++i)
    {
        high = (high << 8) | b[2 + i];
        low = (low << 8) | b[6 + i];
    }
    // Each half converts exactly; the high one weighs 2^32 more, hence 31 against 63. For 44100
    // the exponent is 16398 and high is 0xAC440000, so high * 2^-16 gives 44100 and low adds 0.
    const double value = std::ldexp(static_cast<double>(high), exponent - 16383 - 31)
                         + std::ldexp(static_cast<double>(low), exponent - 16383 - 63);
    return negative ? -value : value;
}

bool sameId(const char* a, const char* b) { return std::memcmp(a, b, 4) == 0; }
} // namespace

// The source must be on a chunk boundary. On success it stands just after the id, so the caller
// still has to read the size. Each pass moves on by at least eight bytes, so empty chunks cannot
// stall the loop.
int AudioFile::findChunk(AudioByteSource& source, const char* id, bool bigEndian)
{
    for (;;)
    {
        char found[4];
        if (! source.readId(found))
            return fail(badStructure, "The file ends before a required chunk");
        if (sameId(found, id))
            return 0;
        uint32 size = 0;
        if (! (bigEndian ? source.readBE32(size) : source.readLE32(size)))
            return fail(badStructure, "The file ends inside a chunk header");
        // Chunk bodies are padded to an even length that the size leaves out: a size of 5 skips 6
        // bytes. The 64-bit sum keeps 0xFFFFFFFF + 1 from wrapping to 0.
        if (! source.skip(static_cast<uint64>(size) + (size & 1u)))
            return fail(badStructure, "A chunk runs past the end of the file");
    }
}

int AudioFile::readWavHeader(AudioByteSource& source, Format& format)
{
    char form[4];
    if (! source.skip(4) || ! source.readId(form))
        return fail(badStructure, "The WAV header is truncated");
    if (! sameId(form, "WAVE"))
        return fail(unknownFormat, "A RIFF file that is not WAVE audio");

    if (! source.seek(12))
        return fail(badStructure, "The WAV header is truncated");
    if (const int r = findChunk(source, "fmt ", false); r != 0)
        return r;

    uint32 chunkSize = 0, tag = 0, channels = 0, rate = 0, byteRate = 0, blockAlign = 0, bits = 0;
    if (! source.readLE32(chunkSize) || ! source.readLE16(tag) || ! source.readLE16(channels) || ! source.readLE32(rate)
        || ! source.readLE32(byteRate) || ! source.readLE16(blockAlign) || ! source.readLE16(bits))
        return fail(badStructure, "The WAV format chunk is truncated");

    // The extensible form keeps the real tag in the first two bytes of its sub-format, behind the
    // extension length, the valid-bit count and the speaker mask.
    if (tag == 0xFFFE)
    {
        uint32 mask = 0, subFormat = 0;
        if (! source.skip(4) || ! source.readLE32(mask) || ! source.readLE16(subFormat))
            return fail(badStructure, "The WAV extensible format chunk is truncated");
        format.channelMask = mask;
        tag = subFormat;
    }

    if (tag != 1 && tag != 3)
        return fail(unsupportedEncoding, "The WAV file is compressed; only PCM and float samples are read");
    // Zero bits would wrap in the subtraction below, and zero channels would divide by zero in the
    // frame count.
    if (channels == 0 || bits == 0)
        return fail(badStructure, "The WAV file has no channels or no sample bits");
    // Rounds up to whole bytes: 12 bits take 2 and 24 bits take 3, so 24-bit stereo must declare a
    // block alignment of 6.
    const uint32 bytesPerSample = (bits - 1) / 8 + 1;
    if (channels * bytesPerSample != blockAlign)
        return fail(unsupportedEncoding, "The WAV block alignment does not match its channels and sample size");
    if (rate == 0 || rate > static_cast<uint32>(INT32_MAX))
        return fail(badStructure, "The WAV sample rate is not valid");

    if (! source.seek(12))
        return fail(badStructure, "The WAV header is truncated");
    if (const int r = findChunk(source, "data", false); r != 0)
        return r;
    uint32 dataSize = 0;
    if (! source.readLE32(dataSize))
        return fail(badStructure, "The WAV data chunk is truncated");

    format.numChannels = channels;
    format.bitsPerSample = bits;
    format.bytesPerSample = bytesPerSample;
    // A trailing partial frame is dropped: 1003 bytes of 16-bit stereo give 501 samples, then 250
    // frames.
    format.framesInFile = dataSize / bytesPerSample / channels;
    format.sampleRate = static_cast<int32>(rate);
    format.isFloat = tag == 3 && bytesPerSample == 4;
    format.bigEndian = false;
    format.unsignedBytes = true;
    return 0;
}

int AudioFile::readAiffHeader(AudioByteSource& source, Format& format)
{
    char form[4];
    if (! source.skip(4) || ! source.readId(form))
        return fail(badStructure, "The AIFF header is truncated");
    const bool isAifc = sameId(form, "AIFC");
    if (! isAifc && ! sameId(form, "AIFF"))
        return fail(unknownFormat, "A FORM file that is not AIFF audio");

    if (const int r = findChunk(source, "COMM", true); r != 0)
        return r;
    uint32 chunkSize = 0, channels = 0, frames = 0, bits = 0;
    unsigned char rateBytes[10];
    if (! source.readBE32(chunkSize) || ! source.readBE16(channels) || ! source.readBE32(frames)
        || ! source.readBE16(bits) || ! source.read(rateBytes, 10))
        return fail(badStructure, "The AIFF common chunk is truncated");

    bool isFloat = false;
    if (isAifc)
    {
        char compression[4];
        if (! source.readId(compression))
            return fail(badStructure, "The AIFC common chunk is truncated");
        if (sameId(compression, "FL32") || sameId(compression, "fl32"))
            isFloat = true;
        else if (! sameId(compression, "NONE"))
            return fail(unsupportedEncoding, "The AIFC file is compressed; only uncompressed and 32-bit float samples are read");
    }

    if (channels == 0 || bits == 0)
        return fail(badStructure, "The AIFF file has no channels or no sample bits");
    // Float samples are read 4 bytes wide, so the header must say so.
    if (isFloat && bits != 32)
        return fail(unsupportedEncoding, "AIFC float samples must be 32 bits wide");

    const double rate = extendedToDouble(rateBytes);
    // The limits apply to rate + 0.5, the value cut to int32 below, so the cast stays in range and
    // the rate is at least 1; 44099.6 is stored as 44100.
    if (! std::isfinite(rate) || ! (rate + 0.5 >= 1.0) || rate + 0.5 >= static_cast<double>(INT32_MAX))
        return fail(badStructure, "The AIFF sample rate is not valid");

    // A file without frames may have no SSND chunk, so none is demanded then.
    if (frames != 0)
    {
        uint32 ssndSize = 0, offset = 0;
        if (! source.seek(12))
            return fail(badStructure, "The AIFF header is truncated");
        if (const int r = findChunk(source, "SSND", true); r != 0)
            return r;
        if (! source.readBE32(ssndSize) || ! source.readBE32(offset) || ! source.skip(4) || ! source.skip(offset))
            return fail(badStructure, "The AIFF sound data chunk is truncated");
        // The frames end where the chunk does: whatever follows is other chunks, not audio.
        const uint64 soundBytes = ssndSize >= 8u + uint64(offset) ? ssndSize - 8u - uint64(offset) : 0u;
        // A chunk size of 4008 with offset 0 leaves 4000 bytes after the two 4-byte fields, which
        // is 1000 frames of 16-bit stereo; a COMM count of 1200 is cut to that.
        const uint64 framesInChunk = soundBytes / ((bits - 1) / 8 + 1) / channels;
        if (framesInChunk < frames)
            frames = static_cast<uint32>(framesInChunk);
    }

    format.numChannels = channels;
    format.bitsPerSample = bits;
    format.bytesPerSample = (bits - 1) / 8 + 1;
    format.framesInFile = frames;
    format.sampleRate = static_cast<int32>(rate + 0.5);
    format.channelMask = 0;
    format.isFloat = isFloat;
    format.bigEndian = true;
    format.unsignedBytes = false;
    return 0;
}
} // namespace Corvane
