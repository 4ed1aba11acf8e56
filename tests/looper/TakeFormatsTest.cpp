#include "looper/LooperTestSupport.h"
#include "looper/TakeFileReader.h"
#include "looper/TakeFormats.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

namespace
{
std::string le32(std::uint32_t v)
{
    std::string out;
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
    return out;
}

std::string chunk(const char* id, const std::string& content)
{
    std::string out = std::string(id, 4) + le32(static_cast<std::uint32_t>(content.size())) + content;
    if (content.size() % 2 != 0)
        out.push_back('\0');
    return out;
}

// A mono 16-bit WAV at 48 kHz of the given samples, with chunks before and after its data.
std::string wav(const std::string& data, const std::string& before, const std::string& after = {})
{
    const std::string fmt = chunk("fmt ", std::string("\x01\x00\x01\x00", 4) + le32(48000) + le32(96000)
                                              + std::string("\x02\x00\x10\x00", 4));
    const std::string body = "WAVE" + fmt + before + chunk("data", data) + after;
    return "RIFF" + le32(static_cast<std::uint32_t>(body.size())) + body;
}

std::string deepXml(int depth)
{
    std::string s;
    for (int i = 0; i < depth; ++i)
        s += "<a>";
    return s;
}

const std::string bwfxml = "<?xml version=\"1.0\"?>\n<!DOCTYPE BWFXML>\n<BWFXML><IXML_VERSION>1.5</IXML_VERSION>"
                           "<SCENE>12 &amp; 13</SCENE></BWFXML>";
} // namespace

// JUCE's WAV reader hands these chunks' text to its recursive XML reader
// when the file is opened: a take whose metadata nests too deeply is refused
// unread, wherever the chunk stands; plain metadata, and bytes in the audio
// that only look like a chunk, leave the take as it is.
TEST(TakeFormats, WavMetadataThatJucesReaderCouldRecurseOnIsRefused)
{
    std::string samples;
    for (int i = 0; i < 1000; ++i)
        samples += std::string("\x00\x10", 2);
    // The audio holds what would be a deep chunk's header and text, were it one.
    const std::string lookalike = samples + "iXML" + le32(600000 * 3) + deepXml(600000);
    const struct
    {
        const char* name;
        std::string bytes;
        bool reads;
    } cases[] = {
        { "iXML 600,000 levels deep", wav(samples, chunk("iXML", deepXml(600000))), false },
        { "axml 600,000 levels deep", wav(samples, chunk("axml", deepXml(600000))), false },
        { "iXML 600,000 levels deep after the data", wav(samples, {}, chunk("iXML", deepXml(600000))), false },
        { "iXML past an empty chunk", wav(samples, chunk("JUNK", "") + chunk("iXML", deepXml(600000))), false },
        { "iXML with an entity that holds itself",
          wav(samples, chunk("iXML", "<!DOCTYPE a [<!ENTITY e \"<a>&e;</a>\">]><a>&e;</a>")), false },
        { "plain iXML", wav(samples, chunk("iXML", bwfxml)), true },
        { "iXML that is no XML", wav(samples, chunk("iXML", "a > b")), true },
        { "bytes in the audio that look like a chunk", wav(lookalike, {}), true },
    };
    Corvane::test::TempFolder folder;
    juce::AudioFormatManager formats;
    registerTakeFormats(formats);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        folder.write("take.wav", c.bytes);
        const juce::File file(juce::String(folder / "take.wav"));
        juce::AudioBuffer<float> audio;
        double rate = 0;
        TakeBudget budget(48000.0);
        bool cut = false;
        const Corvane::Result r = readTakeFile(formats, file, audio, rate, budget, cut);
        EXPECT_EQ(r.ok, c.reads) << r.message.toStdString();
        if (c.reads)
        {
            EXPECT_EQ(rate, 48000.0);
            EXPECT_GE(audio.getNumSamples(), 1000);
            EXPECT_FLOAT_EQ(audio.getSample(0, 10), 4096.0f / 32768.0f);
        }
    }

    // The stream is left where it was, for the reader that follows.
    juce::MemoryInputStream stream(cases[5].bytes.data(), cases[5].bytes.size(), false);
    stream.setPosition(0);
    EXPECT_TRUE(wavMetadataIsReadable(stream));
    EXPECT_EQ(stream.getPosition(), 0);
}
