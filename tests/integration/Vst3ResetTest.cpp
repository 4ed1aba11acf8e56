/*
 * Checks that a hosted plug-in's output and reported latency do not depend on what the instance
 * went through before the render that counts. startAs takes an instance through one history and
 * leaves it prepared at the shared 48 kHz rate. Vst3Start then renders it beside a second instance
 * that was only prepared, over the rows startRows builds, while Vst3Latency looks for the frame
 * where an impulse comes out. In both tests the message loop runs between startAs and the measured
 * render, because a changed latency reaches the host through it.
 */
#include "integration/HostedPlugin.h"
#include "support/MessageLoop.h"
#include "support/TestSignals.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace Corvane::IntegrationTest
{
namespace
{
constexpr double rate = 48000.0;

// How the hosted instance reached the preparation it renders from, at 48 kHz.
enum class Start
{
    // The order is fixed: startRowName uses the enumerator's value as an index into its table of
    // names.
    fresh,
    deactivateAndActivate,
    releaseAndPrepare,
    preparedAt44100Before,
    preparedAt96000Before,
    hostProbeBefore,
    offlineBefore
};

struct StartRow
{
    // The block size and offline flag below apply to the final preparation and the render after
    // it; some histories use other values on the way there.
    Start start;
    int block;
    bool offline;
};

// Mono in, stereo out, as a guitar track feeds it.
void prepare (juce::AudioPluginInstance& plugin, double sampleRate, int block, bool offline)
{
    // The layout is set before prepareToPlay, so the plug-in prepares for the channels it will be
    // given. A refused layout ends only this function, not the calling test, and the plug-in is
    // then left unprepared by this call.
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (juce::AudioChannelSet::mono());
    layout.outputBuses.add (juce::AudioChannelSet::stereo());
    ASSERT_TRUE (plugin.setBusesLayout (layout));
    plugin.setNonRealtime (offline);
    plugin.prepareToPlay (sampleRate, block);
}

// Both output channels, one after the other.
std::vector<float> render (juce::AudioPluginInstance& plugin, const std::vector<float>& input, int block)
{
    const auto frames = input.size();
    // The left channel fills the first half and the right the second, so frame i of channel c is
    // at c * frames + i.
    std::vector<float> out (2 * frames);
    juce::AudioBuffer<float> buffer (2, block);
    juce::MidiBuffer midi;
    for (std::size_t start = 0; start < frames; start += static_cast<std::size_t> (block))
    {
        // The last block may be short: 48000 frames in blocks of 511 make 93 full ones and a last
        // one of 477.
        const int n = static_cast<int> (std::min (frames - start, static_cast<std::size_t> (block)));
        buffer.setSize (2, n, false, false, true);
        // The buffer still holds the previous output, and the input fills channel 0 only, so
        // channel 1 must be cleared before each call.
        buffer.clear();
        buffer.copyFrom (0, 0, input.data() + start, n);
        plugin.processBlock (buffer, midi);
        for (int i = 0; i < n; ++i)
        {
            out[start + static_cast<std::size_t> (i)] = buffer.getSample (0, i);
            out[frames + start + static_cast<std::size_t> (i)] = buffer.getSample (1, i);
        }
    }
    return out;
}

std::vector<float> floats (const std::vector<double>& x)
{
    return std::vector<float> (x.begin(), x.end());
}

// A plucked low E, as a DI track.
std::vector<float> di (double sampleRate, int frames)
{
    std::vector<float> x = floats (test::pluckedString (82.41, sampleRate, frames));
    for (float& v : x)
        v *= 0.5f;
    return x;
}

std::vector<float> noise (int frames)
{
    return floats (test::whiteNoise (frames, 1.0, 4321));
}

// Each case ends with the instance prepared at the shared rate with the given block and mode, so
// the caller can render at once. The signals rendered on the way are thrown away; they only leave
// something in the plug-in's filters and delays that a correct restart must not let through.
void startAs (juce::AudioPluginInstance& plugin, Start start, int block, bool offline)
{
    switch (start)
    {
        case Start::fresh:
            prepare (plugin, rate, block, offline);
            return;
        case Start::deactivateAndActivate:
        case Start::releaseAndPrepare:
            prepare (plugin, rate, block, offline);
            render (plugin, noise (static_cast<int> (rate)), block);
            render (plugin, di (rate, static_cast<int> (2 * rate)), block);
            if (start == Start::deactivateAndActivate)
            {
                // What a DAW does after each export: the wrapper resets, releases and prepares.
                plugin.reset();
                return;
            }
            plugin.releaseResources();
            prepare (plugin, rate, block, offline);
            return;
        case Start::preparedAt44100Before:
        case Start::preparedAt96000Before:
        {
            // One second of noise at the other rate: 44100 or 96000 frames.
            const double before = start == Start::preparedAt44100Before ? 44100.0 : 96000.0;
            prepare (plugin, before, block, offline);
            render (plugin, noise (static_cast<int> (before)), block);
            plugin.releaseResources();
            prepare (plugin, rate, block, offline);
            return;
        }
        case Start::hostProbeBefore:
            // A scripting host's check of every plug-in it loads.
            prepare (plugin, 44100.0, 512, true);
            // Five blocks, 2560 frames, of silence; the second pass sends noise of the same
            // length.
            render (plugin, std::vector<float> (5 * 512, 0.0f), 512);
            plugin.releaseResources();
            prepare (plugin, 44100.0, 512, true);
            render (plugin, noise (5 * 512), 512);
            plugin.releaseResources();
            prepare (plugin, 44100.0, 512, true);
            render (plugin, std::vector<float> (512, 0.0f), 512);
            plugin.reset();
            plugin.releaseResources();
            prepare (plugin, rate, block, offline);
            return;
        case Start::offlineBefore:
            // A bounce, then playback.
            prepare (plugin, rate, block, true);
            render (plugin, di (rate, static_cast<int> (rate)), block);
            plugin.releaseResources();
            prepare (plugin, rate, block, offline);
            return;
    }
}

double toDecibels (double gain)
{
    // The floor keeps a gain of zero at -600 dB instead of minus infinity, so identical renders
    // still give a finite number to compare.
    return 20.0 * std::log10 (std::max (gain, 1e-30));
}

// The range from + count must lie within x; nothing here checks it.
float peakOf (const std::vector<float>& x, std::size_t from, std::size_t count)
{
    float peak = 0.0f;
    for (std::size_t i = from; i < from + count; ++i)
        peak = std::max (peak, std::abs (x[i]));
    return peak;
}

class Vst3Start : public ::testing::TestWithParam<StartRow>
{
};

// Through the built bundle: whatever the instance did before, a preparation
// or a host's deactivate and activate leaves it as a fresh instance starts.
// Offline, the render is the fresh one's to below -120 dBFS; in real time
// the cabinets rebuild on their own thread, and the first 100 ms hold their
// level within 1 dB.
TEST_P (Vst3Start, RendersAsAFreshInstanceFromTheFirstSample)
{
    const StartRow row = GetParam();
    const std::vector<float> input = di (rate, static_cast<int> (rate));

    auto fresh = instantiateVst3 (rate, row.block);
    auto started = instantiateVst3 (rate, row.block);
    ASSERT_NE (fresh, nullptr);
    ASSERT_NE (started, nullptr);
    // The reference goes through the same prepare and render calls, so block size and mode are the
    // same on both sides and only the history differs.
    prepare (*fresh, rate, row.block, row.offline);
    const std::vector<float> expected = render (*fresh, input, row.block);

    startAs (*started, row.start, row.block, row.offline);
    // The plug-in tells the host of a new latency through the host's run loop.
    EXPECT_TRUE (test::runMessageLoopUntil ([&] { return started->getLatencySamples() == fresh->getLatencySamples(); }))
        << started->getLatencySamples() << " frames against " << fresh->getLatencySamples();
    const std::vector<float> heard = render (*started, input, row.block);

    const std::size_t frames = input.size();
    // 0.1 * 48000 = 4800 frames.
    const auto opening = static_cast<std::size_t> (0.1 * rate);
    for (std::size_t channel = 0; channel < 2; ++channel)
    {
        const double expectedDb = toDecibels (peakOf (expected, channel * frames, opening));
        // Without this floor, a peak of 0.01, two silent renders would agree and the test would
        // pass on nothing.
        ASSERT_GT (expectedDb, -40.0) << "the factory program plays";
        EXPECT_NEAR (toDecibels (peakOf (heard, channel * frames, opening)), expectedDb, row.offline ? 0.1 : 1.0)
            << "channel " << channel;
    }
    // The comparison sample by sample is for offline rows only; a real-time row is done after its
    // level check.
    if (! row.offline)
        return;
    float worst = 0.0f;
    std::size_t at = 0;
    for (std::size_t i = 0; i < heard.size(); ++i)
        if (std::abs (heard[i] - expected[i]) > worst)
        {
            worst = std::abs (heard[i] - expected[i]);
            // The loop runs over both channels, so the index is folded back to a frame: 50000
            // becomes frame 2000 of the right channel.
            at = i % frames;
        }
    // -120 dB is a difference of 0.000001.
    EXPECT_LT (toDecibels (worst), -120.0) << "largest difference at frame " << at;
}

// Gives 56 rows: 26 offline, from six starts at four block sizes and two more for the probe, and
// 30 in real time, where offlineBefore joins in.
std::vector<StartRow> startRows()
{
    std::vector<StartRow> rows;
    for (bool offline : { true, false })
        for (Start start : { Start::fresh, Start::deactivateAndActivate, Start::releaseAndPrepare,
                             Start::preparedAt44100Before, Start::preparedAt96000Before, Start::hostProbeBefore,
                             Start::offlineBefore })
        {
            // Offline then offline again is the release-and-prepare row.
            if (offline && start == Start::offlineBefore)
                continue;
            // 511 does not divide the one-second input and 8192 leaves a last block of 7040
            // frames, so short final blocks are covered too.
            for (int block : { 64, 511, 512, 8192 })
                rows.push_back ({ start, block, offline });
            // The buffers a scripting host renders its first file in after its probe.
            if (start == Start::hostProbeBefore)
                for (int block : { 256, 1000 })
                    rows.push_back ({ start, block, offline });
        }
    return rows;
}

// GoogleTest needs names that are unique and made of letters, digits and underscores. The probe at
// 1000 frames offline becomes HostProbeBefore_1000_Offline.
std::string startRowName (const ::testing::TestParamInfo<StartRow>& info)
{
    static const char* const starts[] = { "Fresh", "DeactivateAndActivate", "ReleaseAndPrepare", "PreparedAt44100Before",
                                          "PreparedAt96000Before", "HostProbeBefore", "OfflineBefore" };
    return std::string (starts[static_cast<int> (info.param.start)]) + "_" + std::to_string (info.param.block)
           + (info.param.offline ? "_Offline" : "_RealTime");
}

INSTANTIATE_TEST_SUITE_P (Starts, Vst3Start, ::testing::ValuesIn (startRows()), startRowName);

class Vst3Latency : public ::testing::TestWithParam<Start>
{
};

// Hosts delay every other track by the reported latency. With the chain
// switched off but the oversampler, an impulse comes out that late (within
// the frame its filters spread it over), after any start.
TEST_P (Vst3Latency, AnImpulsePeaksAtTheReportedLatency)
{
    constexpr int block = 512;
    auto plugin = instantiateVst3 (rate, block);
    ASSERT_NE (plugin, nullptr);
    // The switches are set before startAs, so the histories already run with the reduced chain and
    // leave no tail of the stages switched off.
    for (auto* parameter : plugin->getParameters())
    {
        const juce::String name = parameter->getName (64);
        if (name == "Stomps Status" || name == "Amplifier Status" || name == "Cabinet Status"
            || name == "Effects Status" || name == "GEQ Status" || name == "Noise Gate Threshold")
            parameter->setValueNotifyingHost (0.0f);
    }
    startAs (*plugin, GetParam(), block, true);
    test::runMessageLoop (100);

    // 4800 frames, with the impulse at frame 0, so the index of the output's peak is the delay
    // itself.
    std::vector<float> impulse (static_cast<std::size_t> (rate / 10), 0.0f);
    impulse[0] = 0.5f;
    const std::vector<float> out = render (*plugin, impulse, block);
    const auto left = out.begin();
    // Only the left half of the output is searched, by absolute value, since a filter may turn the
    // impulse's sign.
    const auto peak = std::max_element (left, left + static_cast<long> (impulse.size()),
                                        [] (float a, float b) { return std::abs (a) < std::abs (b); })
                      - left;
    // A latency of zero would let an undelayed impulse satisfy the next check, so it is ruled out
    // first.
    EXPECT_GT (plugin->getLatencySamples(), 0);
    EXPECT_LE (std::abs (static_cast<int> (peak) - plugin->getLatencySamples()), 1)
        << "peak at " << peak << ", latency " << plugin->getLatencySamples();
}

std::string latencyRowName (const ::testing::TestParamInfo<Start>& info)
{
    // The 512 and offline match what the test passes to startAs, which gives names such as
    // Fresh_512_Offline.
    return startRowName ({ StartRow { info.param, 512, true }, info.index });
}

INSTANTIATE_TEST_SUITE_P (Starts, Vst3Latency,
                          ::testing::Values (Start::fresh, Start::deactivateAndActivate, Start::preparedAt44100Before,
                                             Start::hostProbeBefore),
                          latencyRowName);
} // namespace
} // namespace Corvane::IntegrationTest
