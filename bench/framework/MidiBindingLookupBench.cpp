#include "framework/midi/MidiLearnHandler.h"

#include <benchmark/benchmark.h>

using namespace Corvane;

namespace
{
// A handler with every controller and program number bound in both scopes,
// four parameters each: far more than a rig uses.
struct FullBindings
{
    FullBindings() : prototype("Default", 8, "Bench", "Bench")
    {
        for (int i = 0; i < 8; ++i)
            prototype.declareParameter(i, String(i, "P%d"), 0.5f, ParameterRange());
        handler = std::make_unique<MidiLearnHandler>(prototype, File(), "MIDI Bindings");
        for (int scope = 0; scope < 2; ++scope)
            for (int type : { int(MidiMessageType::CC), int(MidiMessageType::PC) })
                for (int number = 0; number < 128; ++number)
                    for (int target = 0; target < 4; ++target)
                    {
                        handler->startLearning(MidiBinding(scope, target + 4 * scope, MidiMessageType::None, -1,
                                                           0.0f, 1.0f, Variant(), false),
                                               nullptr);
                        handler->completeLearning(MidiMessageId { type, static_cast<uint8>(number) }, true);
                    }
    }

    Program prototype;
    std::unique_ptr<MidiLearnHandler> handler;
};

// What the audio thread does per incoming message before setting parameters.
void BM_SnapshotLookupPerMessage(benchmark::State& state)
{
    FullBindings bindings;
    uint8 number = 0;
    for (auto _ : state)
    {
        const SnapshotPublisher<MidiBindingSnapshot>::Reader reader(bindings.handler->getSnapshot());
        const Set<MidiBinding>* found = reader.get()->find(MidiMessageType::CC, number);
        benchmark::DoNotOptimize(found);
        number = static_cast<uint8>((number + 1) & 0x7f);
    }
}
BENCHMARK(BM_SnapshotLookupPerMessage);

// The message thread's cost of publishing after an edit, with all maps full.
void BM_PublishAfterEdit(benchmark::State& state)
{
    FullBindings bindings;
    float value = 0.0f;
    for (auto _ : state)
    {
        bindings.handler->setPresetBindingMinimum(0, value);
        value = value > 0.5f ? 0.0f : value + 0.01f;
    }
}
BENCHMARK(BM_PublishAfterEdit)->Unit(benchmark::kMicrosecond);
} // namespace
