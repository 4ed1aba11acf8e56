/*
 * Times how long preset banks take to load from JSON files and, for one large bank, also how much
 * heap it holds. Both benchmarks first write their files to a fresh temporary folder: Fixture
 * saves banks through the persistence manager, while loadLargeBank composes the JSON text itself.
 * They then load through such a manager in the timed loop, check the number of banks or presets,
 * and delete the result with the timer paused. Parameter names come from makePrototype on both the
 * writing and the loading side, so they match.
 */
#include "core/values/JSON.h"
#include "framework/descriptors/ApplicationDescriptor.h"
#include "framework/programs/JSONProgramBankPersistenceManager.h"
#include "framework/programs/ProgramBankFolderLoader.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <malloc.h>
#include <filesystem>
#include <string>

using namespace Corvane;

namespace
{
constexpr int numParameters = 992;
constexpr int numSlots = 18;

// The product's prototype: 992 named parameters and one nested module setting per slot.
Program makePrototype()
{
    Program prototype("Default", numParameters, "Bench Amp", String());
    // Each name is unique: index 100 becomes "Slot 1 P48". The last one, 991, is "Slot 19 P3", so
    // parameter names run past the 18 metadata slots declared below.
    for (int i = 0; i < numParameters; ++i)
        prototype.declareParameter(i, String("Slot ") + String(i / 52, "%i") + " P" + String(i % 52, "%i"), 0.5f,
                                   ParameterRange());
    for (int s = 0; s < numSlots; ++s)
        prototype.declareMetadata(String("Slot ") + String(s, "%i"), Variant());
    return prototype;
}

Variant moduleSettings(int slot)
{
    Program module("Module", 52, "Zuza", String());
    // Values vary from slot to slot and stay below 1: slot 1, parameter 50 gives 102 % 97 = 5, so
    // 5 / 97 or about 0.05.
    for (int i = 0; i < 52; ++i)
        module.setParameterValue(i, float((slot * 52 + i) % 97) / 97.0f);
    Variant json(Variant::Type::Object);
    module.toJSON(json);
    return json;
}

struct Fixture
{
    Fixture(int numFiles, int presetsPerFile) : prototype(makePrototype())
    {
        descriptor.setName("Bench Amp");
        descriptor.setNumParameters(numParameters);
        // mkdtemp overwrites the six X characters in place, so the template must be a writable
        // string that ends with them.
        std::string pattern = (std::filesystem::temp_directory_path() / "brelanza-bench-XXXXXX").string();
        folder = mkdtemp(pattern.data());

        JSONProgramBankPersistenceManager manager;
        for (int f = 0; f < numFiles; ++f)
        {
            ProgramBank bank(String("Bank ") + String(f, "%i"), prototype, &descriptor);
            // The program at index 0 goes before the presets are added, so that it is not saved
            // along with them.
            bank.removeProgram(0);
            for (int p = 0; p < presetsPerFile; ++p)
            {
                Program preset(prototype);
                preset.setName(String("Preset ") + String(p, "%i"));
                for (int i = 0; i < numParameters; ++i)
                    preset.setParameterValue(i, float((f + p + i) % 101) / 101.0f);
                for (int s = 0; s < numSlots; ++s)
                    preset.setMetadataValue(String("Slot ") + String(s, "%i"), moduleSettings(s));
                bank.addProgram(preset, false);
            }
            manager.save(File((folder + "/" + std::to_string(f) + ".bank").c_str()), bank);
        }
    }

    ~Fixture() { std::filesystem::remove_all(folder); }

    ApplicationDescriptor descriptor;
    Program prototype;
    std::string folder;
};

void loadPresetFolder(benchmark::State& state)
{
    const int numFiles = int(state.range(0));
    const int presetsPerFile = int(state.range(1));
    Fixture fixture(numFiles, presetsPerFile);
    JSONProgramBankPersistenceManager manager;
    for (auto _ : state)
    {
        // A raw pointer rather than a local object, so that the delete can fall between
        // PauseTiming and ResumeTiming.
        auto* banks = new ProgramBankAggregator(&fixture.descriptor);
        ProgramBankFolderLoader loader(manager, nullptr);
        loader.loadFolder(File(fixture.folder.c_str()), ".bank", fixture.prototype, *banks);
        if (loader.getNumBanksAdded() != numFiles)
            state.SkipWithError("a bank did not load");
        benchmark::DoNotOptimize(banks->getNumBanks());
        // Loaded banks live as long as the application: their teardown is not loading.
        state.PauseTiming();
        delete banks;
        state.ResumeTiming();
    }
    state.counters["presets"] = double(numFiles * presetsPerFile);
}
// One bank file of many presets, each naming only a few of the prototype's
// parameters (or none): load time and the heap the bank holds should grow with
// the number of presets and nothing faster.
void loadLargeBank(benchmark::State& state)
{
    const int presets = int(state.range(0));
    const int valuesPerPreset = int(state.range(1));
    ApplicationDescriptor descriptor;
    descriptor.setName("Bench Amp");
    descriptor.setNumParameters(numParameters);
    const Program prototype = makePrototype();
    std::string text = "{\"Name\":\"Large\",\"Application\":{\"Name\":\"Bench Amp\"},\"Programs\":[";
    for (int p = 0; p < presets; ++p)
    {
        text += p > 0 ? ",{\"Name\":\"Preset " : "{\"Name\":\"Preset ";
        text += std::to_string(p);
        text += "\",\"Parameters\":[";
        for (int i = 0; i < valuesPerPreset; ++i)
        {
            // 13 shares no factor with 992, so a preset names no parameter twice for up to 992
            // values. Preset 2, value 3 gives 14 + 39 = 53, which is "Slot 1 P1".
            const int index = (p * 7 + i * 13) % numParameters;
            text += i > 0 ? ",{\"" : "{\"";
            text += prototype.getParameter(index).name.toStdString();
            text += "\":0.25}";
        }
        text += "]}";
    }
    text += "]}";
    std::string pattern = (std::filesystem::temp_directory_path() / "brelanza-bench-XXXXXX").string();
    const std::string folder = mkdtemp(pattern.data());
    const File file((folder + "/large.bank").c_str());
    {
        FILE* out = std::fopen((folder + "/large.bank").c_str(), "wb");
        std::fwrite(text.data(), 1, text.size(), out);
        std::fclose(out);
    }
    const auto heapInUse = [] {
        const struct mallinfo2 info = mallinfo2();
        // uordblks covers the blocks in use inside the heap and hblkhd those that malloc maps
        // separately; without the second, large buffers would go uncounted.
        return info.uordblks + info.hblkhd;
    };
    JSONProgramBankPersistenceManager manager;
    double heldBytes = 0.0;
    for (auto _ : state)
    {
        // Read before the bank is created, so the difference includes the bank object as well as
        // its presets. With several iterations, the last one's figure would be reported.
        const std::size_t before = heapInUse();
        auto* bank = new ProgramBank("Default", prototype, &descriptor);
        if (! manager.load(file, *bank, nullptr).ok || bank->getNumPrograms() != presets)
            state.SkipWithError("the bank did not load");
        heldBytes = double(heapInUse() - before);
        state.PauseTiming();
        delete bank;
        state.ResumeTiming();
    }
    std::filesystem::remove_all(folder);
    state.counters["file_MB"] = double(text.size()) / double(1 << 20);
    state.counters["heap_MB"] = heldBytes / double(1 << 20);
    // Stays level between 2500 and 10000 presets if growth is linear. 10 MB held for 2500 presets
    // would be 4.1 KB each.
    state.counters["heap_KB_per_preset"] = heldBytes / 1024.0 / double(presets);
}
} // namespace

BENCHMARK(loadLargeBank)
    ->Args({ 2500, 0 })
    ->Args({ 10000, 0 })
    ->Args({ 2500, 50 })
    ->Args({ 10000, 50 })
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

// 100 full presets: one per file, and ten banks of ten.
BENCHMARK(loadPresetFolder)->Args({ 100, 1 })->Args({ 10, 10 })->Unit(benchmark::kMillisecond);
