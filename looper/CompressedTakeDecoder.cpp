/*
 * Turns FLAC, Ogg Vorbis and MP3 files into stereo float frames, pulled by the caller in whatever
 * amounts it likes. open() picks a decoder from the file's first bytes or its extension; the
 * decoder's constructor opens the file and sets the channel count and rate, and one that could not
 * is dropped. From then on decode() serves samples from a queue in the shared base class and calls
 * the format's refill() when the queue is empty. refill() fills the queue through append(), so the
 * three formats differ only in how they get their frames. The first refill() that fails ends the
 * take for good.
 */
#include "looper/CompressedTakeDecoder.h"

#include <FLAC/stream_decoder.h>
#include <mpg123.h>
#include <vorbis/vorbisfile.h>

#include <cmath>
#include <cstdio>
#include <vector>

namespace
{
// Decoders hand out whole frames (a FLAC block, a Vorbis packet, an MP3
// frame); what the caller has not taken yet waits here.
class BufferedDecoder : public CompressedTakeDecoder
{
public:
    // Copies from the queue until the request is met or the data end. With blocks of 4096 frames,
    // a request for 5000 takes 4096, refills, then takes 904 and leaves 3192 for the next call. A
    // count below the request therefore means the end, and readCompressed() relies on that.
    int decode(float* left, float* right, int frames) override
    {
        int done = 0;
        while (done < frames)
        {
            // True on the first call as well, when both are 0.
            if (position == pendingLeft.size())
            {
                pendingLeft.clear();
                pendingRight.clear();
                position = 0;
                if (ended || !refill())
                {
                    // Kept, so later calls return 0 without asking a finished or failed decoder
                    // again.
                    ended = true;
                    break;
                }
                // A refill may succeed without adding a frame, for instance when FLAC reads a
                // metadata block, so the queue is tested again before copying.
                continue;
            }
            const size_t n = std::min(pendingLeft.size() - position, static_cast<size_t>(frames - done));
            std::copy_n(pendingLeft.data() + position, n, left + done);
            std::copy_n(pendingRight.data() + position, n, right + done);
            position += n;
            done += static_cast<int>(n);
        }
        return done;
    }

protected:
    /** Decodes the next frame into the pending samples; false at the end of what decodes. */
    virtual bool refill() = 0;

    // Writes both channels together, so the two queues stay the same length and one position
    // serves both. NaN and infinity become silence.
    void append(float l, float r)
    {
        pendingLeft.push_back(std::isfinite(l) ? l : 0.0f);
        pendingRight.push_back(std::isfinite(r) ? r : 0.0f);
    }

private:
    std::vector<float> pendingLeft, pendingRight;
    size_t position = 0;
    bool ended = false;
};

class FlacDecoder final : public BufferedDecoder
{
public:
    // Reading the metadata calls metadata() before the call returns, which is why the channel
    // count and rate can be tested in the same expression. Each early return leaves opened false.
    explicit FlacDecoder(const juce::File& file)
    {
        formatName = "FLAC file";
        decoder = FLAC__stream_decoder_new();
        if (decoder == nullptr)
            return;
        if (FLAC__stream_decoder_init_file(decoder, file.getFullPathName().toRawUTF8(), &FlacDecoder::write,
                                           &FlacDecoder::metadata, &FlacDecoder::error, this)
            != FLAC__STREAM_DECODER_INIT_STATUS_OK)
            return;
        opened = FLAC__stream_decoder_process_until_end_of_metadata(decoder) && numChannels > 0 && sampleRate > 0;
    }

    ~FlacDecoder() override
    {
        if (decoder != nullptr)
        {
            // Closes the file that init_file opened; the decoder itself is freed afterwards.
            FLAC__stream_decoder_finish(decoder);
            FLAC__stream_decoder_delete(decoder);
        }
    }

    bool opened = false;

protected:
    bool refill() override
    {
        // The enum lists the error states after END_OF_STREAM, so this one comparison covers the
        // end and those errors.
        if (failed || FLAC__stream_decoder_get_state(decoder) >= FLAC__STREAM_DECODER_END_OF_STREAM)
            return false;
        // The library calls write() from inside this call, so the frame is already queued, or
        // failed already set, when it returns.
        return FLAC__stream_decoder_process_single(decoder) && !failed;
    }

private:
    static FLAC__StreamDecoderWriteStatus write(const FLAC__StreamDecoder*, const FLAC__Frame* frame,
                                                const FLAC__int32* const buffer[], void* data)
    {
        auto& self = *static_cast<FlacDecoder*>(data);
        // The bit depth is read from each frame, not once per stream, so the scale below suits the
        // samples it is applied to.
        const unsigned channels = frame->header.channels, bits = frame->header.bits_per_sample;
        // A frame that changes the stream's shape ends the take.
        if (static_cast<int>(channels) != self.numChannels || bits < 4 || bits > 32)
        {
            self.failed = true;
            return FLAC__STREAM_DECODER_WRITE_STATUS_ABORT;
        }
        // Brings full scale to 1: at 16 bits the scale is 1/32768, so -32768 gives -1.0 and 16384
        // gives 0.5. The product is taken in double, as a 32-bit sample has more digits than a
        // float holds.
        const double scale = std::ldexp(1.0, -static_cast<int>(bits - 1));
        const FLAC__int32* l = buffer[0];
        // The buffer has one array per channel. Mono is read twice, and channels after the second
        // are dropped.
        const FLAC__int32* r = buffer[channels > 1 ? 1 : 0];
        for (unsigned i = 0; i < frame->header.blocksize; ++i)
            self.append(static_cast<float>(l[i] * scale), static_cast<float>(r[i] * scale));
        return FLAC__STREAM_DECODER_WRITE_STATUS_CONTINUE;
    }

    static void metadata(const FLAC__StreamDecoder*, const FLAC__StreamMetadata* block, void* data)
    {
        auto& self = *static_cast<FlacDecoder*>(data);
        if (block->type != FLAC__METADATA_TYPE_STREAMINFO)
            return;
        self.numChannels = static_cast<int>(block->data.stream_info.channels);
        self.sampleRate = block->data.stream_info.sample_rate;
    }

    // Damaged frames are passed over: the decoder finds the next one itself.
    static void error(const FLAC__StreamDecoder*, FLAC__StreamDecoderErrorStatus, void*) {}

    FLAC__StreamDecoder* decoder = nullptr;
    bool failed = false;
};

class VorbisDecoder final : public BufferedDecoder
{
public:
    // The NOCLOSE callbacks leave the file handle with this class, so the destructor closes it
    // whether or not the open succeeded.
    explicit VorbisDecoder(const juce::File& file)
    {
        formatName = "Ogg-Vorbis file";
        stream = std::fopen(file.getFullPathName().toRawUTF8(), "rb");
        // As a stream from its start: a seekable open would trust the last
        // page's position for the length.
        if (stream == nullptr || ov_open_callbacks(stream, &vorbis, nullptr, 0, OV_CALLBACKS_STREAMONLY_NOCLOSE) != 0)
            return;
        opened = true;
        // If there is no info, the channel count stays 0 and checkShape() in the take reader
        // refuses the file.
        if (const vorbis_info* info = ov_info(&vorbis, -1))
        {
            numChannels = info->channels;
            sampleRate = static_cast<double>(info->rate);
        }
    }

    ~VorbisDecoder() override
    {
        // Only a stream that opened is cleared, and before its file is closed.
        if (opened)
            ov_clear(&vorbis);
        if (stream != nullptr)
            std::fclose(stream);
    }

    bool opened = false;

protected:
    bool refill() override
    {
        for (;;)
        {
            float** pcm = nullptr;
            int section = 0;
            const long n = ov_read_float(&vorbis, &pcm, 4096, &section);
            // A gap in the data, not the end: reading goes on behind it. Of the other results, 0
            // is the end and a negative one an error.
            if (n == OV_HOLE)
                continue;
            if (n <= 0)
                return false;
            // A chained stream of another shape ends the take.
            const vorbis_info* info = ov_info(&vorbis, section);
            if (info == nullptr || info->channels != numChannels || static_cast<double>(info->rate) != sampleRate)
                return false;
            // The arrays belong to the library and last only until the next read, so the samples
            // are copied now.
            for (long i = 0; i < n; ++i)
                append(pcm[0][i], pcm[numChannels > 1 ? 1 : 0][i]);
            return true;
        }
    }

private:
    std::FILE* stream = nullptr;
    OggVorbis_File vorbis {};
};

class Mp3Decoder final : public BufferedDecoder
{
public:
    explicit Mp3Decoder(const juce::File& file)
    {
        formatName = "MP3 file";
        // A local static: the library is initialised once per process, even with several threads
        // here, and later decoders reuse the result.
        static const bool initialised = mpg123_init() == MPG123_OK;
        if (!initialised)
            return;
        int err = MPG123_OK;
        handle = mpg123_new(nullptr, &err);
        if (handle == nullptr)
            return;
        mpg123_param(handle, MPG123_ADD_FLAGS, MPG123_QUIET, 0);
        // Float output at whatever rate and channel count the stream has.
        mpg123_format_none(handle);
        // The list of accepted formats has just been emptied; allowing each rate in float alone
        // leaves no other encoding to choose, and refill() reads the bytes as floats.
        const long* rates = nullptr;
        size_t count = 0;
        mpg123_rates(&rates, &count);
        for (size_t i = 0; i < count; ++i)
            mpg123_format(handle, rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_FLOAT_32);
        if (mpg123_open(handle, file.getFullPathName().toRawUTF8()) != MPG123_OK)
            return;
        long rate = 0;
        int channels = 0, encoding = 0;
        // Finding the format needs a first frame, so a file in which none is found fails here.
        if (mpg123_getformat(handle, &rate, &channels, &encoding) != MPG123_OK || encoding != MPG123_ENC_FLOAT_32)
            return;
        numChannels = channels;
        sampleRate = static_cast<double>(rate);
        opened = true;
    }

    ~Mp3Decoder() override
    {
        if (handle != nullptr)
        {
            mpg123_close(handle);
            mpg123_delete(handle);
        }
    }

    bool opened = false;

protected:
    bool refill() override
    {
        for (;;)
        {
            size_t bytes = 0;
            const int status = mpg123_read(handle, block, sizeof(block), &bytes);
            // The block is 73728 bytes: 9216 frames in stereo, 18432 in mono. Samples are
            // interleaved, so frame i starts at i times the channel count.
            const size_t frames = bytes / (sizeof(float) * static_cast<size_t>(numChannels));
            const float* samples = reinterpret_cast<const float*>(block);
            for (size_t i = 0; i < frames; ++i)
                append(samples[i * static_cast<size_t>(numChannels)],
                       samples[i * static_cast<size_t>(numChannels) + (numChannels > 1 ? 1 : 0)]);
            if (status == MPG123_NEW_FORMAT)
            {
                long rate = 0;
                int channels = 0, encoding = 0;
                // A change of shape mid-stream ends the take.
                if (mpg123_getformat(handle, &rate, &channels, &encoding) != MPG123_OK || channels != numChannels
                    || static_cast<double>(rate) != sampleRate)
                    return frames > 0;
                if (frames == 0)
                    continue;
                return true;
            }
            // The end or an error can arrive together with the last samples; those are still
            // handed out.
            if (status != MPG123_OK)
                return frames > 0;
            if (frames > 0)
                return true;
        }
    }

private:
    mpg123_handle* handle = nullptr;
    // Aligned for float because the bytes are read in place as floats.
    alignas(float) unsigned char block[8 * 1152 * sizeof(float) * 2];
};

// A file shorter than four bytes fails the read count and matches nothing.
bool startsWith(const juce::File& file, const char* signature)
{
    char head[4] = {};
    juce::FileInputStream in(file);
    return in.openedOk() && in.read(head, 4) == 4 && std::memcmp(head, signature, 4) == 0;
}

// Failure shows in the opened flag, not an exception; the destructor then frees whatever the
// constructor had got hold of.
template <typename Decoder>
std::unique_ptr<CompressedTakeDecoder> opened(const juce::File& file)
{
    auto decoder = std::make_unique<Decoder>(file);
    if (!decoder->opened)
        return nullptr;
    return decoder;
}
} // namespace

// The signature wins over the name: FLAC data in a file called .mp3 goes to the FLAC decoder. A
// match is final, so a damaged FLAC file gives null and is not tried as MP3.
std::unique_ptr<CompressedTakeDecoder> CompressedTakeDecoder::open(const juce::File& file)
{
    if (startsWith(file, "fLaC"))
        return opened<FlacDecoder>(file);
    if (startsWith(file, "OggS"))
        return opened<VorbisDecoder>(file);
    if (file.hasFileExtension(".mp3"))
        return opened<Mp3Decoder>(file);
    return nullptr;
}
