#include "app/application/PraxelAudioApplication.h"
#include "framework/midi/MidiLearnHandler.h"
#include "ui/GeneratedResources.h"
#include "views/midi/MidiSettingsComponent.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace
{
// The popup shown, with 128 controller and 128 program-change bindings of
// parameters in each scope: every message number in use.
struct BoundPopup
{
    BoundPopup()
    {
        BenchResources::setup();
        application = std::make_unique<PraxelAudioApplication>();
        Corvane::MidiLearnHandler& handler = *application->getMidiLearnHandler();
        const Corvane::Program& prototype = handler.getPrototype();
        for (const bool preset : { false, true })
        {
            Corvane::Array<Corvane::NamedVariant> members;
            for (const char* kind : { "CC", "PC" })
            {
                Corvane::Array<Corvane::Variant> bindings;
                for (int number = 0; number < 128; ++number)
                {
                    const int target = (number * 7 + (kind[0] == 'P' ? 3 : 0) + (preset ? 1 : 0))
                                       % prototype.getNumParameters();
                    Corvane::Array<Corvane::NamedVariant> binding;
                    binding.add({ Corvane::String(number, "%d"), Corvane::Variant(prototype.getParameter(target).name) });
                    binding.add({ "Min", Corvane::Variant(0.0) });
                    binding.add({ "Max", Corvane::Variant(1.0) });
                    binding.add({ "Data", Corvane::Variant() });
                    binding.add({ "Tap", Corvane::Variant(false) });
                    bindings.add(Corvane::Variant(binding));
                }
                members.add({ kind, Corvane::Variant(bindings) });
            }
            // Read into memory only: the benchmark's global file stays as it was.
            handler.readBindings(Corvane::Variant(members), preset);
        }
        popup = std::make_unique<MidiSettingsComponent>(*application);
        popup->setVisible(true);
    }
    ~BoundPopup()
    {
        popup.reset();
        application.reset();
    }

    std::unique_ptr<PraxelAudioApplication> application;
    std::unique_ptr<MidiSettingsComponent> popup;
};

// What every showing of the popup and every click in a table costs: the rows
// of all three tables rebuilt and sorted, and the cells in view made anew.
void BM_MidiRefreshTables(benchmark::State& state)
{
    BoundPopup bound;
    for (auto _ : state)
    {
        bound.popup->refreshTables();
        benchmark::DoNotOptimize(bound.popup->getGlobalTable().getNumRows());
    }
    state.counters["rows"] = bound.popup->getGlobalTable().getNumRows() + bound.popup->getPresetTable().getNumRows()
                             + bound.popup->getSpecialTable().getNumRows();
}
BENCHMARK(BM_MidiRefreshTables)->Unit(benchmark::kMillisecond);
} // namespace
