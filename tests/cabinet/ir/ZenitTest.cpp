/*
 * Drives the complete cabinet through its parameters and its path entry, with WAV files written to
 * a temporary folder. A path that is accepted has its file cut, resampled and normalised, and the
 * result feeds the direct chain of two channels. Switching consolidation on renders the whole
 * chain into convolver slots, which are then played in place of the direct chain. Parameters go to
 * the channels of both chains, so many tests change a setting, run blocks and compare the result
 * with a second cabinet or with the direct chain. The last tests cover changes made during
 * playback and restarts.
 */
#include "cabinet/ir/Zenit.h"
#include "cabinet/ConvolutionReference.h"
#include "support/AudioFixtures.h"
#include "support/BlockRunner.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <atomic>
#include <sys/stat.h>
#include <thread>
#include <vector>

using namespace Corvane;
using namespace CabinetTest;
using AudioFixtures::floatWav;
using Corvane::test::TempFolder;
using Corvane::test::writeBytes;

namespace
{
using Cabinet = Zenit<float, 1, 1>;
using P = Cabinet::Parameter;

const String key = Cabinet::metadataKey(0);

std::unique_ptr<Cabinet> makeCabinet(float fs, int block = 128)
{
    // A cabinet starts with its high-pass and low-pass sections as the parameters leave them, so
    // tests that need a flat chain first set the HPF to 0 and the LPF to 1.
    auto z = std::make_unique<Cabinet>(String("Convolver1L"), fs);
    z->setBlockSize(block);
    return z;
}

double magnitudeSum(const std::vector<float>& x)
{
    // Adds up in double, so that thousands of small terms do not drift. It serves both to check
    // the normalised sum of 4 and, compared with 0, as a test for exact silence.
    double s = 0.0;
    for (float v : x)
        s += std::fabs(v);
    return s;
}

// Decaying response whose largest sample comes first and is positive.
std::vector<float> decaying(std::size_t n, float sign = 1.0f)
{
    std::vector<float> h(n);
    // Even samples follow the decay and odd ones are halved: with sign 1 the start is 1.0, 0.4975,
    // 0.99. Neighbours therefore differ clearly, and a shift by one sample is noticed.
    for (std::size_t i = 0; i < n; ++i)
        h[i] = sign * std::exp(-static_cast<float>(i) / 200.0f) * (i % 2 == 0 ? 1.0f : 0.5f);
    return h;
}

std::vector<float> runMono(Cabinet& z, const std::vector<float>& x, int block = 128)
{
    // Filter, delay and convolution memory stay in the cabinet between calls, so tests that need a
    // clean start call reset first.
    return Corvane::test::processInBlocks(x, block, [&](const float* in, float* out, int n) { z.processMono(in, out, n); });
}

std::string writeWav(const TempFolder& dir, const std::string& name, const std::vector<float>& interleaved,
                     int channels, std::uint32_t rate)
{
    // The samples are interleaved, one value per channel for each frame, so their number should be
    // a multiple of the channel count.
    const std::string path = dir / name;
    writeBytes(path, floatWav(interleaved, channels, rate));
    return path;
}
} // namespace

TEST(Zenit, DeclaresItsParametersAndPathEntry)
{
    auto z = makeCabinet(44100.0f);
    EXPECT_EQ(z->getNumParameters(), 11);
    // Each name but the last ends in the index 0; Consolidate applies to the whole cabinet and has
    // none.
    const char* names[] = { "Status0", "Input Level0", "Resonance0", "HPF Frequency0", "LPF Frequency0", "Delay0",
                            "Panning0", "Output Level0", "Phase0", "Solo0", "Consolidate" };
    for (int i = 0; i < 11; ++i)
        EXPECT_TRUE(z->getParameterName(i) == String(names[i])) << i;
    EXPECT_TRUE(key == String("IRPath0"));
    EXPECT_TRUE(z->getMetadataValue(key) == Variant(String("")));
    EXPECT_EQ(z->getDirect().getProcessingMode(), ProcessingMode::Process);
    // The delay range is curved: halfway is 2 ms, although the full setting is 20 ms.
    EXPECT_NEAR(z->getParameterRange(P::delay).normalisedToReal(0.5f), 2.0f, 1e-6f);
}

TEST(Zenit, IRIndexIsReadFromTheWholeKey)
{
    // The prefix is case sensitive and the rest must be a number to its last character.
    // "IRPath0.0" still counts as 0, while "IRPath0x" and a bare "IRPath" give -1.
    const struct
    {
        const char* key;
        int index;
    } cases[] = { { "IRPath0", 0 }, { "IRPath0.0", 0 }, { "IRPath", -1 }, { "IRPath0x", -1 }, { "IRPath1", -1 },
                  { "irpath0", -1 }, { "Path0", -1 }, { "IRPath-1", -1 } };
    for (const auto& t : cases)
        EXPECT_EQ(Cabinet::irIndexOf(String(t.key)), t.index) << t.key;
}

TEST(Zenit, LoadsFirstChannelResampledAndNormalised)
{
    TempFolder dir;
    // 25000 frames exceed the limit of 20000, so the load has to cut the end off.
    const auto h = decaying(25000);
    const std::string mono = writeWav(dir, "mono.wav", h, 1, 44100);

    auto at44 = makeCabinet(44100.0f);
    ASSERT_TRUE(at44->setMetadataValue(key, Variant(String(mono.c_str()))).ok);
    const auto loaded = at44->getLoadedResponse();
    ASSERT_EQ(loaded.size(), 20000u);
    EXPECT_NEAR(magnitudeSum(loaded), 4.0, 1e-3);
    // Same rate: the first 20000 frames, scaled by 4 over their magnitude sum.
    double sum = 0.0;
    for (int i = 0; i < 20000; ++i)
        sum += std::fabs(h[static_cast<std::size_t>(i)]);
    // A step of 997 compares 21 points spread over the response instead of all 20000.
    for (int i = 0; i < 20000; i += 997)
        ASSERT_NEAR(loaded[static_cast<std::size_t>(i)], h[static_cast<std::size_t>(i)] * 4.0 / sum, 1e-6) << i;

    auto at48 = makeCabinet(48000.0f);
    ASSERT_TRUE(at48->setMetadataValue(key, Variant(String(mono.c_str()))).ok);
    // 20000 * 48000 / 44100 is 21768.7, cut to 21768, and one more sample makes 21769. The limit
    // thus counts frames of the file, not samples after resampling.
    const int expected = static_cast<int>(20000.0f * (48000.0f / 44100.0f)) + 1;
    EXPECT_EQ(at48->getLoadedResponse().size(), static_cast<std::size_t>(expected));
    // The sum is 4 at this rate too, although resampling yields more samples, so the scaling has
    // to act on the resampled response.
    EXPECT_NEAR(magnitudeSum(at48->getLoadedResponse()), 4.0, 1e-3);
}

TEST(Zenit, MultichannelFileGivesEveryFrameOfTheFirstChannel)
{
    TempFolder dir;
    std::vector<float> stereo;
    for (int i = 0; i < 1000; ++i)
    {
        // The first channel is 1.0 and then 0.001, the second is -0.5 throughout. Reading the
        // interleaved data as one channel would put -0.5 next to 1.0.
        stereo.push_back(i == 0 ? 1.0f : 0.001f);
        stereo.push_back(-0.5f);
    }
    const std::string path = writeWav(dir, "stereo.wav", stereo, 2, 44100);
    auto z = makeCabinet(44100.0f);
    ASSERT_TRUE(z->setMetadataValue(key, Variant(String(path.c_str()))).ok);
    const auto loaded = z->getLoadedResponse();
    ASSERT_EQ(loaded.size(), 1000u);
    EXPECT_GT(loaded[0], 0.0f);
    // A ratio cancels the unknown normalisation gain: 1.0 over 0.001 is 1000, where taking in the
    // second channel would give -2.
    EXPECT_NEAR(loaded[0] / loaded[1], 1000.0f, 1e-2f);
}

TEST(Zenit, NormalisationSetsPolarityByTheEarlierExtreme)
{
    // The scale is 4 over the magnitude sum, with the sign flipped when the lowest sample comes
    // before the highest. In the second case the sum is 1 and the trough comes first, so the
    // factor is -4 and -0.5 becomes 2.0. With a single frame both extremes share one position,
    // neither is earlier, and the sign stays.
    const struct
    {
        const char* name;
        std::vector<float> in;
        std::vector<float> out;
    } cases[] = {
        { "peak first", { 0.5f, -0.25f, 0.25f }, { 2.0f, -1.0f, 1.0f } },
        { "trough first is inverted", { -0.5f, 0.25f, 0.25f }, { 2.0f, -1.0f, -1.0f } },
        { "one negative frame keeps its sign", { -0.3f }, { -4.0f } },
        { "equal extremes: the first of each counts", { 1.0f, -1.0f, 1.0f, -1.0f }, { 1.0f, -1.0f, 1.0f, -1.0f } },
        // The reciprocal of this sum overflows a float.
        { "denormal samples", { 1e-40f, 1e-40f, -1e-40f, 1e-40f }, { 1.0f, 1.0f, -1.0f, 1.0f } },
    };
    for (const auto& t : cases)
    {
        // Normalising works in place, so each case scales a copy.
        auto x = t.in;
        ASSERT_TRUE(UserImpulseResponse::normalise(x.data(), static_cast<int>(x.size()))) << t.name;
        for (std::size_t i = 0; i < x.size(); ++i)
            EXPECT_NEAR(x[i], t.out[i], 1e-6f) << t.name << " " << i;
    }
    // A zero sum has no usable reciprocal, so the call reports failure and leaves the samples as
    // they were.
    std::vector<float> silent(10, 0.0f);
    EXPECT_FALSE(UserImpulseResponse::normalise(silent.data(), 10));
    EXPECT_EQ(silent[0], 0.0f);
}

// Every refused file leaves the stored path and the playing response as they were.
TEST(Zenit, RefusedFilesKeepThePreviousPathAndResponse)
{
    TempFolder dir;
    const std::string good = writeWav(dir, "good.wav", decaying(500), 1, 44100);
    const std::string folder = dir / "folder.wav";
    ::mkdir(folder.c_str(), 0700);
    // Opening a pipe for reading normally waits until something writes to it, so the load has to
    // turn it down by file type. If it tried to read, the test would hang here.
    const std::string fifo = dir / "pipe.wav";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    writeBytes(dir / "garbage.wav", std::string(200, 'x'));
    const std::string empty = writeWav(dir, "empty.wav", {}, 1, 44100);
    const std::string silent = writeWav(dir, "silent.wav", std::vector<float>(300, 0.0f), 1, 44100);
    // Normalising alone accepts samples this small, as the denormal case of the test above shows;
    // the file load is stricter and calls them silent.
    const std::string tiny = writeWav(dir, "tiny.wav", std::vector<float>(4, 1e-40f), 1, 44100);
    std::vector<float> lone(300, 0.0f);
    lone[17] = 1e-40f;
    const std::string denormal = writeWav(dir, "denormal.wav", lone, 1, 44100);
    // The last argument is the rate written to the header. A rate of 0 cannot be used as a
    // divisor, and a rate of 1 would stretch 300 frames to millions of samples at 44100.
    const std::string noRate = writeWav(dir, "norate.wav", decaying(300), 1, 0);
    const std::string slowRate = writeWav(dir, "slow.wav", decaying(300), 1, 1);
    std::vector<float> withNan = decaying(300);
    withNan[10] = std::nanf("");
    const std::string nan = writeWav(dir, "nan.wav", withNan, 1, 44100);
    std::string truncated = floatWav(decaying(300), 1, 44100);
    // 30 bytes end inside the usual 44-byte WAV header, before the sample data begins.
    truncated.resize(30);
    writeBytes(dir / "truncated.wav", truncated);

    const std::string missing = dir / "missing.wav";
    const struct
    {
        const char* name;
        Variant value;
        std::string message; // empty: any failure
    } cases[] = {
        { "missing", Variant(String(missing.c_str())), "File: " + missing + " does not exist" },
        { "folder", Variant(String(folder.c_str())), "File: " + folder + " is not a valid audio format" },
        { "fifo", Variant(String(fifo.c_str())), "File: " + fifo + " is not a valid audio format" },
        { "endless device", Variant(String("/dev/zero")), "File: /dev/zero is not a valid audio format" },
        { "garbage", Variant(String((dir / "garbage.wav").c_str())), "" },
        { "truncated header", Variant(String((dir / "truncated.wav").c_str())), "" },
        { "empty data", Variant(String(empty.c_str())), "File: " + empty + " is empty" },
        { "all zero", Variant(String(silent.c_str())), "File: " + silent + " is silent" },
        { "all samples 1e-40", Variant(String(tiny.c_str())), "File: " + tiny + " is silent" },
        { "one denormal among zeros", Variant(String(denormal.c_str())), "File: " + denormal + " is silent" },
        { "rate 0", Variant(String(noRate.c_str())), "" },
        { "rate 1", Variant(String(slowRate.c_str())), "File: " + slowRate + " has an unsupported sample rate" },
        { "number instead of text", Variant(5), "IR path is not a text" },
    };

    auto z = makeCabinet(44100.0f);
    ASSERT_TRUE(z->setMetadataValue(key, Variant(String(good.c_str()))).ok);
    // The cases run one after another on the same cabinet, so each must leave both path and
    // response untouched for the next. That requires a file to be checked completely before
    // anything is stored.
    const auto before = z->getLoadedResponse();
    for (const auto& t : cases)
    {
        const Result r = z->setMetadataValue(key, t.value);
        EXPECT_FALSE(r.ok) << t.name;
        // The code stays 0 on failure as well, so callers have to look at ok and the message.
        EXPECT_EQ(r.code, 0) << t.name;
        if (! t.message.empty())
        {
            EXPECT_STREQ(r.message.toUTF8(), t.message.c_str()) << t.name;
        }
        EXPECT_TRUE(z->getMetadataValue(key) == Variant(String(good.c_str()))) << t.name;
        EXPECT_EQ(z->getLoadedResponse(), before) << t.name;
    }
    // The file itself is good here, which leaves the key as the reason for refusal.
    const Result unknown = z->setMetadataValue(String("Path0"), Variant(String(good.c_str())));
    EXPECT_STREQ(unknown.message.toUTF8(), "Unknown Metadata key: Path0");

    // The reader turns a float NaN into silence; whatever it delivers, the response stays finite.
    if (z->setMetadataValue(key, Variant(String(nan.c_str()))).ok)
    {
        const auto loaded = z->getLoadedResponse();
        EXPECT_TRUE(allFinite(loaded.data(), loaded.size()));
    }
}

TEST(Zenit, EmptyOrNullPathReturnsToUnitImpulse)
{
    TempFolder dir;
    const std::string good = writeWav(dir, "good.wav", decaying(500), 1, 44100);
    // A null value and an empty text both mean that no file is wanted, and unlike a missing file
    // they count as success.
    for (const Variant& cleared : { Variant(), Variant(String("")) })
    {
        auto z = makeCabinet(44100.0f);
        // These end positions switch both sections off, so with the unit impulse the output must
        // equal the input.
        z->setParameterValue(P::hpfFrequency, 0.0f);
        z->setParameterValue(P::lpfFrequency, 1.0f);
        ASSERT_TRUE(z->setMetadataValue(key, Variant(String(good.c_str()))).ok);
        EXPECT_TRUE(z->setMetadataValue(key, cleared).ok);
        EXPECT_TRUE(z->getLoadedResponse().empty());
        const auto x = uniformNoise<float>(512, 80u);
        const auto y = runMono(*z, x);
        for (std::size_t i = 0; i < x.size(); ++i)
            ASSERT_NEAR(y[i], x[i], 1e-6f);
    }
}

TEST(Zenit, RateChangeResamplesFromMemoryEvenWhenTheFileHasGone)
{
    TempFolder dir;
    const std::string path = writeWav(dir, "ir.wav", decaying(4410), 1, 44100);
    auto z = makeCabinet(44100.0f);
    ASSERT_TRUE(z->setMetadataValue(key, Variant(String(path.c_str()))).ok);
    EXPECT_EQ(z->getLoadedResponse().size(), 4410u);
    // With the file gone, a second read would fail, so the new rate has to be served from the
    // frames kept in memory.
    std::remove(path.c_str());
    z->setSampleRate(96000.0f);
    const auto loaded = z->getLoadedResponse();
    // The exact product is the whole number 9600, where float rounding decides which way the cut
    // to an integer goes. The expected size therefore uses the same float steps instead of a
    // literal.
    EXPECT_EQ(loaded.size(), static_cast<std::size_t>(static_cast<int>(4410.0f * (96000.0f / 44100.0f)) + 1));
    EXPECT_NEAR(magnitudeSum(loaded), 4.0, 1e-3);
    EXPECT_TRUE(z->getMetadataValue(key) == Variant(String(path.c_str())));
}

TEST(Zenit, ParametersReachTheFourChannels)
{
    auto z = makeCabinet(44100.0f);
    auto& c = z->getConsolidation().processor;
    // Two channels play directly and two belong to the consolidation. If a setting reached only
    // the first pair, the render would differ from what is heard live.
    auto channels = { &z->getDirect().channel1, &z->getDirect().channel2, &c.channel1, &c.channel2 };

    // The level is mapped in decibels: 0.75 gives a factor of 10^(9/20) = 2.82 and 0.5 gives 1.
    // Polarity is carried as the sign of the same input gain, so the two parameters must not
    // overwrite each other.
    z->setParameterValue(P::inputLevel, 0.75f); // +9 dB
    for (auto* ch : channels)
        EXPECT_NEAR(ch->getInputGain(), std::pow(10.0f, 9.0f / 20.0f), 1e-5f);
    z->setParameterValue(P::phase, 1.0f);
    z->setParameterValue(P::phase, 0.9f); // same polarity: no second flip
    for (auto* ch : channels)
        EXPECT_NEAR(ch->getInputGain(), -std::pow(10.0f, 9.0f / 20.0f), 1e-5f);
    // The new level has to keep the inverted polarity, hence -1 and not 1.
    z->setParameterValue(P::inputLevel, 0.5f);
    for (auto* ch : channels)
        EXPECT_FLOAT_EQ(ch->getInputGain(), -1.0f);

    z->setParameterValue(P::hpfFrequency, 0.5f);
    z->setParameterValue(P::lpfFrequency, 1.0f);
    z->setParameterValue(P::resonance, 0.3f);
    z->setParameterValue(P::outputLevel, 0.25f);
    // Unlike the input level, the output level is a plain factor, so 0.25 arrives as 0.25. The LPF
    // at its top end counts as off, just as the HPF does at 0 below.
    for (auto* ch : channels)
    {
        EXPECT_TRUE(ch->highPass.isEnabled());
        EXPECT_FLOAT_EQ(ch->highPass.getFrequency(), 205.0f);
        EXPECT_FALSE(ch->lowPass.isEnabled());
        EXPECT_FLOAT_EQ(ch->getResonanceMix(), 0.3f);
        EXPECT_FLOAT_EQ(ch->getOutputGain(), 0.25f);
    }
    z->setParameterValue(P::hpfFrequency, 0.0f);
    for (auto* ch : channels)
        EXPECT_FALSE(ch->highPass.isEnabled());
    z->setParameterValue(P::panning, 0.8f);
    EXPECT_FLOAT_EQ(z->getDirect().getPan(), 0.8f);
    EXPECT_FLOAT_EQ(c.getPan(), 0.8f);

    // Delay at normalised 0.5 is 2 ms: ceil(88.2) samples once the blocks ran.
    z->setParameterValue(P::delay, 0.5f);
    // A delay change is only queued by the parameter call, and the running time is updated as
    // blocks are processed.
    runMono(*z, std::vector<float>(2048, 0.0f));
    EXPECT_EQ(z->getDirect().channel1.getDelay().getRunning().getDelayInSamples(), 89);
    EXPECT_EQ(c.channel1.getDelay().getRunning().getDelayInSamples(), 89);
}

TEST(Zenit, StatusAndSoloChooseTheMode)
{
    // Solo wins over status: only status 0 together with solo 0 mutes.
    const struct
    {
        float status;
        float solo;
        int mode;
    } cases[] = { { 1.0f, 0.0f, ProcessingMode::Process }, { 0.0f, 0.0f, ProcessingMode::Mute },
                  { 0.0f, 1.0f, ProcessingMode::Process }, { 1.0f, 1.0f, ProcessingMode::Process } };
    for (const auto& t : cases)
    {
        auto z = makeCabinet(44100.0f);
        z->setParameterValue(P::status, t.status);
        z->setParameterValue(P::solo, t.solo);
        EXPECT_EQ(z->getDirect().getProcessingMode(), t.mode);
        EXPECT_EQ(z->getConsolidation().processor.getProcessingMode(), t.mode);
        const auto y = runMono(*z, uniformNoise<float>(256, 81u));
        // Comparing the two conditions checks both directions: mute must be silent, and the other
        // modes must not be.
        EXPECT_EQ(magnitudeSum(y) == 0.0, t.mode == ProcessingMode::Mute);
    }
}

TEST(Zenit, ConsolidatedChainSoundsLikeTheDirectChain)
{
    TempFolder dir;
    const std::string path = writeWav(dir, "ir.wav", decaying(3000), 1, 44100);
    auto z = makeCabinet(44100.0f);
    ASSERT_TRUE(z->setMetadataValue(key, Variant(String(path.c_str()))).ok);
    z->setParameterValue(P::resonance, 0.6f);
    z->setParameterValue(P::hpfFrequency, 0.2f);
    z->setParameterValue(P::lpfFrequency, 0.5f);
    z->setParameterValue(P::delay, 0.3f);
    z->setParameterValue(P::inputLevel, 0.4f);
    z->setParameterValue(P::phase, 1.0f);
    // Let the delay's queued change and its crossfade settle in the direct chain.
    runMono(*z, std::vector<float>(4096, 0.0f));
    // Reset clears what the settling run left behind, so the probe records the impulse response of
    // the whole chain.
    z->reset();
    std::vector<float> probe(30000, 0.0f);
    probe[0] = 1.0f;
    const auto direct = runMono(*z, probe);

    z->setParameterValue(P::consolidate, 1.0f);
    EXPECT_TRUE(z->isConsolidated());
    // Playing the same impulse through the render must give the recorded response back, with
    // delay, filters, gain and polarity included.
    const auto frozen = runMono(*z, probe);
    // The render drops only its trailing samples below 1e-6.
    for (std::size_t i = 0; i < probe.size(); ++i)
        ASSERT_NEAR(frozen[i], direct[i], 2e-6f) << i;
}

TEST(Zenit, ConsolidationRendersOnceAndIgnoresLaterChangesUntilCycled)
{
    TempFolder dir;
    const std::string a = writeWav(dir, "a.wav", decaying(800), 1, 44100);
    // The single sample at frame 10 makes the second response easy to tell from the first, which
    // is loudest at frame 0.
    std::vector<float> late(800, 0.0f);
    late[10] = 1.0f;
    const std::string b = writeWav(dir, "b.wav", late, 1, 44100);
    auto z = makeCabinet(44100.0f);
    z->setParameterValue(P::hpfFrequency, 0.0f);
    z->setParameterValue(P::lpfFrequency, 1.0f);
    ASSERT_TRUE(z->setMetadataValue(key, Variant(String(a.c_str()))).ok);
    z->setParameterValue(P::consolidate, 1.0f);
    const auto rendered = z->getConsolidation().slots[0].getLatestResponse();
    z->setParameterValue(P::consolidate, 1.0f); // already on: nothing rendered
    ASSERT_TRUE(z->setMetadataValue(key, Variant(String(b.c_str()))).ok);
    // Loading the second file changes the direct chain, but the slot keeps the render made when
    // consolidation was switched on.
    EXPECT_EQ(z->getConsolidation().slots[0].getLatestResponse(), rendered);

    std::vector<float> x(2048, 0.0f);
    x[0] = 1.0f;
    EXPECT_GT(runMono(*z, x)[0], 0.0f); // still the first response
    z->setParameterValue(P::consolidate, 0.0f);
    // Only a change from off to on renders, so the pair of calls is needed to pick up the second
    // file.
    z->setParameterValue(P::consolidate, 1.0f);
    z->reset();
    const auto again = runMono(*z, x); // rendered again with the second
    EXPECT_NEAR(again[0], 0.0f, 1e-5f);
    // A lone sample is normalised to a magnitude of 4; the absolute value leaves its polarity
    // open.
    EXPECT_NEAR(std::fabs(again[10]), 4.0f, 1e-4f);
}

TEST(Zenit, ConsolidationKeepsLongResponsesWhole)
{
    TempFolder dir;
    // 20000 frames at 44.1 kHz become about 43500 samples at 96 kHz, plus the delay.
    std::vector<float> h(20000, 0.0f);
    // One sound on the first frame and one on the last that is kept show whether the render cuts
    // off the end.
    h[0] = 1.0f;
    h[19999] = 0.5f;
    const std::string path = writeWav(dir, "long.wav", h, 1, 44100);
    auto z = makeCabinet(96000.0f);
    z->setParameterValue(P::hpfFrequency, 0.0f);
    z->setParameterValue(P::lpfFrequency, 1.0f);
    ASSERT_TRUE(z->setMetadataValue(key, Variant(String(path.c_str()))).ok);
    z->setParameterValue(P::delay, 1.0f); // 20 ms
    z->setParameterValue(P::consolidate, 1.0f);
    const auto rendered = z->getConsolidation().slots[0].getLatestResponse();
    // The last frame lands at 19999 * 96000 / 44100 = 43535, and 20 ms of delay add 1920, which
    // makes 45455.
    const std::size_t lastTap = static_cast<std::size_t>(19999.0 * 96000.0 / 44100.0) + 1920;
    ASSERT_GT(rendered.size(), lastTap);
    double late = 0.0;
    // The stored response is trimmed after its last sound, so the window may reach past its end.
    for (std::size_t i = lastTap - 50; i < std::min(rendered.size(), lastTap + 50); ++i)
        late = std::max(late, std::fabs(static_cast<double>(rendered[i])));
    // Resampling spreads the late sample over its neighbours, so the test looks for the largest
    // value within 50 samples and asks only that it is clearly present.
    EXPECT_GT(late, 0.05);
}

TEST(Zenit, MutedRenderGivesSilentResponse)
{
    auto z = makeCabinet(44100.0f);
    z->setParameterValue(P::status, 0.0f);
    z->setParameterValue(P::consolidate, 1.0f);
    const auto rendered = z->getConsolidation().slots[0].getLatestResponse();
    // A muted chain renders to a stored response of 64 zeros. Falling back to the unit impulse
    // would let the dry signal through instead.
    EXPECT_EQ(rendered.size(), 64u);
    EXPECT_EQ(magnitudeSum(rendered), 0.0);
    EXPECT_EQ(magnitudeSum(runMono(*z, uniformNoise<float>(512, 83u))), 0.0);
}

TEST(Zenit, BlockSizeChangesRebuildConvolversAndLongBlocksRunInPieces)
{
    TempFolder dir;
    const std::string path = writeWav(dir, "ir.wav", decaying(3000), 1, 44100);
    auto z = makeCabinet(44100.0f, 64);
    EXPECT_EQ(z->getConsolidation().slots[0].getLatestBlockSize(), 64);
    ASSERT_TRUE(z->setMetadataValue(key, Variant(String(path.c_str()))).ok);
    // This copy shows that a new block size rebuilds the convolvers around the same response and
    // does not load or scale it again.
    const auto trimmed = z->getDirect().channel1.getConvolvers().getLatestResponse();
    z->setBlockSize(1000);
    EXPECT_EQ(z->getConsolidation().slots[0].getLatestBlockSize(), 1024);
    EXPECT_EQ(z->getDirect().channel1.getConvolvers().getLatestBlockSize(), 1024);
    EXPECT_EQ(z->getDirect().channel1.getConvolvers().getLatestResponse(), trimmed);

    // A host block far beyond the announced size: same output as in announced blocks.
    auto reference = makeCabinet(44100.0f, 1000);
    ASSERT_TRUE(reference->setMetadataValue(key, Variant(String(path.c_str()))).ok);
    const auto x = uniformNoise<float>(9000, 84u);
    // The whole signal goes in as one block of 9000 where 1000 was announced, and it has to match
    // a cabinet that gets nine blocks of the announced size.
    const auto y = runMono(*z, x, 9000);
    const auto expected = runMono(*reference, x, 1000);
    EXPECT_TRUE(allFinite(y.data(), y.size()));
    EXPECT_LT(relativeError(y, std::vector<double>(expected.begin(), expected.end())), 1e-5);
}

TEST(Zenit, MonoToStereoFollowsPanInBothModes)
{
    auto z = makeCabinet(44100.0f);
    z->setParameterValue(P::hpfFrequency, 0.0f);
    z->setParameterValue(P::lpfFrequency, 1.0f);
    z->setParameterValue(P::panning, 0.5f);
    const auto x = uniformNoise<float>(256, 85u);
    std::vector<float> a(256), b(256);
    z->processMonoToStereo(x.data(), a.data(), b.data(), 256);
    for (int i = 0; i < 256; ++i)
    {
        ASSERT_NEAR(a[i], 0.5f * x[i], 1e-6f);
        ASSERT_NEAR(b[i], 0.5f * x[i], 1e-6f);
    }
    // Consolidated: both slots hold the mono chain, as rendered.
    z->setParameterValue(P::consolidate, 1.0f);
    // Only the two sides are compared here, since the rendered slots are expected to hold the same
    // response.
    z->processMonoToStereo(x.data(), a.data(), b.data(), 256);
    for (int i = 0; i < 256; ++i)
        ASSERT_NEAR(a[i], b[i], 1e-6f);
    EXPECT_EQ(z->getLatency(), 0.0f);
}

TEST(Zenit, ConsolidatedChainFollowsARateChange)
{
    TempFolder dir;
    const std::string path = writeWav(dir, "ir.wav", decaying(2000), 1, 44100);
    auto z = makeCabinet(44100.0f);
    ASSERT_TRUE(z->setMetadataValue(key, Variant(String(path.c_str()))).ok);
    z->setParameterValue(P::consolidate, 1.0f);
    // The rate changes while the render is in use, so it has to be made again from the response
    // resampled for 96000. Exact equality with a cabinet that started at that rate rules out
    // resampling the old render.
    z->setSampleRate(96000.0f);
    auto reference = makeCabinet(96000.0f);
    ASSERT_TRUE(reference->setMetadataValue(key, Variant(String(path.c_str()))).ok);
    reference->setParameterValue(P::consolidate, 1.0f);
    EXPECT_EQ(z->getConsolidation().slots[0].getLatestResponse(),
              reference->getConsolidation().slots[0].getLatestResponse());
}

// Settings, files and consolidation change on one thread while another runs blocks.
TEST(Zenit, SettingsChangedWhileBlocksRunKeepTheOutputFinite)
{
    TempFolder dir;
    const std::string a = writeWav(dir, "a.wav", decaying(3000), 1, 44100);
    // The second file has another rate and length, so switching between the two also changes how
    // much resampling and convolution is needed.
    const std::string b = writeWav(dir, "b.wav", decaying(9000), 1, 48000);
    auto z = makeCabinet(44100.0f, 256);
    std::atomic<bool> stop { false };
    std::thread writer([&] {
        // Each setting cycles with its own period, so the combinations shift from pass to pass.
        // Consolidation is on in one pass of four, which forces a new render each time it comes
        // back.
        for (int k = 0; ! stop.load(); ++k)
        {
            z->setMetadataValue(key, Variant(String((k % 2 == 0 ? a : b).c_str())));
            z->setParameterValue(P::delay, (k % 3) / 2.0f);
            z->setParameterValue(P::phase, static_cast<float>(k % 2));
            z->setParameterValue(P::inputLevel, (k % 5) / 4.0f);
            z->setParameterValue(P::hpfFrequency, (k % 4) / 3.0f);
            z->setParameterValue(P::lpfFrequency, (k % 3) / 2.0f);
            z->setParameterValue(P::resonance, (k % 2) * 0.7f);
            z->setParameterValue(P::panning, (k % 7) / 6.0f);
            z->setParameterValue(P::status, k % 9 == 0 ? 0.0f : 1.0f);
            z->setParameterValue(P::consolidate, k % 4 == 3 ? 1.0f : 0.0f);
        }
    });
    const auto x = uniformNoise<float>(256, 90u);
    std::vector<float> l(256), r(256);
    // The loop only records a failure, because leaving the test before the join would destroy a
    // thread that is still running.
    bool finite = true;
    for (int block = 0; block < 2000 && finite; ++block)
    {
        z->processMonoToStereo(x.data(), l.data(), r.data(), 256);
        finite = allFinite(l.data(), 256) && allFinite(r.data(), 256);
    }
    stop = true;
    // The writer uses the cabinet and the paths by reference, so it has to end before they go out
    // of scope.
    writer.join();
    EXPECT_TRUE(finite);
}

namespace
{
// The flag chooses how the second cabinet is restarted: by a full preparation after playing at
// another rate, or by reset alone at the same rate. The rate is the one at which both cabinets are
// compared.
struct RestartRow
{
    bool atAnotherRateBefore;
    float rate;
};

class ZenitRestart : public testing::TestWithParam<RestartRow>
{
};

// As the application prepares its cabinets: rate, block size, reset.
void prepareCabinet(Cabinet& z, float rate)
{
    // The reset comes last, so that playback starts with empty history after the changes of rate
    // and block size.
    z.setSampleRate(rate);
    z.setBlockSize(128);
    z.reset();
}

// A user's response, reset after full-scale noise or prepared again after
// another rate, plays as a fresh one from the first sample.
TEST_P(ZenitRestart, PlaysAsAFreshOneFromTheFirstSample)
{
    const RestartRow row = GetParam();
    TempFolder dir;
    const std::string path = writeWav(dir, "cabinet.wav", decaying(3000), 1, 44100);
    // Half a second of a decaying sine, so both the attack and a long stretch after it are
    // compared.
    std::vector<float> pluck(static_cast<std::size_t>(row.rate / 2));
    for (std::size_t i = 0; i < pluck.size(); ++i)
        pluck[i] = 0.5f * std::sin(0.02f * static_cast<float>(i)) * std::exp(-static_cast<float>(i) / 5000.0f);

    auto fresh = makeCabinet(44100.0f);
    ASSERT_TRUE(fresh->setMetadataValue(key, Variant(String(path.c_str()))).ok);
    prepareCabinet(*fresh, row.rate);
    const std::vector<float> expected = runMono(*fresh, pluck);

    auto restarted = makeCabinet(44100.0f);
    ASSERT_TRUE(restarted->setMetadataValue(key, Variant(String(path.c_str()))).ok);
    // Picks a rate that differs from the row's own: 44100 before 96000, and 96000 before the other
    // two.
    const float before = row.atAnotherRateBefore ? (row.rate == 96000.0f ? 44100.0f : 96000.0f) : row.rate;
    prepareCabinet(*restarted, before);
    std::vector<float> noise(static_cast<std::size_t>(before / 2));
    // The multiplication scatters the index, and the remainder 0 to 999 maps to -1.0 to 0.998.
    // Index 1 gives 761 and so 0.522. The noise is therefore the same on each run.
    for (std::size_t i = 0; i < noise.size(); ++i)
        noise[i] = (i * 2654435761u % 1000u) / 500.0f - 1.0f;
    runMono(*restarted, noise);
    if (row.atAnotherRateBefore)
        prepareCabinet(*restarted, row.rate);
    else
        restarted->reset();
    const std::vector<float> heard = runMono(*restarted, pluck);

    ASSERT_EQ(heard.size(), expected.size());
    // There is no tolerance: a trace of the noise in a filter, the delay or the convolution would
    // already break the equality.
    for (std::size_t i = 0; i < heard.size(); ++i)
        ASSERT_EQ(heard[i], expected[i]) << "frame " << i;
}

INSTANTIATE_TEST_SUITE_P(Starts, ZenitRestart,
                         testing::Values(RestartRow {false, 44100.0f}, RestartRow {false, 48000.0f},
                                         RestartRow {true, 44100.0f}, RestartRow {true, 48000.0f},
                                         RestartRow {true, 96000.0f}));
} // namespace
