#pragma once

#include "looper/VorloAudioProcessor.h"
#include "support/MessageLoop.h"

#include <juce_events/juce_events.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace LooperTest
{
/** A message manager for the engine's broadcasters, made once per test process,
    after JUCE's list of objects it deletes at shutdown: that list is a
    function-local static too, and made later (as the first look-and-feel or
    painting on a display does) it would be gone when the manager shuts down at
    exit. */
inline void ensureMessageManager()
{
    struct ListFirst : juce::DeletedAtShutdown
    {
    };
    static auto* first = new ListFirst();
    juce::ignoreUnused(first);
    static juce::ScopedJuceInitialiser_GUI init;
}

/** An engine at a rate, with a prepared block size, all tracks centred. */
inline std::unique_ptr<VorloAudioProcessor> makeEngine(float rate = 44100.0f, int blockSize = 512)
{
    ensureMessageManager();
    auto e = std::make_unique<VorloAudioProcessor>();
    e->setSampleRate(rate);
    e->setMaximumBlockSize(blockSize);
    return e;
}

/** Stereo blocks of a test signal through the engine. */
struct Blocks
{
    std::vector<float> inL, inR, outL, outR;

    explicit Blocks(int n) : inL(n, 0.0f), inR(n, 0.0f), outL(n, 0.0f), outR(n, 0.0f) {}

    void run(VorloAudioProcessor& e, int n)
    {
        e.process(inL.data(), inR.data(), outL.data(), outR.data(), n);
    }
};

/** A finished take of a constant value over positions [start, start + length). */
inline std::shared_ptr<AudioTake> constantTake(int start, int length, float left, float right)
{
    auto audio = std::make_shared<AudioTake::Audio>(2, length);
    juce::FloatVectorOperations::fill(audio->getWritePointer(0), left, length);
    juce::FloatVectorOperations::fill(audio->getWritePointer(1), right, length);
    return AudioTake::finishedAt(std::move(audio), start);
}

/** A finished take whose sample k holds base + k on both channels. */
inline std::shared_ptr<AudioTake> rampTake(int start, int length, float base)
{
    auto audio = std::make_shared<AudioTake::Audio>(2, length);
    for (int k = 0; k < length; ++k)
    {
        audio->setSample(0, k, base + static_cast<float>(k));
        audio->setSample(1, k, base + static_cast<float>(k));
    }
    return AudioTake::finishedAt(std::move(audio), start);
}
} // namespace LooperTest

namespace juce
{
// The Linux message loop's own step; the build permits no modal loops.
bool dispatchNextMessageOnSystemQueue(bool returnIfNoPendingMessages);
} // namespace juce

namespace LooperTest
{
/** Delivers the action messages posted so far. */
inline void pumpMessages()
{
    Corvane::test::dispatchPendingMessages();
}

/** Runs the message loop for a while; what was posted arrives whatever the load. */
inline void pumpFor(int milliseconds)
{
    Corvane::test::runMessageLoop(milliseconds);
}

/** Runs the message loop until the condition holds or the deadline passes; whether it held. */
inline bool pumpUntil(const std::function<bool()>& condition, int deadlineMs = 10000)
{
    return Corvane::test::runMessageLoopUntil(condition, deadlineMs);
}

/** Records the events a broadcaster sends. */
struct EventLog : juce::ActionListener
{
    juce::StringArray events;
    void actionListenerCallback(const juce::String& m) override { events.add(m); }
};

/** One bar of the metronome built from the WAV images by hand: 16-bit
    little-endian PCM after the 44-byte header, accent at beat 0. */
std::vector<float> referenceBar(int numerator, int beatLength);
} // namespace LooperTest

#include "looper/ui/VorloAlerts.h"

#include <juce_audio_formats/juce_audio_formats.h>

namespace LooperTest
{
/** Answers the looper's alerts at once and keeps what they said. */
struct RecordingAlerts : VorloUI::Alerts
{
    struct Shown
    {
        juce::MessageBoxIconType icon;
        juce::String title, message, button1, button2;
    };
    std::vector<Shown> shown;
    // The answer to the next questions: 1 the first button, 0 the second.
    int answer = 0;

    void showMessage(juce::MessageBoxIconType icon, const juce::String& title, const juce::String& message,
                     const juce::String& buttonText, juce::Component*) override
    {
        shown.push_back({ icon, title, message, buttonText, {} });
    }

    void askOkCancel(juce::MessageBoxIconType icon, const juce::String& title, const juce::String& message,
                     const juce::String& button1Text, const juce::String& button2Text, juce::Component*,
                     std::function<void(int)> onResult) override
    {
        shown.push_back({ icon, title, message, button1Text, button2Text });
        onResult(answer);
    }
};

/** A WAV file as its reader sees it. */
struct WavContents
{
    bool read = false;
    double sampleRate = 0;
    int bitsPerSample = 0;
    int numChannels = 0;
    bool floatingPoint = true;
    juce::AudioBuffer<float> audio;
};

inline WavContents readWav(const juce::File& file)
{
    WavContents c;
    juce::WavAudioFormat format;
    std::unique_ptr<juce::AudioFormatReader> reader(format.createReaderFor(new juce::FileInputStream(file), true));
    if (reader == nullptr)
        return c;
    c.read = true;
    c.sampleRate = reader->sampleRate;
    c.bitsPerSample = static_cast<int>(reader->bitsPerSample);
    c.numChannels = static_cast<int>(reader->numChannels);
    c.floatingPoint = reader->usesFloatingPointData;
    c.audio.setSize(static_cast<int>(reader->numChannels), static_cast<int>(reader->lengthInSamples));
    reader->read(&c.audio, 0, c.audio.getNumSamples(), 0, true, true);
    return c;
}

/** A WAV file of the given audio at a rate and bit depth. */
inline bool writeWav(const juce::File& file, const juce::AudioBuffer<float>& audio, double rate, int bits = 24)
{
    file.deleteFile();
    juce::WavAudioFormat format;
    std::unique_ptr<juce::AudioFormatWriter> writer(format.createWriterFor(
        new juce::FileOutputStream(file), rate, static_cast<unsigned>(audio.getNumChannels()), bits, {}, 0));
    return writer != nullptr && writer->writeFromAudioSampleBuffer(audio, 0, audio.getNumSamples());
}

/** The bytes of a WAV file whose header says what it is told, true or not. */
struct WavHeader
{
    int format = 1; // 1 PCM, 3 float
    int channels = 1;
    std::uint32_t rate = 48000;
    int bits = 16;
    std::string data;
    // The data chunk's stated size; negative for the true one.
    long long claimedDataBytes = -1;
};

inline std::string wavBytes(const WavHeader& h)
{
    std::string out;
    auto u32 = [&out](std::uint32_t v) { for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xff)); };
    auto u16 = [&out](int v) { out.push_back(static_cast<char>(v & 0xff)); out.push_back(static_cast<char>((v >> 8) & 0xff)); };
    const int blockAlign = h.channels * h.bits / 8;
    out += "RIFF";
    u32(static_cast<std::uint32_t>(36 + h.data.size()));
    out += "WAVEfmt ";
    u32(16);
    u16(h.format);
    u16(h.channels);
    u32(h.rate);
    u32(h.rate * static_cast<std::uint32_t>(blockAlign));
    u16(blockAlign);
    u16(h.bits);
    out += "data";
    u32(static_cast<std::uint32_t>(h.claimedDataBytes >= 0 ? h.claimedDataBytes : static_cast<long long>(h.data.size())));
    return out + h.data;
}

/** Little-endian float samples as WAV data. */
inline std::string floatData(std::initializer_list<float> samples)
{
    std::string out;
    for (float v : samples)
    {
        char b[4];
        std::memcpy(b, &v, 4);
        out.append(b, 4);
    }
    return out;
}

/** Take files that lie in their headers or hold what no take should: each is
    refused, or read as no more than the frames it holds, every sample finite. */
struct HostileWav
{
    const char* name;
    WavHeader header;
    bool loads;
    int framesHeld; // at the file's rate, when it loads
};

inline std::vector<HostileWav> hostileWavs()
{
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    std::vector<HostileWav> cases;
    cases.push_back({ "no channels", { 1, 0, 48000, 16, std::string(200, '\x10') }, false, 0 });
    // Frames too wide for the reader's block of work: it would loop for ever.
    cases.push_back({ "4000 channels", { 1, 4000, 48000, 16, std::string(4 * 8000, '\x10') }, false, 0 });
    cases.push_back({ "12-bit samples", { 1, 1, 48000, 12, std::string(1000, '\x40') }, false, 0 });
    cases.push_back({ "16-bit float samples", { 3, 1, 48000, 16, std::string(2000, '\xff') }, false, 0 });
    cases.push_back({ "a rate of 1 Hz", { 1, 1, 1, 8, std::string(100000, '\x80') }, false, 0 });
    cases.push_back({ "a rate of 2 GHz", { 1, 1, 2000000000u, 16, std::string(2000, '\x10') }, false, 0 });
    cases.push_back({ "a data chunk beyond the file", { 1, 1, 48000, 16, std::string(2000, '\x10'), 200000000 }, true, 1000 });
    cases.push_back({ "NaN and infinite samples",
                      { 3, 1, 48000, 32, floatData({ 0.5f, nan, inf, -inf, 0.25f, nan, 0.0f, -0.5f }) }, true, 8 });
    return cases;
}

/** What one of those files leaves on a track: nothing and one alert naming it, or one take
    of no more frames than it holds at the engine's rate, every sample finite. */
template <typename Takes, typename Alerts>
void expectHostileOutcome(const HostileWav& c, const Takes& loaded, const Alerts& shown, const char* fileName,
                          double engineRate)
{
    if (!c.loads)
    {
        EXPECT_TRUE(loaded.empty());
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_TRUE(shown[0].message.contains(fileName));
        return;
    }
    ASSERT_EQ(loaded.size(), 1u);
    const int n = loaded[0]->getNumAudioSamples();
    EXPECT_LE(n, static_cast<int>(std::ceil(c.framesHeld * engineRate / c.header.rate)));
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < n; ++i)
            ASSERT_TRUE(std::isfinite(loaded[0]->audio->getSample(ch, i))) << ch << " " << i;
}

/** A finished take of a sine on both channels (right at half level). */
inline std::shared_ptr<AudioTake> sineTake(int start, int length, double cyclesPerSample, float level)
{
    auto audio = std::make_shared<AudioTake::Audio>(2, length);
    for (int k = 0; k < length; ++k)
    {
        const float v = level * static_cast<float>(std::sin(2.0 * juce::MathConstants<double>::pi * cyclesPerSample * k));
        audio->setSample(0, k, v);
        audio->setSample(1, k, 0.5f * v);
    }
    return AudioTake::finishedAt(std::move(audio), start);
}
} // namespace LooperTest
