#include "integration/HostedPlugin.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

namespace Corvane::IntegrationTest
{
namespace
{
constexpr double pi = juce::MathConstants<double>::pi;

juce::AudioProcessorParameter* parameterNamed (juce::AudioPluginInstance& plugin, const juce::String& name)
{
    for (auto* parameter : plugin.getParameters())
        if (parameter->getName (64) == name)
            return parameter;
    return nullptr;
}

juce::MemoryBlock stateOf (juce::AudioPluginInstance& plugin)
{
    juce::MemoryBlock state;
    plugin.getStateInformation (state);
    return state;
}

// Mono in, stereo out, as a guitar into a stereo rig.
void prepareMonoToStereo (juce::AudioPluginInstance& plugin, double rate, int block)
{
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (juce::AudioChannelSet::mono());
    layout.outputBuses.add (juce::AudioChannelSet::stereo());
    plugin.releaseResources();
    ASSERT_TRUE (plugin.setBusesLayout (layout));
    plugin.prepareToPlay (rate, block);
}

// Runs the signal through in blocks; returns output channel 0.
std::vector<float> render (juce::AudioPluginInstance& plugin, const std::vector<float>& input, int block)
{
    std::vector<float> out (input.size());
    juce::AudioBuffer<float> buffer (2, block);
    juce::MidiBuffer midi;
    for (size_t start = 0; start < input.size(); start += static_cast<size_t> (block))
    {
        const int n = static_cast<int> (std::min (input.size() - start, static_cast<size_t> (block)));
        buffer.setSize (2, n, false, false, true);
        buffer.clear();
        buffer.copyFrom (0, 0, input.data() + start, n);
        plugin.processBlock (buffer, midi);
        for (int i = 0; i < n; ++i)
            out[start + static_cast<size_t> (i)] = buffer.getSample (0, i);
    }
    return out;
}

// Magnitude of one frequency over a stretch of a signal (Goertzel).
double magnitudeAt (const std::vector<float>& x, size_t from, size_t count, double frequency, double rate)
{
    const double w = 2.0 * pi * frequency / rate;
    const double c = 2.0 * std::cos (w);
    double s1 = 0.0, s2 = 0.0;
    for (size_t i = from; i < from + count; ++i)
    {
        const double s = x[i] + c * s1 - s2;
        s2 = s1;
        s1 = s;
    }
    return std::sqrt (s1 * s1 + s2 * s2 - c * s1 * s2) / static_cast<double> (count);
}

std::vector<float> sine (double frequency, double rate, size_t samples, float amplitude)
{
    std::vector<float> x (samples);
    for (size_t i = 0; i < samples; ++i)
        x[i] = amplitude * static_cast<float> (std::sin (2.0 * pi * frequency * static_cast<double> (i) / rate));
    return x;
}

// A plucked string: a noise burst circulating through a damped delay line.
std::vector<float> pluckedString (double rate, size_t samples)
{
    juce::Random random (5);
    std::vector<float> line (static_cast<size_t> (rate / 110.0));
    for (float& v : line)
        v = random.nextFloat() - 0.5f;
    std::vector<float> out (samples);
    size_t at = 0;
    for (size_t i = 0; i < samples; ++i)
    {
        const size_t next = (at + 1) % line.size();
        out[i] = line[at];
        line[at] = 0.996f * 0.5f * (line[at] + line[next]);
        at = next;
    }
    return out;
}

double rmsDifference (const std::vector<float>& a, const std::vector<float>& b)
{
    double sum = 0.0;
    for (size_t i = 0; i < a.size(); ++i)
        sum += (static_cast<double> (a[i]) - b[i]) * (static_cast<double> (a[i]) - b[i]);
    return std::sqrt (sum / static_cast<double> (a.size()));
}

double rms (const std::vector<float>& a)
{
    return rmsDifference (a, std::vector<float> (a.size(), 0.0f));
}
} // namespace

TEST (Vst3Product, HostsTheProductsParametersWithTheFactoryDefaults)
{
    auto plugin = instantiateVst3 (48000.0, 512);
    ASSERT_NE (plugin, nullptr);
    // The product's own come first; the VST3 client adds its bypass and MIDI controller parameters.
    ASSERT_GE (plugin->getParameters().size(), 992);
    EXPECT_EQ (plugin->getParameters()[0]->getName (64), "UNUSED");
    EXPECT_EQ (plugin->getParameters()[263]->getName (64), "Output Level");
    struct Default
    {
        const char* name;
        float value;
    };
    for (const Default& d : { Default { "Cab1 HPF", 0.136f }, Default { "Cabs Balance", 0.175757f },
                              Default { "GEQ Gain 1", 0.415751f } })
    {
        auto* parameter = parameterNamed (*plugin, d.name);
        ASSERT_NE (parameter, nullptr) << d.name;
        EXPECT_NEAR (parameter->getValue(), d.value, 1e-5f) << d.name;
    }
    EXPECT_NE (parameterNamed (*plugin, "Output Level"), nullptr);
}

TEST (Vst3Product, ChangedStateRoundTripsByteForByte)
{
    auto original = instantiateVst3 (48000.0, 512);
    ASSERT_NE (original, nullptr);
    // A rig parameter and a module parameter (its slot's program changes with it).
    parameterNamed (*original, "Output Level")->setValueNotifyingHost (0.42f);
    original->getParameters()[7]->setValueNotifyingHost (0.3f);
    original->getParameters()[110]->setValueNotifyingHost (0.61f);
    const auto saved = stateOf (*original);
    ASSERT_GT (saved.getSize(), 0u);

    auto restored = instantiateVst3 (48000.0, 512);
    ASSERT_NE (restored, nullptr);
    restored->setStateInformation (saved.getData(), static_cast<int> (saved.getSize()));
    EXPECT_EQ (stateOf (*restored), saved);
    EXPECT_NEAR (parameterNamed (*restored, "Output Level")->getValue(), 0.42f, 1e-6f);
}

TEST (Vst3Product, TheAmplifierAddsHarmonicsAndItsSwitchChangesTheSound)
{
    constexpr double rate = 48000.0;
    auto plugin = instantiateVst3 (rate, 256);
    ASSERT_NE (plugin, nullptr);
    prepareMonoToStereo (*plugin, rate, 256);

    const auto tone = sine (220.0, rate, static_cast<size_t> (rate), 0.3f);
    const auto out = render (*plugin, tone, 256);
    const size_t from = out.size() / 2;
    const size_t count = out.size() / 2;
    const double fundamental = magnitudeAt (out, from, count, 220.0, rate);
    const double harmonics = magnitudeAt (out, from, count, 440.0, rate) + magnitudeAt (out, from, count, 660.0, rate);
    ASSERT_GT (fundamental, 1e-4);
    // A scaled copy of the input has none.
    EXPECT_GT (harmonics, 1e-3 * fundamental);
    for (float x : out)
        ASSERT_TRUE (std::isfinite (x));

    const auto string = pluckedString (rate, static_cast<size_t> (rate));
    plugin->reset();
    const auto withAmp = render (*plugin, string, 256);
    auto* status = parameterNamed (*plugin, "Amplifier Status");
    ASSERT_NE (status, nullptr);
    status->setValueNotifyingHost (0.0f);
    plugin->reset();
    const auto withoutAmp = render (*plugin, string, 256);
    EXPECT_GT (rmsDifference (withAmp, withoutAmp), 0.05 * rms (withAmp));
}

TEST (Vst3Product, ARestoredStateSoundsTheSameInTwoInstances)
{
    constexpr double rate = 44100.0;
    auto source = instantiateVst3 (rate, 128);
    ASSERT_NE (source, nullptr);
    source->getParameters()[110]->setValueNotifyingHost (0.8f);
    parameterNamed (*source, "Output Level")->setValueNotifyingHost (0.45f);
    const auto state = stateOf (*source);

    const auto string = pluckedString (rate, 44100);
    const auto listen = [&] (int settleMilliseconds) {
        std::vector<std::vector<float>> outputs;
        for (int i = 0; i < 2; ++i)
        {
            auto plugin = instantiateVst3 (rate, 128);
            if (plugin == nullptr)
                return outputs;
            plugin->setStateInformation (state.getData(), static_cast<int> (state.getSize()));
            prepareMonoToStereo (*plugin, rate, 128);
            juce::Thread::sleep (settleMilliseconds);
            render (*plugin, std::vector<float> (44100, 0.0f), 128);
            outputs.push_back (render (*plugin, string, 128));
        }
        return outputs;
    };
    // Cabinets load on a thread of their own, and an instance heard before its
    // cabinet is in plays without it. A loaded machine may need longer, so
    // fresh pairs are heard after longer waits until they agree or 8 s pass.
    double difference = 0.0, level = 0.0;
    for (int settle = 250; settle <= 8000; settle *= 2)
    {
        const auto outputs = listen (settle);
        ASSERT_EQ (outputs.size(), 2u);
        ASSERT_EQ (outputs[0].size(), outputs[1].size());
        difference = rmsDifference (outputs[0], outputs[1]);
        level = rms (outputs[0]);
        // The same within rounding: two instances need not agree to the last bit.
        if (difference < 1e-9 * level + 1e-12)
            break;
    }
    EXPECT_LT (difference, 1e-9 * level + 1e-12) << difference << " of " << level;
}

// Hosts align a track by the latency the plug-in reports. The amplifier runs
// oversampled by 4 at 44.1 and 48 kHz, whose half-band filters delay it; at
// 192 kHz nothing is oversampled and the chain has no latency at all. Each
// rate is a fresh activation, as a host changing its device's rate makes.
TEST (Vst3Product, ReportsTheChainsLatencyAsTheRateChangesIt)
{
    auto plugin = instantiateVst3 (48000.0, 256);
    ASSERT_NE (plugin, nullptr);
    const struct
    {
        double rate;
        bool delayed;
    } rates[] = { { 48000.0, true }, { 192000.0, false }, { 44100.0, true }, { 192000.0, false } };
    for (const auto& r : rates)
    {
        plugin->prepareToPlay (r.rate, 256);
        // The host hears of a change through the component's restart, which
        // may come after the activation that prepared the new rate.
        const auto reported = [&] { return r.delayed ? plugin->getLatencySamples() > 0 : plugin->getLatencySamples() == 0; };
        const auto end = juce::Time::getMillisecondCounter() + 10000;
        while (! reported() && juce::Time::getMillisecondCounter() < end)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
        EXPECT_TRUE (reported()) << r.rate << ": " << plugin->getLatencySamples();
        plugin->releaseResources();
    }
}
// A host that stops processing (or deactivates and activates the plug-in)
// starts again from silence: no echo or reverb of what played before.
TEST (Vst3Product, StartsInSilenceAfterTheHostStopsAndStartsProcessing)
{
    constexpr double rate = 48000.0;
    constexpr int block = 256;
    const auto string = pluckedString (rate, static_cast<size_t> (2 * rate));
    const std::vector<float> silence (static_cast<size_t> (rate), 0.0f);
    const struct
    {
        const char* name;
        bool deactivate;
    } restarts[] = { { "stop of processing", false }, { "deactivation", true } };
    for (const auto& restart : restarts)
    {
        auto plugin = instantiateVst3 (rate, block);
        ASSERT_NE (plugin, nullptr);
        prepareMonoToStereo (*plugin, rate, block);
        render (*plugin, string, block);
        if (restart.deactivate)
        {
            plugin->releaseResources();
            plugin->prepareToPlay (rate, block);
        }
        else
            plugin->reset();
        float peak = 0.0f;
        for (float x : render (*plugin, silence, block))
            peak = std::max (peak, std::abs (x));
        EXPECT_LT (peak, 1e-6f) << restart.name;
    }
}

// A host may release an instance on a thread of its own, just after
// automating it, while JUCE's message thread runs its timers.
TEST (Vst3Product, SurvivesBeingDestroyedOffTheMessageThreadWithAutomationPending)
{
    for (int round = 0; round < 10; ++round)
    {
        auto plugin = instantiateVst3 (48000.0, 256);
        ASSERT_NE (plugin, nullptr);
        std::atomic<bool> done { false };
        std::thread host ([&] {
            for (int i = 0; i < 8; ++i)
                plugin->getParameters()[110 + i]->setValueNotifyingHost (0.1f * static_cast<float> (i + round % 3));
            render (*plugin, std::vector<float> (1024, 0.1f), 256);
            plugin.reset();
            done.store (true);
        });
        while (! done.load())
            juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
        host.join();
    }
}

} // namespace Corvane::IntegrationTest
