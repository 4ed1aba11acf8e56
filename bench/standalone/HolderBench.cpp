/*
 * Measures what one audio block costs through the standalone holder, compared with a plain device
 * manager and player. A test device stands in for the sound card: the benchmark builds the chain,
 * takes the device from the device type's last pointer and calls it directly on its own thread.
 * makeHolder builds the chain for the holder cases, the bare case wires its own, and runBlocks is
 * the timed loop they share. JUCE has to be initialised before any of these objects is made, so
 * each benchmark calls juce() first.
 */
#include "app/application/PraxelAudioApplication.h"
#include "standalone/StandalonePluginHolder.h"
#include "tests/standalone/TestDevice.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

// The standalone program's device path per block (the time of one iteration): device manager, holder
// with its input mute, processor player, processor. "bare" is the same
// processor on a manager and player without the holder, so the difference
// is the holder's share. "realtime" is audio seconds per second of work.

namespace
{
using standalonetest::TestDevice;
using standalonetest::TestDeviceType;
using InOuts = StandalonePluginHolder::PluginInOuts;

// Hands its input to its output and nothing else.
class PassThrough : public juce::AudioProcessor
{
public:
    PassThrough()
        : juce::AudioProcessor(BusesProperties()
                                   .withInput("Input", juce::AudioChannelSet::stereo())
                                   .withOutput("Output", juce::AudioChannelSet::stereo()))
    {
    }
    const juce::String getName() const override { return "Pass"; }
    void prepareToPlay(double, int) override {}
    void releaseResources() override {}
    // JUCE passes input and output in the same buffer, so leaving it untouched hands the input on.
    void processBlock(juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return true; }
    bool producesMidi() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram(int) override {}
    const juce::String getProgramName(int) override { return {}; }
    void changeProgramName(int, const juce::String&) override {}
    void getStateInformation(juce::MemoryBlock&) override {}
    void setStateInformation(const void*, int) override {}
};

juce::ScopedJuceInitialiser_GUI& juce()
{
    // Created on the first call and kept until the program exits, so JUCE isn't shut down and
    // restarted between benchmarks.
    static juce::ScopedJuceInitialiser_GUI initialiser;
    return initialiser;
}

void runBlocks(benchmark::State& state, TestDevice& device, int block, double rate)
{
    for (auto _ : state)
        device.playHere(1, block);
    // One block of 512 at 48 kHz is about 10.67 ms of audio. If an iteration takes 10.67
    // microseconds, the counter shows 1000, because kIsRate divides the audio seconds by the
    // measured time.
    state.counters["realtime"] = benchmark::Counter(static_cast<double>(state.iterations()) * block / rate,
                                                    benchmark::Counter::kIsRate);
}

// The caller receives the holder and, through type, a plain pointer to the device type inside it.
// That pointer must not be used once the holder is gone.
std::unique_ptr<StandalonePluginHolder> makeHolder(StandalonePluginHolder::ProcessorFactory factory, TestDeviceType*& type,
                                                   bool muted, int block)
{
    standalonetest::DeviceShape shape;
    shape.bufferSize = block;
    // The block under test is the only size listed, so the device has no other to offer.
    shape.bufferSizes = { block };
    auto deviceType = std::make_unique<TestDeviceType>(shape);
    // Fetched before the move below, which leaves deviceType null.
    type = deviceType.get();
    const InOuts configurations[] = { { 1, 1 }, { 1, 2 }, { 2, 2 } };
    auto holder = std::make_unique<StandalonePluginHolder>(nullptr, false, juce::String(), nullptr,
                                                           juce::Array<InOuts>(configurations, 3), false,
                                                           std::move(factory), std::move(deviceType));
    // Assigned after construction, so the caller's choice replaces whatever the holder started
    // with.
    holder->shouldMuteInput = muted;
    // Starts from the current setup and changes only rate and block size, so the devices already
    // selected stay selected.
    juce::AudioDeviceManager::AudioDeviceSetup setup = holder->getDeviceManager().getAudioDeviceSetup();
    setup.sampleRate = 48000.0;
    setup.bufferSize = block;
    holder->getDeviceManager().setAudioDeviceSetup(setup, true);
    return holder;
}

void BM_Holder_PassThrough(benchmark::State& state)
{
    juce();
    const bool muted = state.range(0) != 0;
    const int block = static_cast<int>(state.range(1));
    TestDeviceType* type = nullptr;
    // type is filled in by this call, so the device can be looked up only afterwards.
    auto holder = makeHolder([] { return new PassThrough(); }, type, muted, block);
    runBlocks(state, *type->last, block, 48000.0);
}
// The product of both lists gives four runs: muted and unmuted, each with 64 and 512 samples.
BENCHMARK(BM_Holder_PassThrough)->ArgNames({ "muted", "block" })->ArgsProduct({ { 1, 0 }, { 64, 512 } });

void BM_Bare_PassThrough(benchmark::State& state)
{
    juce();
    const int block = static_cast<int>(state.range(0));
    standalonetest::DeviceShape shape;
    shape.bufferSize = block;
    shape.bufferSizes = { block };
    juce::AudioDeviceManager manager;
    auto deviceType = std::make_unique<TestDeviceType>(shape);
    TestDeviceType* type = deviceType.get();
    // Added before initialise, because a manager with no types would create the platform's own and
    // open real hardware.
    manager.addAudioDeviceType(std::move(deviceType));
    manager.initialise(1, 1, nullptr, true);
    PassThrough processor;
    juce::AudioProcessorPlayer player;
    player.setProcessor(&processor);
    manager.addAudioCallback(&player);
    runBlocks(state, *type->last, block, 48000.0);
    // The manager was declared first and so outlives the player and the processor. The callback is
    // taken off while the player still exists, and the player lets go of the processor before that
    // is destroyed.
    manager.removeAudioCallback(&player);
    player.setProcessor(nullptr);
}
BENCHMARK(BM_Bare_PassThrough)->ArgName("block")->Arg(64)->Arg(512);

// The product itself behind the holder, with its factory program.
void BM_Holder_Product(benchmark::State& state)
{
    juce();
    // A static initialiser runs once per process, so the run with the second block size reuses the
    // folders. It has to finish before the application is constructed below, so that the
    // environment variable is already set.
    static const bool foldersReady = []
    {
        const std::filesystem::path root = std::filesystem::temp_directory_path() / "brelanza-standalone-bench";
        const std::filesystem::path resources = root / "data" / "Varrowen" / "Brelanza Tollan OD" / "Resources";
        // Only the parent is created, since the last path element is to be the link itself.
        std::filesystem::create_directories(resources.parent_path());
        std::error_code ignored;
        // On a repeated run the link already exists and creating it fails. The error code takes
        // that failure, where the overload without one would throw.
        std::filesystem::create_directory_symlink(BRELANZA_RESOURCES, resources, ignored);
        setenv("CORVANE_FOLDER_ROOT", root.c_str(), 1);
        return true;
    }();
    // Merely marks the flag as used; the work was done in its initialiser.
    benchmark::DoNotOptimize(foldersReady);
    const int block = static_cast<int>(state.range(0));
    TestDeviceType* type = nullptr;
    auto holder = makeHolder([] { return new PraxelAudioApplication(); }, type, false, block);
    runBlocks(state, *type->last, block, 48000.0);
}
BENCHMARK(BM_Holder_Product)->ArgName("block")->Arg(64)->Arg(512)->Unit(benchmark::kMicrosecond);
} // namespace
