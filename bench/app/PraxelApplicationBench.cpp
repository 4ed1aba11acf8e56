/*
 * Measures a complete PraxelAudioApplication in three benchmarks: building it, loading a program's
 * modules into its slots, and running its audio callback. A namespace-scope object sets the folder
 * root in the environment before any benchmark runs. Slot contents travel as program metadata: one
 * helper writes them into the current program, and the controller then loads the slots from it.
 * The first two benchmarks report their own clock readings, while the third is timed by the
 * library's loop and reads the clock itself only to find its slowest block.
 */
#include "app/application/PraxelAudioApplication.h"
#include "app/declarations/PraxelPrototypeProgram.h"
#include "framework/programs/JSONProgramBankPersistenceManager.h"
#include "core/values/JSON.h"
#include "framework/juce_ext/JuceConversions.h"
#include "support/TempFolder.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <filesystem>

// The whole product: construction as createPluginFilter does it, preset
// switches through the slot controller, and the host's audio callback.
// "realtime" is audio seconds processed per second of work.

namespace
{
using Clock = std::chrono::steady_clock;

// The product's folders below a temporary root holding the generated resources,
// set before anything resolves a folder.
struct ProductFolders
{
    ProductFolders()
    {
        // The last argument makes this replace a value inherited from the environment. The root
        // member is already constructed when this body runs, although it is declared below.
        setenv("CORVANE_FOLDER_ROOT", root.path.c_str(), 1);
        const std::filesystem::path target =
            std::filesystem::path(root.path) / "data" / "Varrowen" / "Brelanza Tollan OD" / "Resources";
        std::filesystem::create_directories(target);
        std::error_code ignored;
        // With the error code overload a failed copy does not throw, so start-up goes on with
        // whatever was copied.
        std::filesystem::copy(BRELANZA_RESOURCES, target, std::filesystem::copy_options::recursive, ignored);
    }
    Corvane::test::TempFolder root;
};
const ProductFolders folders;

// JUCE runs for one benchmark at a time, so it has shut down before the
// process-wide look-and-feel goes at exit.
using JuceRunning = juce::ScopedJuceInitialiser_GUI;

juce::File presetsFolder()
{
    return Corvane::juce_ext::toJuce(PluginProperties::getPresetsFolder());
}

// 100 banks of ten full presets each (copies of the factory program).
void writeBanks(int count)
{
    // Starting from a deleted folder keeps banks of an earlier run from adding to the count; with
    // a count of zero the folder stays absent.
    presetsFolder().deleteRecursively();
    if (count == 0)
        return;
    presetsFolder().createDirectory();
    const Corvane::Program prototype = PraxelPrototypeProgram::create();
    Corvane::JSONProgramBankPersistenceManager files;
    for (int b = 0; b < count; ++b)
    {
        const Corvane::String name = Corvane::String("Bank ") + Corvane::String(b, "%d");
        Corvane::ProgramBank bank(name, prototype, &PluginProperties::getInstance());
        for (int p = 1; p < 10; ++p)
            bank.addProgram(Corvane::Program::createCopyNamed(Corvane::String("Preset ") + Corvane::String(p, "%d"),
                                                              prototype),
                            false);
        files.save(Corvane::juce_ext::fromJuce(presetsFolder().getChildFile(juce::String(b) + ".bank")), bank);
    }
}

void BM_Construction(benchmark::State& state)
{
    const JuceRunning juce;
    writeBanks(static_cast<int>(state.range(0)));
    for (auto _ : state)
    {
        const auto start = Clock::now();
        auto* made = new PraxelAudioApplication();
        // The reading is taken before the delete, so destruction is not part of the reported time.
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
        delete made;
    }
    // Removes the banks again so that the benchmarks that follow do not find them.
    writeBanks(0);
    state.SetLabel(state.range(0) == 0 ? "empty presets folder" : "100 banks of full presets");
}
BENCHMARK(BM_Construction)->Arg(0)->Arg(100)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

// Every usable slot filled; the rotation gives each slot another model.
Corvane::Variant moduleValue(PraxelAudioApplication& app, Praxel::Model::Value model)
{
    const PraxelModule* entry = app.controller.findModule(model);
    std::unique_ptr<PraxelModule::Instance> instance(entry->createInstance());
    Corvane::Variant value(Corvane::Variant::Type::Object);
    // A fresh instance's program is serialised, so the slot gets the module with the settings it
    // is created with.
    instance->getProcessor(0)->getProgram().toJSON(value);
    return value;
}

// Pedals go to slots 0 to 7 and effects to 10 to 17, with the amplifier set by name. Slot 0 gets
// Comp at rotation 0 and Zuza at rotation 1; as the lists hold four and three models, consecutive
// rotations change all slots but the amplifier's. This only fills the metadata, so callers follow
// it with loadSlotsFromProgram.
void fillAllSlots(PraxelAudioApplication& app, int rotation)
{
    using Model = Praxel::Model;
    const Model::Value pedals[] = {Model::fromName("Comp"), Model::fromName("Zuza"), Model::fromName("Scream"),
                                   Model::fromName("Rattus")};
    const Model::Value effects[] = {Model::fromName("Dual Delay"), Model::fromName("Chorus"), Model::fromName("Reverb")};
    Corvane::Program& program = app.getProgramBankAggregator().getCurrentBank().getCurrentProgram();
    for (int s = 0; s < 8; ++s)
        program.setMetadataValue(Praxel::Slot::getName(s), moduleValue(app, pedals[(s + rotation) % 4]));
    program.setMetadataValue("Amplifier", moduleValue(app, Model::fromName("Brelanza Tollan Overdrive")));
    for (int s = 0; s < 8; ++s)
        program.setMetadataValue(Praxel::Slot::getName(10 + s), moduleValue(app, effects[(s + rotation) % 3]));
}

void BM_PresetSwitch(benchmark::State& state)
{
    const JuceRunning juce;
    const bool warm = state.range(0) != 0;
    // Declared after the JUCE initialiser, so the application is destroyed while JUCE is still
    // running.
    std::unique_ptr<PraxelAudioApplication> app;
    int rotation = 0;
    if (warm)
    {
        app = std::make_unique<PraxelAudioApplication>();
        app->prepareToPlay(48000.0, 256);
        // Four rotations put each pedal and each effect into each of its slots once before timing.
        // The last is 3 and the first timed one is 1, so that switch changes all pedals and
        // effects too.
        for (int r = 0; r < 4; ++r)
        {
            fillAllSlots(*app, r);
            app->controller.loadSlotsFromProgram();
        }
    }
    for (auto _ : state)
    {
        if (! warm)
        {
            // Pausing keeps the set-up out of the library's CPU time; the reported time is the one
            // given to SetIterationTime.
            state.PauseTiming();
            app = std::make_unique<PraxelAudioApplication>();
            app->prepareToPlay(48000.0, 256);
            state.ResumeTiming();
        }
        state.PauseTiming();
        fillAllSlots(*app, ++rotation);
        state.ResumeTiming();
        const auto start = Clock::now();
        app->controller.loadSlotsFromProgram();
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
    }
    state.SetLabel(warm ? "warm pool" : "cold pool");
}
BENCHMARK(BM_PresetSwitch)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(8);

// The values index the label array in BM_ProcessBlock, so both must keep the same order.
enum Rig
{
    balancedStart,
    allSlots,
    emptySlots
};

void BM_ProcessBlock(benchmark::State& state)
{
    const JuceRunning juce;
    const int rig = static_cast<int>(state.range(0));
    const double rate = static_cast<double>(state.range(1));
    const int block = static_cast<int>(state.range(2));
    const int mode = static_cast<int>(state.range(3));
    const char* routes[] = {"MONO", "MONO/STEREO", "STEREO"};

    PraxelAudioApplication app;
    // Only the STEREO route, mode 2, has two inputs; the output is stereo in all modes.
    app.setPlayConfigDetails(mode == 2 ? 2 : 1, 2, rate, block);
    app.prepareToPlay(rate, block);
    app.setProgramMetadata("Routing", Corvane::Variant(routes[mode]));
    if (rig == allSlots)
    {
        fillAllSlots(app, 0);
        app.controller.loadSlotsFromProgram();
    }
    else if (rig == emptySlots)
    {
        for (int s = 0; s < Praxel::Slot::numSlots; ++s)
            app.controller.removeSlotModule(static_cast<Praxel::Slot::Value>(s));
        // Cabinets and equaliser off: what is left is the product's own work.
        for (int section = 0; section < 4; ++section)
            app.topProcessor.setParameterValue(section, 0.0f);
        app.topProcessor.setParameterValue(PraxelAudioProcessor::Parameter::geqStatus, 0.0f);
    }

    juce::AudioBuffer<float> buffer(2, block);
    juce::MidiBuffer midi;
    double phase = 0.0;
    double worst = 0.0;
    const double blockSeconds = block / rate;
    std::int64_t blocks = 0;
    for (auto _ : state)
    {
        // The callback works in place, so the input is written anew for each block. This filling
        // counts towards the loop's time but not towards the worst block.
        for (int i = 0; i < block; ++i)
        {
            const float x = static_cast<float>(0.3 * std::sin(phase));
            // The phase carries over between blocks, so the tone has no jumps at their edges: at
            // 48 kHz one period is about 436 samples, longer than most of the block sizes.
            phase += 2.0 * juce::MathConstants<double>::pi * 110.0 / rate;
            buffer.setSample(0, i, x);
            buffer.setSample(1, i, x);
        }
        const auto start = Clock::now();
        app.processBlock(buffer, midi);
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        // The first blocks after preparation settle the units; the worst is of the steady blocks.
        if (blocks >= 16)
            worst = std::max(worst, seconds);
        benchmark::DoNotOptimize(buffer.getReadPointer(0));
        ++blocks;
    }
    state.counters["realtime"] = benchmark::Counter(static_cast<double>(blocks) * blockSeconds, benchmark::Counter::kIsRate);
    // A share of 1 means the slowest block took as long as it plays: 256 frames at 48 kHz last
    // 5.33 ms, so 0.5 ms gives about 0.09. It stays 0 when no more than 16 blocks ran.
    state.counters["worst_block_share"] = worst / blockSeconds;
    const char* rigs[] = {"Balanced Start", "all 17 slots", "empty slots"};
    state.SetLabel(std::string(rigs[rig]) + ", " + routes[mode]);
}
// The lists follow the order of state.range: rig, rate, block size, mode. They multiply to 3 x 3 x
// 6 x 3 = 162 cases, so one more value in a list adds many runs.
BENCHMARK(BM_ProcessBlock)
    ->ArgsProduct({{balancedStart, allSlots, emptySlots}, {44100, 48000, 96000}, {32, 64, 128, 256, 512, 1024}, {0, 1, 2}})
    ->Unit(benchmark::kMicrosecond);
} // namespace
