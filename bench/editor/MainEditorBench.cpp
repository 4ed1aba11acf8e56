#include "app/application/PraxelAudioApplication.h"
#include "editor/PraxelAudioApplicationEditor.h"
#include "editor/PraxelEditorFactory.h"
#include "support/ProductResources.h"
#include "support/TempFolder.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

// Last: Xlib defines names that other headers use. The editor's MIDI-learn
// alert is a window of its own, so a bare virtual display is readied first.
#include "support/TestDisplay.h"

// The main editor's 30 ms tick with each module view showing, and a whole
// editor made and destroyed with its pictures cached.

namespace
{
using Clock = std::chrono::steady_clock;

struct ProductFolders
{
    ProductFolders() { Corvane::test::installProductResources(root.path, BRELANZA_RESOURCES); }
    Corvane::test::TempFolder root;
};
const ProductFolders folders;

double milliseconds(Clock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

// One tick's time per iteration; the median and the worst of each run of
// 1000 ticks as counters.
void BM_OnIdle(benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI gui;
    installPraxelEditorFactory();
    PraxelAudioApplication app;
    std::unique_ptr<juce::AudioProcessorEditor> made(app.createEditorIfNeeded());
    auto& editor = dynamic_cast<PraxelAudioApplicationEditor&>(*made);
    editor.stopTimer();
    // On screen, as the tick runs only then, and it reaches the showing views.
    editor.addToDesktop(juce::ComponentPeer::windowIsTemporary);
    editor.setVisible(true);
    editor.showView(static_cast<int>(state.range(0)));
    std::vector<double> ticks;
    ticks.reserve(1000);
    double median = 0.0, worst = 0.0;
    for (auto _ : state)
    {
        const auto start = Clock::now();
        editor.onIdle();
        ticks.push_back(milliseconds(Clock::now() - start));
        if (ticks.size() == 1000)
        {
            std::sort(ticks.begin(), ticks.end());
            median = std::max(median, ticks[500]);
            worst = std::max(worst, ticks.back());
            ticks.clear();
        }
    }
    state.counters["median_ms"] = median;
    state.counters["worst_ms"] = worst;
    made.reset();
}
BENCHMARK(BM_OnIdle)->DenseRange(0, 4)->Iterations(5000);

// The footer with its four meters moving on every tick and the mini tuner
// showing: their two ticks alone (range 0) and the whole editor's tick
// around them (range 1).
void BM_FooterAndMiniTunerTick(benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI gui;
    installPraxelEditorFactory();
    PraxelAudioApplication app;
    app.setSessionMetadata("TunerMiniVisibility", Corvane::Variant(true));
    std::unique_ptr<juce::AudioProcessorEditor> made(app.createEditorIfNeeded());
    auto& editor = dynamic_cast<PraxelAudioApplicationEditor&>(*made);
    editor.stopTimer();
    editor.addToDesktop(juce::ComponentPeer::windowIsTemporary);
    editor.setVisible(true);
    editor.onIdle();
    const bool wholeTick = state.range(0) == 1;
    FooterComponent& footer = editor.getFooter();
    TunerMiniComponent& mini = editor.getMiniTuner();
    if (! mini.isShowing())
        state.SkipWithError("the mini tuner does not show");
    std::vector<double> ticks;
    ticks.reserve(1000);
    double median = 0.0, worst = 0.0;
    int n = 0;
    for (auto _ : state)
    {
        // Levels that move every meter by many of its steps each tick.
        const float level = static_cast<float>(n++ % 50) / 50.0f;
        app.inputMeterLeft.setValue(3.0f * level);
        app.inputMeterRight.setValue(3.0f * (1.0f - level));
        app.outputMeterLeft.setValue(level);
        app.outputMeterRight.setValue(1.0f - level);
        const auto start = Clock::now();
        if (wholeTick)
            editor.onIdle();
        else
        {
            footer.handleIdleTick(false);
            mini.handleIdleTick(false);
        }
        ticks.push_back(milliseconds(Clock::now() - start));
        if (ticks.size() == 1000)
        {
            std::sort(ticks.begin(), ticks.end());
            median = std::max(median, ticks[500]);
            worst = std::max(worst, ticks.back());
            ticks.clear();
        }
    }
    state.counters["median_ms"] = median;
    state.counters["worst_ms"] = worst;
    made.reset();
}
BENCHMARK(BM_FooterAndMiniTunerTick)->DenseRange(0, 1)->Iterations(5000);

// The stompbox view's (0) or the effects view's (4) own tick, every slot
// hosting its module editor, whose controls all follow their parameters.
void BM_SlotViewOnIdle(benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI gui;
    installPraxelEditorFactory();
    PraxelAudioApplication app;
    std::unique_ptr<juce::AudioProcessorEditor> made(app.createEditorIfNeeded());
    auto& editor = dynamic_cast<PraxelAudioApplicationEditor&>(*made);
    editor.stopTimer();
    editor.addToDesktop(juce::ComponentPeer::windowIsTemporary);
    editor.setVisible(true);
    const int view = static_cast<int>(state.range(0));
    editor.showView(view);
    Corvane::juce_ext::AudioApplicationEditor& shown =
        view == PraxelAudioApplicationEditor::stompboxView
            ? static_cast<Corvane::juce_ext::AudioApplicationEditor&>(editor.getStompboxesView())
            : static_cast<Corvane::juce_ext::AudioApplicationEditor&>(editor.getEffectsView());
    const SlotContentComponent& content =
        view == PraxelAudioApplicationEditor::stompboxView
            ? static_cast<const SlotContentComponent&>(editor.getStompboxesView().getContent())
            : static_cast<const SlotContentComponent&>(editor.getEffectsView().getContent());
    int hosted = 0;
    for (int i = 0; i < content.getSlotCount(); ++i)
        hosted += content.getHostedEditor(i) != nullptr ? 1 : 0;
    if (hosted != content.getSlotCount())
    {
        state.SkipWithError("a slot of the starting rig is empty");
        return;
    }
    std::vector<double> ticks;
    ticks.reserve(1000);
    double median = 0.0, worst = 0.0;
    for (auto _ : state)
    {
        const auto start = Clock::now();
        shown.handleIdleTick(false);
        ticks.push_back(milliseconds(Clock::now() - start));
        if (ticks.size() == 1000)
        {
            std::sort(ticks.begin(), ticks.end());
            median = std::max(median, ticks[500]);
            worst = std::max(worst, ticks.back());
            ticks.clear();
        }
    }
    state.counters["median_ms"] = median;
    state.counters["worst_ms"] = worst;
    state.counters["hosted"] = hosted;
    made.reset();
}
BENCHMARK(BM_SlotViewOnIdle)->Arg(PraxelAudioApplicationEditor::stompboxView)->Arg(PraxelAudioApplicationEditor::effectsView)->Iterations(5000);

void BM_OpenAndCloseEditor(benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI gui;
    installPraxelEditorFactory();
    PraxelAudioApplication app;
    // The pictures are cached by the first editor.
    std::unique_ptr<juce::AudioProcessorEditor>(app.createEditorIfNeeded()).reset();
    for (auto _ : state)
    {
        std::unique_ptr<juce::AudioProcessorEditor> editor(app.createEditorIfNeeded());
        benchmark::DoNotOptimize(editor.get());
        editor.reset();
    }
}
BENCHMARK(BM_OpenAndCloseEditor)->Unit(benchmark::kMillisecond)->Iterations(20);
} // namespace
