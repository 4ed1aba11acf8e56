#include "app/application/PraxelAudioApplication.h"
#include "framework/descriptors/PluginProperties.h"
#include "framework/juce_ext/JuceConversions.h"
#include "ui/GeneratedResources.h"
#include "views/pedalboard/PedalboardProgramSelectorComponent.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace
{
// A stompbox section folder of that many saved pedalboards, four models
// each, and the popup over it at the product's design size, its grid shown.
struct SavedPedalboards
{
    explicit SavedPedalboards(int count)
    {
        BenchResources::setup();
        const juce::File folder = Corvane::juce_ext::toJuce(PluginProperties::getBlockPresetsFolder())
                                      .getChildFile(Praxel::Slot::Type::getName(Praxel::Slot::Type::Stompbox));
        folder.deleteRecursively();
        folder.createDirectory();
        const char* models[] = { "Zuza", "Comp", "Scream", "Rattus" };
        for (int i = 0; i < count; ++i)
        {
            juce::String text = "{";
            for (int slot = 0; slot < 4; ++slot)
                text << (slot > 0 ? ", " : "") << "\"Stompbox " << (slot + 1) << "\": { \"Model\": \""
                     << models[(i + slot) % 4] << "\", \"Parameters\": [0.5, 0.25, 0.75, 1.0, 0.0, 0.5] }";
            text << "}";
            folder.getChildFile("Pedalboard " + juce::String(i) + ".block").replaceWithText(text);
        }
        application = std::make_unique<PraxelAudioApplication>();
        ModelSelectorLayout layout;
        layout.columns = 4;
        popup = std::make_unique<PedalboardProgramSelectorComponent>(*application, Praxel::Slot::Type::Stompbox,
                                                                     layout);
        popup->setSize(1600, 820);
        popup->setVisible(true);
    }
    ~SavedPedalboards()
    {
        popup.reset();
        application.reset();
    }

    std::unique_ptr<PraxelAudioApplication> application;
    std::unique_ptr<PedalboardProgramSelectorComponent> popup;
};

// One keystroke in the search field: the grid lists the folder, parses every
// file, and makes the cards in view anew with their rescaled pictures.
void BM_PedalboardGridRebuild(benchmark::State& state)
{
    SavedPedalboards saved(static_cast<int>(state.range(0)));
    auto& search = saved.popup->getSearchBar();
    const juce::String texts[] = { "p", "pe", "p", "" };
    int i = 0;
    for (auto _ : state)
    {
        search.setText(texts[i++ % 4], false);
        search.onTextChange();
        benchmark::DoNotOptimize(saved.popup->getGrid().getNumRows());
    }
}
BENCHMARK(BM_PedalboardGridRebuild)->Arg(100)->Arg(500)->Unit(benchmark::kMillisecond);

// The pictures alone: the cards of one screen, made anew.
void BM_PedalboardCardPictures(benchmark::State& state)
{
    SavedPedalboards saved(12);
    auto& grid = saved.popup->getGrid();
    for (auto _ : state)
    {
        grid.updateContent();
        grid.repaint();
        benchmark::DoNotOptimize(grid.getNumRows());
    }
}
BENCHMARK(BM_PedalboardCardPictures)->Unit(benchmark::kMicrosecond);
} // namespace
