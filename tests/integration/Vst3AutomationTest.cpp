#include "integration/HostedPlugin.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <map>
#include <cstring>
#include <functional>
#include <thread>
#include <vector>

namespace Corvane::IntegrationTest
{
namespace
{
constexpr double rate = 48000.0;
constexpr int block = 512;
constexpr int blocks = 128;
// The block before which the host makes its change.
constexpr int changeAt = 90;

juce::AudioProcessorParameter* parameterNamed (juce::AudioPluginInstance& plugin, const juce::String& name)
{
    for (auto* parameter : plugin.getParameters())
        if (parameter->getName (64) == name)
            return parameter;
    return nullptr;
}

// A plucked string: a noise burst circulating through a damped delay line,
// plucked again every half second so that every block has signal.
std::vector<float> pluckedString (size_t samples)
{
    juce::Random random (11);
    std::vector<float> line (static_cast<size_t> (rate / 110.0));
    std::vector<float> out (samples);
    size_t at = 0;
    for (size_t i = 0; i < samples; ++i)
    {
        if (i % static_cast<size_t> (rate / 2) == 0)
            for (float& v : line)
                v = random.nextFloat() - 0.5f;
        const size_t next = (at + 1) % line.size();
        out[i] = 0.5f * line[at];
        line[at] = 0.996f * 0.5f * (line[at] + line[next]);
        at = next;
    }
    return out;
}

// The host's play head during a bounce: the song's tempo, moved between blocks.
class SongPlayHead : public juce::AudioPlayHead
{
public:
    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo position;
        position.setBpm (bpm.load());
        position.setIsPlaying (true);
        position.setTimeInSamples (samples.load());
        return position;
    }
    std::atomic<double> bpm { 120.0 };
    std::atomic<juce::int64> samples { 0 };
};

struct Change
{
    const char* name;
    // Set before the first block, in every bounce (a stompbox switched on).
    std::vector<std::pair<const char*, float>> before;
    // Set just before block changeAt; none for the tempo row.
    const char* parameter;
    float value;
    double tempo;
};

enum class BounceOn
{
    aWorkerThread,
    theMessageThread
};

// A guitar track's layout: mono in, stereo out.
void prepareMonoInStereoOut (juce::AudioPluginInstance& plugin)
{
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (juce::AudioChannelSet::mono());
    layout.outputBuses.add (juce::AudioChannelSet::stereo());
    plugin.releaseResources();
    EXPECT_TRUE (plugin.setBusesLayout (layout));
    plugin.prepareToPlay (rate, block);
}

// An offline bounce of the plug-in as a DAW's export runs it: mono in,
// stereo out, blocks of 512; both channels, one after the other.
std::vector<float> bounce (const Change* change, BounceOn where)
{
    auto plugin = instantiateVst3 (rate, block);
    if (plugin == nullptr)
        return {};
    SongPlayHead head;
    plugin->setPlayHead (&head);
    plugin->setNonRealtime (true);
    prepareMonoInStereoOut (*plugin);
    if (change != nullptr)
        for (const auto& [name, value] : change->before)
        {
            auto* parameter = parameterNamed (*plugin, name);
            EXPECT_NE (parameter, nullptr) << name;
            if (parameter != nullptr)
                parameter->setValue (value);
        }

    const std::vector<float> input = pluckedString (static_cast<size_t> (blocks * block));
    std::vector<float> out (2 * input.size());
    auto run = [&] {
        juce::AudioBuffer<float> buffer (2, block);
        juce::MidiBuffer midi;
        for (int b = 0; b < blocks; ++b)
        {
            if (change != nullptr && b == changeAt)
            {
                if (change->parameter != nullptr)
                {
                    if (auto* parameter = parameterNamed (*plugin, change->parameter))
                        parameter->setValue (change->value);
                }
                else
                    head.bpm.store (change->tempo);
            }
            buffer.clear();
            buffer.copyFrom (0, 0, input.data() + static_cast<size_t> (b * block), block);
            plugin->processBlock (buffer, midi);
            head.samples.fetch_add (block);
            for (int c = 0; c < 2; ++c)
                std::memcpy (out.data() + static_cast<size_t> (c) * input.size() + static_cast<size_t> (b * block),
                             buffer.getReadPointer (c), sizeof (float) * block);
        }
    };
    if (where == BounceOn::theMessageThread)
        run();
    else
    {
        std::atomic<bool> done { false };
        std::thread worker ([&] {
            run();
            done.store (true);
        });
        while (! done.load())
            juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
        worker.join();
    }
    plugin->releaseResources();
    plugin.reset();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    return out;
}

// The first block of either channel where two bounces differ; -1 if none.
int firstDifferentBlock (const std::vector<float>& a, const std::vector<float>& b)
{
    const size_t frames = a.size() / 2;
    int first = -1;
    for (size_t c = 0; c < 2; ++c)
        for (size_t i = 0; i < frames; ++i)
            if (a[c * frames + i] != b[c * frames + i])
            {
                const int at = static_cast<int> (i / block);
                first = first < 0 ? at : std::min (first, at);
                break;
            }
    return first;
}

// The first frame within a block where two bounces differ.
int firstDifferentFrameIn (int atBlock, const std::vector<float>& a, const std::vector<float>& b)
{
    const size_t frames = a.size() / 2;
    int first = block;
    for (size_t c = 0; c < 2; ++c)
        for (int i = 0; i < block; ++i)
        {
            const size_t k = c * frames + static_cast<size_t> (atBlock * block + i);
            if (a[k] != b[k])
            {
                first = std::min (first, i);
                break;
            }
        }
    return first;
}

const Change changes[] = {
    { "AmplifierKnob", {}, "AMP P5", 0.2f, 0.0 },
    { "EffectKnob", {}, "EFX3 P3", 0.6f, 0.0 },
    { "StompboxKnob", { { "SBX2 P1", 1.0f } }, "SBX2 P2", 0.8f, 0.0 },
    { "NoiseGateThreshold", {}, "Noise Gate Threshold", 0.6f, 0.0 },
    { "Cab1Level", {}, "Cab1 Level", 0.2f, 0.0 },
    { "Cab1MicXPosition", {}, "Cab1 Mic X Position", 0.7f, 0.0 },
    { "CabsBalance", {}, "Cabs Balance", 0.9f, 0.0 },
    { "EqualiserBand", {}, "GEQ Gain 5", 0.9f, 0.0 },
    { "CabsRouting", {}, "Cabs Processing Mode", 1.0f, 0.0 },
    { "AmplifierStatus", {}, "Amplifier Status", 0.0f, 0.0 },
    { "OutputLevel", {}, "Output Level", 0.25f, 0.0 },
    { "HostTempo", { { "EXT1 EFX2 P6", 1.0f } }, nullptr, 0.0f, 87.0 },
};

struct Row
{
    const Change* change;
    BounceOn where;
};

std::vector<Row> rows()
{
    std::vector<Row> all;
    for (const BounceOn where : { BounceOn::aWorkerThread, BounceOn::theMessageThread })
        for (const Change& change : changes)
            all.push_back ({ &change, where });
    return all;
}

class OfflineBounce : public testing::TestWithParam<Row>
{
protected:
    // The bounce without the change, the same for every row.
    static const std::vector<float>& unchanged (const Change& change)
    {
        static std::map<const Change*, std::vector<float>> made;
        Change none = change;
        none.parameter = nullptr;
        none.tempo = 120.0;
        auto& out = made[&change];
        if (out.empty())
            out = bounce (&none, BounceOn::aWorkerThread);
        return out;
    }
};

// A DAW's export with a change before block N: every kind of change is heard
// from that block's first piece, and two exports are the same file, whether
// the bounce runs on a worker while the message loop turns or on the message
// thread itself.
TEST_P (OfflineBounce, AChangeBeforeABlockIsHeardFromItAndTwoBouncesAreTheSame)
{
    const Row row = GetParam();
    const std::vector<float> reference = unchanged (*row.change);
    const std::vector<float> first = bounce (row.change, row.where);
    const std::vector<float> second = bounce (row.change, row.where);
    ASSERT_FALSE (reference.empty());
    ASSERT_EQ (first.size(), reference.size());
    ASSERT_EQ (second.size(), reference.size());

    EXPECT_EQ (firstDifferentBlock (first, second), -1) << "two bounces differ";
    const int heard = firstDifferentBlock (first, reference);
    EXPECT_EQ (heard, changeAt) << "heard at block " << heard;
    if (heard == changeAt)
    {
        EXPECT_LT (firstDifferentFrameIn (heard, first, reference), block) << "not within the block's first piece";
    }
}

INSTANTIATE_TEST_SUITE_P (Changes, OfflineBounce, testing::ValuesIn (rows()),
                          [] (const testing::TestParamInfo<Row>& info)
                          {
                              return std::string (info.param.change->name)
                                     + (info.param.where == BounceOn::aWorkerThread ? "_OnAWorker" : "_OnTheMessageThread");
                          });

// Played live, one block per block's duration on an audio thread of the
// host's while the message loop turns; `name` null plays without a change.
std::vector<float> playLive (const char* name, float target, int count)
{
    auto plugin = instantiateVst3 (rate, block);
    if (plugin == nullptr)
        return {};
    prepareMonoInStereoOut (*plugin);
    juce::AudioProcessorParameter* parameter = name != nullptr ? parameterNamed (*plugin, name) : nullptr;
    const std::vector<float> input = pluckedString (static_cast<size_t> (count * block));
    std::vector<float> out (2 * input.size());
    std::atomic<bool> done { false };
    std::thread audio ([&] {
        juce::AudioBuffer<float> buffer (2, block);
        juce::MidiBuffer midi;
        for (int b = 0; b < count; ++b)
        {
            if (parameter != nullptr && b == changeAt)
                parameter->setValue (target);
            buffer.clear();
            buffer.copyFrom (0, 0, input.data() + static_cast<size_t> (b * block), block);
            plugin->processBlock (buffer, midi);
            for (int c = 0; c < 2; ++c)
                std::memcpy (out.data() + static_cast<size_t> (c) * input.size() + static_cast<size_t> (b * block),
                             buffer.getReadPointer (c), sizeof (float) * block);
            std::this_thread::sleep_for (std::chrono::microseconds (static_cast<int> (1.0e6 * block / rate)));
        }
        done.store (true);
    });
    while (! done.load())
        juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
    audio.join();
    plugin->releaseResources();
    plugin.reset();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    return out;
}

// Playing live, a change the host makes before a block is heard within two
// blocks after it, as before: the message thread's 10 ms tick runs it, and
// a loaded machine's timer may slip by a block.
TEST (RealTimeAutomation, AChangeIsHeardWithinTwoBlocks)
{
    constexpr int count = changeAt + 6;
    const std::vector<float> reference = playLive (nullptr, 0.0f, count);
    ASSERT_FALSE (reference.empty());
    for (const auto& [name, target] : { std::pair { "AMP P5", 0.2f }, std::pair { "Noise Gate Threshold", 0.6f },
                                        std::pair { "Output Level", 0.25f } })
    {
        SCOPED_TRACE (name);
        const int heard = firstDifferentBlock (playLive (name, target, count), reference);
        EXPECT_GE (heard, changeAt);
        EXPECT_LE (heard, changeAt + 2);
    }
}
} // namespace
} // namespace Corvane::IntegrationTest
