/*
 * Sets up the formats that takes are opened with, and puts a screen in front of JUCE's WAV reader.
 * The WAV format registered here walks the chunks of a stream before JUCE parses it, and refuses
 * to open one whose XML chunks fail the bounded check. The walk puts the stream back where it
 * began, so the reader that follows starts at the same byte.
 */
#include "looper/TakeFormats.h"

#include "framework/juce_ext/BoundedXML.h"

namespace
{
// Packs four characters the way readInt gives them, the first in the lowest byte, so a chunk's
// name compares as one int.
int chunkId(const char* name)
{
    return static_cast<int>(juce::ByteOrder::littleEndianInt(name));
}

// JUCE's WAV reader, behind the metadata check.
class ScreenedWavAudioFormat : public juce::WavAudioFormat
{
public:
    juce::AudioFormatReader* createReaderFor(juce::InputStream* in, bool deleteStreamIfOpeningFails) override
    {
        if (in != nullptr && ! wavMetadataIsReadable(*in))
        {
            // On refusal the stream stays the caller's to delete unless the flag hands it over.
            if (deleteStreamIfOpeningFails)
                delete in;
            return nullptr;
        }
        return juce::WavAudioFormat::createReaderFor(in, deleteStreamIfOpeningFails);
    }
};
} // namespace

bool wavMetadataIsReadable(juce::InputStream& in)
{
    const juce::int64 start = in.getPosition();
    const juce::int64 size = in.getTotalLength();
    bool readable = true;
    const int first = in.readInt();
    const bool rf64 = first == chunkId("RF64");
    in.skipNextBytes(4);
    if ((rf64 || first == chunkId("RIFF")) && in.readInt() == chunkId("WAVE"))
    {
        juce::int64 dataLength = 0;
        const juce::int64 afterWave = in.getPosition();
        if (rf64 && in.readInt() == chunkId("ds64"))
        {
            const auto length = static_cast<juce::uint32>(in.readInt());
            // Chunks are padded to an even length: one of 5 bytes takes up 6.
            const juce::int64 end = in.getPosition() + length + (length & 1);
            // The 64-bit size of the whole file comes first in ds64, the size of the data after
            // it.
            in.skipNextBytes(8);
            dataLength = in.readInt64();
            in.setPosition(end);
        }
        else
            in.setPosition(afterWave);
        // Every chunk where JUCE's reader looks, and on past where it may
        // stop: the places follow from the headers alone, each at least a
        // header's length past the one before.
        while (readable && ! in.isExhausted() && (size < 0 || in.getPosition() + 8 <= size))
        {
            const int type = in.readInt();
            const auto length = static_cast<juce::uint32>(in.readInt());
            const juce::int64 content = in.getPosition();
            juce::int64 end = content + length + (length & 1);
            if (type == chunkId("data") && rf64 && dataLength > 0)
                end = content + dataLength + (dataLength & 1);
            if (type == chunkId("iXML") || type == chunkId("axml"))
            {
                juce::MemoryBlock block;
                in.readIntoMemoryBlock(block, static_cast<ssize_t>(length));
                const juce::String text = block.toString();
                // Text without a '<' holds no element that could nest, so it passes without the
                // check.
                readable = ! text.containsChar('<') || Corvane::juce_ext::BoundedXML::check(text).wasOk();
            }
            // Taken from the header, so a short read does not shift the walk.
            in.setPosition(end);
        }
    }
    in.setPosition(start);
    return readable;
}

void registerTakeFormats(juce::AudioFormatManager& formats)
{
    // As registerBasicFormats has them, the WAV format replaced.
    formats.registerFormat(new ScreenedWavAudioFormat(), true);
    formats.registerFormat(new juce::AiffAudioFormat(), false);
#if JUCE_USE_FLAC
    formats.registerFormat(new juce::FlacAudioFormat(), false);
#endif
#if JUCE_USE_OGGVORBIS
    formats.registerFormat(new juce::OggVorbisAudioFormat(), false);
#endif
#if JUCE_USE_MP3AUDIOFORMAT
    formats.registerFormat(new juce::MP3AudioFormat(), false);
#endif
}
