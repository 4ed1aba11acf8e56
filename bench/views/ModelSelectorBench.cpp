#include "app/application/PraxelAudioApplication.h"
#include "ui/GeneratedResources.h"
#include "views/selector/ModelSelectorComponent.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace
{
// The stompbox filler's popup at the product's design size, its grid shown.
struct StompboxSelector
{
    StompboxSelector()
    {
        BenchResources::setup();
        application = std::make_unique<PraxelAudioApplication>();
        popup = std::make_unique<ModelSelectorComponent>(
            *application, Praxel::Slot::Stompbox1,
            ModelSelectorLayout::make(4, ModelSelectorLayout::stompboxCategories));
        popup->setVisible(true);
    }
    ~StompboxSelector()
    {
        popup.reset();
        application.reset();
    }

    std::unique_ptr<PraxelAudioApplication> application;
    std::unique_ptr<ModelSelectorComponent> popup;
};

// One keystroke in the search field: the grid filters and sorts the models
// and makes every card anew.
void BM_SelectorKeystroke(benchmark::State& state)
{
    StompboxSelector selector;
    auto& search = selector.popup->getSearchBar();
    const juce::String texts[] = { "o", "ov", "o", "" };
    int i = 0;
    for (auto _ : state)
    {
        search.setText(texts[i++ % 4], false);
        search.onTextChange();
        benchmark::DoNotOptimize(selector.popup->getGrid().getNumRows());
    }
}
BENCHMARK(BM_SelectorKeystroke)->Unit(benchmark::kMicrosecond);

// Opening the popup: the focus, the grid's rebuild and its cards.
void BM_SelectorOpening(benchmark::State& state)
{
    StompboxSelector selector;
    for (auto _ : state)
    {
        selector.popup->setVisible(false);
        selector.popup->setVisible(true);
        benchmark::DoNotOptimize(selector.popup->getGrid().getNumRows());
    }
}
BENCHMARK(BM_SelectorOpening)->Unit(benchmark::kMicrosecond);

// The cards painted at the design size, pictures included.
void BM_SelectorPaint(benchmark::State& state)
{
    StompboxSelector selector;
    juce::Image image(juce::Image::ARGB, 1600, 820, true, juce::SoftwareImageType());
    for (auto _ : state)
    {
        juce::Graphics g(image);
        selector.popup->paintEntireComponent(g, true);
    }
}
BENCHMARK(BM_SelectorPaint)->Unit(benchmark::kMillisecond);
} // namespace
