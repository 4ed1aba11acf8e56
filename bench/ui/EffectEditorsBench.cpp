// The dual delay rebuilds its pan read-outs at every idle tick (a label
// repaints only when its text changes), so its tick is measured on its own.
#include "GeneratedResources.h"
#include "effects/delay/DualDelay.h"
#include "ui/editors/DualDelayComponent.h"

#include <benchmark/benchmark.h>

namespace
{
void BM_DualDelayIdleTickUnchanged(benchmark::State& state)
{
    BenchResources::setup();
    DualDelayComponent editor(nullptr);
    Corvane::DualDelay a(Corvane::String("A"), 44100.0f), b(Corvane::String("B"), 44100.0f);
    editor.setBindingMode(Corvane::juce_ext::AudioProcessorEditor::BindingMode::Components);
    editor.bindComponent(&a);
    editor.bindComponent(&b);
    a.setTempo(120.0f);
    editor.setVisible(true);
    for (auto _ : state)
    {
        editor.handleIdleTick(false);
        // The framework runs the hook itself for an editor attached to the main editor.
        editor.onIdle();
    }
}
BENCHMARK(BM_DualDelayIdleTickUnchanged)->Unit(benchmark::kMicrosecond);
} // namespace
