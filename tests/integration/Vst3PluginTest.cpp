/*
 * Checks the built VST3 bundle from the host's side: what it reports about itself, the bus layouts
 * it takes, the audio it produces and the state it saves. The layout, streaming and state tests
 * drive an instance from instantiateVst3 through JUCE, while the class id test loads the module
 * itself and calls its exported functions. For streaming, one instance is set up again for each
 * supported layout, and stream feeds it generated blocks and returns the measurements that the
 * checks read.
 */
#include "integration/HostedPlugin.h"

#include <gtest/gtest.h>

#include <pluginterfaces/base/ipluginbase.h>
#include <pluginterfaces/vst/ivstaudioprocessor.h>

#include <dlfcn.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

namespace Corvane::IntegrationTest
{
namespace
{

using ChannelSet = juce::AudioChannelSet;

struct Layout
{
    const char* name;
    ChannelSet input;
    ChannelSet output;
};

// One bus each way, so a request differs from another only in its channel sets.
juce::AudioProcessor::BusesLayout busesOf (const Layout& layout)
{
    juce::AudioProcessor::BusesLayout buses;
    buses.inputBuses.add (layout.input);
    buses.outputBuses.add (layout.output);
    return buses;
}

// Shared by the layout test and the streaming tests: a row added here must be accepted by the
// plug-in and must also pass sound in both.
const Layout supportedLayouts[] {
    { "1 in / 1 out", ChannelSet::mono(), ChannelSet::mono() },
    { "1 in / 2 out", ChannelSet::mono(), ChannelSet::stereo() },
    { "2 in / 2 out", ChannelSet::stereo(), ChannelSet::stereo() },
};

//==============================================================================
TEST (Vst3Bundle, DescribesTheProduct)
{
    const auto description = describeVst3Bundle();

    EXPECT_EQ (description.pluginFormatName, "VST3");
    EXPECT_EQ (description.name, "Brelanza Tollan OD");
    EXPECT_EQ (description.manufacturerName, "Varrowen");
    EXPECT_EQ (description.version, "1.0.0");
    EXPECT_FALSE (description.isInstrument);
    // Tested with contains because a VST3 category may join several words with a bar, as in
    // Fx|Distortion.
    EXPECT_TRUE (description.category.contains ("Fx")) << description.category;
}

// Hosts recognise the plug-in in saved sessions by its class id, which carries
// the manufacturer code and the plug-in code; read it the way a host does.
TEST (Vst3Bundle, ClassIdCarriesTheManufacturerAndPluginCodes)
{
    // RTLD_NOW resolves the module's undefined functions at load, so a missing one fails here with
    // a dlerror text and not in the middle of a later call.
    void* handle = dlopen (vst3Module().getFullPathName().toRawUTF8(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE (handle, nullptr) << dlerror();

    using EntryFunction = bool (*) (void*);
    using ExitFunction = bool (*)();
    using FactoryFunction = Steinberg::IPluginFactory* (*)();
    auto entry = reinterpret_cast<EntryFunction> (dlsym (handle, "ModuleEntry"));
    auto exit = reinterpret_cast<ExitFunction> (dlsym (handle, "ModuleExit"));
    auto getFactory = reinterpret_cast<FactoryFunction> (dlsym (handle, "GetPluginFactory"));
    ASSERT_NE (entry, nullptr);
    ASSERT_NE (exit, nullptr);
    ASSERT_NE (getFactory, nullptr);
    // A VST3 module on Linux expects ModuleEntry, given the dlopen handle, before its factory is
    // asked for; ModuleExit is its counterpart at the end.
    ASSERT_TRUE (entry (handle));

    auto* factory = getFactory();
    ASSERT_NE (factory, nullptr);

    Steinberg::PFactoryInfo factoryInfo;
    ASSERT_EQ (factory->getFactoryInfo (&factoryInfo), Steinberg::kResultOk);
    EXPECT_STREQ (factoryInfo.vendor, "Varrowen");

    std::vector<std::string> audioClassIds;
    for (Steinberg::int32 i = 0; i < factory->countClasses(); ++i)
    {
        Steinberg::PClassInfo info;
        ASSERT_EQ (factory->getClassInfo (i, &info), Steinberg::kResultOk);
        // A factory may list other classes too, such as an edit controller, so only audio effect
        // classes are collected.
        if (std::strcmp (info.category, kVstAudioEffectClass) == 0)
        {
            EXPECT_STREQ (info.name, "Brelanza Tollan OD");
            // The class id is 16 raw bytes with no terminator, so the string is built from a
            // range: bytes 8 to 15, two codes of four characters each. VRWNTLOD is thus VRWN
            // followed by TLOD.
            audioClassIds.emplace_back (info.cid + 8, info.cid + 16);
        }
    }

    // The order matters: the factory's code lives in the module, so it is released before
    // ModuleExit, and the module is unloaded last. The collected ids are copies and outlive it.
    factory->release();
    EXPECT_TRUE (exit());
    dlclose (handle);

    ASSERT_EQ (audioClassIds.size(), 1u);
    EXPECT_EQ (audioClassIds.front(), "VRWNTLOD");
}

//==============================================================================
TEST (Vst3Layouts, AcceptsExactlyTheProductsChannelConfigurations)
{
    auto plugin = instantiateVst3 (48000.0, 512);
    ASSERT_NE (plugin, nullptr);
    EXPECT_TRUE (plugin->acceptsMidi());

    // The same instance moves from layout to layout, so each change is also tested from the one
    // before it. The channel totals show that the accepted layout really took effect.
    for (const auto& layout : supportedLayouts)
    {
        SCOPED_TRACE (layout.name);
        EXPECT_TRUE (plugin->setBusesLayout (busesOf (layout)));
        EXPECT_EQ (plugin->getTotalNumInputChannels(), layout.input.size());
        EXPECT_EQ (plugin->getTotalNumOutputChannels(), layout.output.size());
    }

    const Layout unsupported[] {
        { "2 in / 1 out", ChannelSet::stereo(), ChannelSet::mono() },
        { "4 in / 4 out", ChannelSet::quadraphonic(), ChannelSet::quadraphonic() },
        { "2 in / 5.1 out", ChannelSet::stereo(), ChannelSet::create5point1() },
    };
    // With 2 in / 1 out, each side is fine on its own in some supported layout, so the plug-in has
    // to judge the pair and not each bus alone.
    for (const auto& layout : unsupported)
    {
        SCOPED_TRACE (layout.name);
        EXPECT_FALSE (plugin->setBusesLayout (busesOf (layout)));
    }
}

//==============================================================================
// Audio through the plug-in at the host's rates and block sizes, in every
// layout and both precisions. The product shapes the sound, so the checks are
// the host's: output always finite, never absurdly loud, and sound in gives
// sound out on every output.
struct Streaming
{
    double sampleRate;
    int blockSize;
};

// GoogleTest finds this by argument-dependent lookup and uses it to show the parameter in its
// messages; without it the struct would appear as raw bytes.
void PrintTo (const Streaming& streaming, std::ostream* out)
{
    *out << streaming.sampleRate << " Hz, blocks of " << streaming.blockSize;
}

// GoogleTest needs unique names of letters, digits and underscores, so the rate is cut to an
// integer: 44100.0 with 64 gives Rate44100_Block64. Two rates that differ only after the decimal
// point would clash at the same block size.
std::string streamingName (const ::testing::TestParamInfo<Streaming>& info)
{
    return "Rate" + std::to_string (static_cast<int> (info.param.sampleRate)) + "_Block" + std::to_string (info.param.blockSize);
}

// The peak is taken over all outputs together, but the squares are summed for each channel, so a
// silent output can't hide behind a loud one.
struct OutputStats
{
    bool allFinite = true;
    double peak = 0.0;
    std::vector<double> sumOfSquares;
    long frames = 0;

    // Counting at least one frame avoids dividing by zero when nothing was streamed.
    double rms (int channel) const { return std::sqrt (sumOfSquares[static_cast<size_t> (channel)] / static_cast<double> (std::max (frames, 1L))); }
};

// Channels the host hands over without input hold stale data: a plug-in that
// leaves an output unwritten shows it as a huge peak.
constexpr double staleSample = 1000.0;
// +24 dBFS: no program produces that from a -6 dBFS input; a filter that
// blows up does, long before it reaches infinity.
constexpr double peakLimit = 16.0;

// Runs a 220 Hz sine through the plug-in and measures the outputs. The caller must already have
// set the layout and the precision matching Sample, and called prepareToPlay with this block size.
// The last block may be shorter: 0.25 s at 44100 Hz is 11025 frames, which in blocks of 512 makes
// 21 full blocks and one of 273.
template <typename Sample>
OutputStats stream (juce::AudioPluginInstance& plugin, double sampleRate, int blockSize,
                    double seconds, double amplitude, bool sendMidi)
{
    const int inputs = plugin.getTotalNumInputChannels();
    const int outputs = plugin.getTotalNumOutputChannels();
    const long total = static_cast<long> (seconds * sampleRate);

    // processBlock works in place, so the buffer needs the larger of the two channel counts. With
    // mono in and stereo out it has two channels, and the second arrives filled with staleSample.
    juce::AudioBuffer<Sample> buffer (std::max (inputs, outputs), blockSize);
    juce::MidiBuffer midi;
    OutputStats stats;
    stats.sumOfSquares.assign (static_cast<size_t> (outputs), 0.0);

    for (long start = 0; start < total; start += blockSize)
    {
        const int frames = static_cast<int> (std::min<long> (blockSize, total - start));
        // The final true keeps the existing allocation when the buffer shrinks. Old contents need
        // not be kept, since every channel is refilled below.
        buffer.setSize (buffer.getNumChannels(), frames, false, false, true);

        for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
        {
            auto* samples = buffer.getWritePointer (channel);
            for (int i = 0; i < frames; ++i)
            {
                // Time counts from the start of the stream, not of the block, so the sine runs on
                // without a jump at block edges. Adding the channel number shifts the second input
                // by one radian, so stereo inputs differ.
                const double t = static_cast<double> (start + i) / sampleRate;
                samples[i] = channel < inputs
                               ? static_cast<Sample> (amplitude * std::sin (2.0 * juce::MathConstants<double>::pi * 220.0 * t + channel))
                               : static_cast<Sample> (staleSample);
            }
        }

        // The plug-in can change this buffer as well, so it is emptied before each block; the
        // events below go in once, at the first sample of the stream.
        midi.clear();
        if (sendMidi && start == 0)
        {
            midi.addEvent (juce::MidiMessage::controllerEvent (1, 7, 100), 0);
            midi.addEvent (juce::MidiMessage::programChange (1, 0), 0);
        }

        plugin.processBlock (buffer, midi);

        for (int channel = 0; channel < outputs; ++channel)
        {
            const auto* samples = buffer.getReadPointer (channel);
            for (int i = 0; i < frames; ++i)
            {
                const double x = static_cast<double> (samples[i]);
                // A NaN would slip through std::max unnoticed and ruin the sum of squares, so a
                // non-finite sample is recorded in the flag and left out of both.
                if (! std::isfinite (x))
                {
                    stats.allFinite = false;
                    continue;
                }
                stats.peak = std::max (stats.peak, std::abs (x));
                stats.sumOfSquares[static_cast<size_t> (channel)] += x * x;
            }
        }
        stats.frames += frames;
    }

    return stats;
}

class Vst3Streaming : public ::testing::TestWithParam<Streaming>
{
protected:
    // Returns void because the ASSERT macros leave only the function they stand in; a refused
    // layout ends this pass, not the calling test.
    template <typename Sample>
    void streamEveryLayout (juce::AudioPluginInstance& plugin)
    {
        const auto [sampleRate, blockSize] = GetParam();

        for (const auto& layout : supportedLayouts)
        {
            SCOPED_TRACE (layout.name);
            // Layout and precision are changed only while the plug-in is released, and
            // prepareToPlay comes after both so that it can allocate for them.
            plugin.releaseResources();
            ASSERT_TRUE (plugin.setBusesLayout (busesOf (layout)));
            plugin.setProcessingPrecision (std::is_same_v<Sample, double> ? juce::AudioProcessor::doublePrecision
                                                                          : juce::AudioProcessor::singlePrecision);
            plugin.prepareToPlay (sampleRate, blockSize);

            // Zero amplitude gives silent inputs, while an output without an input still starts
            // with stale samples. No lower bound is checked here, as silence is a fair answer to
            // silence.
            const auto silence = stream<Sample> (plugin, sampleRate, blockSize, 0.1, 0.0, false);
            EXPECT_TRUE (silence.allFinite);
            EXPECT_LT (silence.peak, peakLimit);

            // Follows without another prepareToPlay, so the plug-in goes from silence to sound as
            // in one session. A sine of amplitude 0.5 has an RMS of about 0.35; the 1.0e-4 floor
            // is -80 dBFS, which leaves room for heavy attenuation but not for a dead output.
            const auto signal = stream<Sample> (plugin, sampleRate, blockSize, 0.25, 0.5, true);
            EXPECT_TRUE (signal.allFinite);
            EXPECT_LT (signal.peak, peakLimit);
            for (int channel = 0; channel < layout.output.size(); ++channel)
                EXPECT_GT (signal.rms (channel), 1.0e-4) << "output " << channel << " is silent";

            plugin.releaseResources();
        }
    }
};

TEST_P (Vst3Streaming, SilenceAndSignalStayFiniteInEveryLayout)
{
    const auto [sampleRate, blockSize] = GetParam();
    auto plugin = instantiateVst3 (sampleRate, blockSize);
    ASSERT_NE (plugin, nullptr);

    {
        SCOPED_TRACE ("single precision");
        streamEveryLayout<float> (*plugin);
    }
    // Double precision may only be selected on a plug-in that supports it, so the second pass is
    // conditional. It reuses the instance that the first pass released.
    if (plugin->supportsDoublePrecisionProcessing())
    {
        SCOPED_TRACE ("double precision");
        streamEveryLayout<double> (*plugin);
    }
}

// 1 and 64 are the extremes hosts use; 317 is odd and not a power of two.
INSTANTIATE_TEST_SUITE_P (HostRatesAndBlockSizes, Vst3Streaming,
                          ::testing::Values (Streaming { 44100.0, 1 }, Streaming { 44100.0, 64 },
                                             Streaming { 44100.0, 512 }, Streaming { 44100.0, 317 },
                                             Streaming { 48000.0, 1 }, Streaming { 48000.0, 64 },
                                             Streaming { 48000.0, 512 }, Streaming { 48000.0, 317 },
                                             Streaming { 96000.0, 1 }, Streaming { 96000.0, 64 },
                                             Streaming { 96000.0, 512 }, Streaming { 96000.0, 317 }),
                          streamingName);

//==============================================================================
juce::MemoryBlock stateOf (juce::AudioPluginInstance& plugin)
{
    juce::MemoryBlock state;
    plugin.getStateInformation (state);
    return state;
}

// The states are compared byte by byte, so this also requires the plug-in to write the same state
// in the same way each time.
TEST (Vst3State, RoundTripsThroughAFreshInstance)
{
    auto original = instantiateVst3 (48000.0, 512);
    auto restored = instantiateVst3 (48000.0, 512);
    ASSERT_NE (original, nullptr);
    ASSERT_NE (restored, nullptr);

    const auto saved = stateOf (*original);
    ASSERT_GT (saved.getSize(), 0u);
    restored->setStateInformation (saved.getData(), static_cast<int> (saved.getSize()));

    EXPECT_EQ (stateOf (*restored), saved);
}

// A state the plug-in cannot read is not applied: what it had stays.
TEST (Vst3State, UnreadableStateLeavesTheCurrentStateAlone)
{
    auto plugin = instantiateVst3 (48000.0, 512);
    ASSERT_NE (plugin, nullptr);
    const auto before = stateOf (*plugin);

    // The first half of a real state begins with genuine bytes, unlike the garbage block. The
    // random seed is fixed, so a failure can be repeated.
    juce::MemoryBlock truncated (before.getData(), before.getSize() / 2);
    juce::MemoryBlock garbage (1024);
    juce::Random random (42);
    for (size_t i = 0; i < garbage.getSize(); ++i)
        garbage[i] = static_cast<char> (random.nextInt (256));
    juce::MemoryBlock empty;

    const std::pair<const char*, const juce::MemoryBlock*> unreadable[] {
        { "truncated", &truncated },
        { "garbage", &garbage },
        { "empty", &empty },
    };
    // One instance takes all three in turn and is compared with the same snapshot each time, so
    // damage done by one case would show up in that case's trace.
    for (const auto& [name, state] : unreadable)
    {
        SCOPED_TRACE (name);
        plugin->setStateInformation (state->getData(), static_cast<int> (state->getSize()));
        EXPECT_EQ (stateOf (*plugin), before);
    }
}

} // namespace
} // namespace Corvane::IntegrationTest
