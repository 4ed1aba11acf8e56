// The module editors run on the message thread: every idle tick (30 ms) pushes
// the processors' values into every editor of the rack, and every repaint of a
// view draws its editors whole. Construction is what loading a program or a
// model costs the first time its pictures are needed.
#include "GeneratedResources.h"
#include "app/factories/PraxelModelFactories.h"
#include "app/factories/PraxelModelProcessors.h"
#include "app/modules/PraxelModule.h"
#include "ui/editors/BrelanzaTollanOverdriveComponent.h"
#include "ui/editors/RackEffectPanel.h"
#include "ui/editors/StompboxEditor.h"
#include "ui/images/ImageHelper.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace
{
using Instance = PraxelModule::Instance;

std::unique_ptr<Instance> makeModule(Praxel::Model::Value model)
{
    return std::unique_ptr<Instance>(PraxelModelFactories::getFactory(model)(PraxelModelProcessors::getModelName(model)));
}

juce::Point<int> designSizeOf(Praxel::Model::Value model)
{
    switch (model)
    {
        case Praxel::Model::BrelanzaTollanOverdrive:
            return {BrelanzaTollanOverdriveComponent::designWidth, BrelanzaTollanOverdriveComponent::designHeight};
        case Praxel::Model::DualDelay:
        case Praxel::Model::Reverb:
        case Praxel::Model::Chorus: return {RackEffectPanel::designWidth, RackEffectPanel::designHeight};
        default: return {StompboxEditor::designSize, StompboxEditor::designSize};
    }
}

// One refresh tick as the views run it: the push, then the editor's own hook,
// which the framework calls itself only for an editor attached to the main editor.
void tick(PraxelModuleEditor& editor)
{
    editor.handleIdleTick(false);
    editor.onIdle();
}

// The first editor of a model in the process: its archive's entries are
// inflated and its pictures decoded. Cold only in a process of its own
// (--benchmark_filter=ColdConstruction): any benchmark before it warms the
// loader and JUCE's image cache.
void BM_ColdConstruction(benchmark::State& state)
{
    BenchResources::setup();
    const auto model = Praxel::Model::fromIndex(static_cast<int>(state.range(0)));
    for (auto _ : state)
    {
        auto module = makeModule(model);
        benchmark::DoNotOptimize(module.get());
        state.PauseTiming();
        module.reset();
        state.ResumeTiming();
    }
    state.SetLabel(PraxelModelProcessors::getModelName(model).toStdString());
}
BENCHMARK(BM_ColdConstruction)->DenseRange(0, 7)->ArgName("model")->Iterations(1)->Unit(benchmark::kMillisecond);

// Eight pedals (two of each), the amplifier and eight rack effects, each
// shown at the design size.
struct Rack
{
    Rack()
    {
        for (int copy = 0; copy < 2; ++copy)
            for (auto model : {Praxel::Model::Zuza, Praxel::Model::Comp, Praxel::Model::Scream, Praxel::Model::Rattus})
                modules.push_back(makeModule(model));
        modules.push_back(makeModule(Praxel::Model::BrelanzaTollanOverdrive));
        for (int slot = 0; slot < 8; ++slot)
            modules.push_back(makeModule(slot % 3 == 0   ? Praxel::Model::DualDelay
                                         : slot % 3 == 1 ? Praxel::Model::Chorus
                                                         : Praxel::Model::Reverb));
    }
    std::vector<std::unique_ptr<Instance>> modules;
};

void BM_IdleTickOverAFullRack(benchmark::State& state)
{
    BenchResources::setup();
    Rack rack;
    for (auto& m : rack.modules)
        tick(*m->getEditor());
    for (auto _ : state)
        for (auto& m : rack.modules)
            tick(*m->getEditor());
    state.counters["editors"] = static_cast<double>(rack.modules.size());
}
BENCHMARK(BM_IdleTickOverAFullRack)->Unit(benchmark::kMicrosecond);

// The same with every value moved between ticks, as while automation runs.
void BM_IdleTickOverAFullRackWithEveryValueMoving(benchmark::State& state)
{
    BenchResources::setup();
    Rack rack;
    float value = 0.0f;
    for (auto _ : state)
    {
        state.PauseTiming();
        value = value > 0.5f ? 0.1f : 0.9f;
        for (auto& m : rack.modules)
            for (int p = 0; p < 2; ++p)
                for (int i = 0; i < m->getProcessor(p)->getNumParameters(); ++i)
                    m->getProcessor(p)->setParameterValue(i, value);
        state.ResumeTiming();
        for (auto& m : rack.modules)
            tick(*m->getEditor());
    }
}
BENCHMARK(BM_IdleTickOverAFullRackWithEveryValueMoving)->Unit(benchmark::kMicrosecond);

// A whole editor painted into a software image at 0.55, 1 and 2 times its design size.
void BM_RepaintEditor(benchmark::State& state)
{
    BenchResources::setup();
    const auto model = Praxel::Model::fromIndex(static_cast<int>(state.range(0)));
    const double scale = static_cast<double>(state.range(1)) / 100.0;
    auto module = makeModule(model);
    PraxelModuleEditor& editor = *module->getEditor();
    const juce::Point<int> design = designSizeOf(model);
    editor.setSize(juce::roundToInt(design.x * scale), juce::roundToInt(design.y * scale));
    tick(editor);
    juce::Image image(juce::Image::ARGB, editor.getWidth(), editor.getHeight(), true, juce::SoftwareImageType());
    for (auto _ : state)
    {
        juce::Graphics g(image);
        editor.paintEntireComponent(g, true);
        benchmark::DoNotOptimize(image.getPixelData());
    }
    state.SetLabel(PraxelModelProcessors::getModelName(model).toStdString());
}
BENCHMARK(BM_RepaintEditor)
    ->ArgsProduct({{0, 1, 2, 3, 4, 5, 6, 7}, {55, 100, 200}})
    ->ArgNames({"model", "scale%"})
    ->Unit(benchmark::kMillisecond);

// Later editors of a model whose pictures JUCE's image cache has let go:
// entries already inflated, every picture decoded again.
void BM_ConstructionAfterTheCacheForgot(benchmark::State& state)
{
    BenchResources::setup();
    const auto model = Praxel::Model::fromIndex(static_cast<int>(state.range(0)));
    makeModule(model);
    for (auto _ : state)
    {
        state.PauseTiming();
        juce::ImageCache::releaseUnusedImages();
        state.ResumeTiming();
        auto module = makeModule(model);
        benchmark::DoNotOptimize(module.get());
        state.PauseTiming();
        module.reset();
        state.ResumeTiming();
    }
    state.SetLabel(PraxelModelProcessors::getModelName(model).toStdString());
}
BENCHMARK(BM_ConstructionAfterTheCacheForgot)->DenseRange(0, 7)->ArgName("model")->Unit(benchmark::kMillisecond);

// What a paint would add if it looked "Background.png" up after JUCE's cache
// had forgotten it (about 5 s without use): the decode alone. The editors
// hold their background, so their repaints never pay it.
void BM_BackgroundDecodeAfterAnIdlePause(benchmark::State& state)
{
    BenchResources::setup();
    const auto model = Praxel::Model::fromIndex(static_cast<int>(state.range(0)));
    ImageHelper::getModelImage("Background.png", model);
    for (auto _ : state)
    {
        state.PauseTiming();
        juce::ImageCache::releaseUnusedImages();
        state.ResumeTiming();
        juce::Image background = ImageHelper::getModelImage("Background.png", model);
        benchmark::DoNotOptimize(background.getPixelData());
    }
    state.SetLabel(PraxelModelProcessors::getModelName(model).toStdString());
}
BENCHMARK(BM_BackgroundDecodeAfterAnIdlePause)->DenseRange(0, 7)->ArgName("model")->Unit(benchmark::kMillisecond);
} // namespace

namespace
{
// A repaint after JUCE's cache has let go of every picture nobody holds: the
// editor's own background stays, so nothing is decoded again.
void BM_RepaintAfterTheCacheForgot(benchmark::State& state)
{
    BenchResources::setup();
    const auto model = Praxel::Model::fromIndex(static_cast<int>(state.range(0)));
    auto module = makeModule(model);
    PraxelModuleEditor& editor = *module->getEditor();
    const juce::Point<int> design = designSizeOf(model);
    editor.setSize(design.x, design.y);
    juce::Image image(juce::Image::ARGB, editor.getWidth(), editor.getHeight(), true, juce::SoftwareImageType());
    {
        juce::Graphics g(image);
        editor.paintEntireComponent(g, true);
    }
    for (auto _ : state)
    {
        state.PauseTiming();
        juce::ImageCache::releaseUnusedImages();
        state.ResumeTiming();
        juce::Graphics g(image);
        editor.paintEntireComponent(g, true);
    }
    state.SetLabel(PraxelModelProcessors::getModelName(model).toStdString());
}
BENCHMARK(BM_RepaintAfterTheCacheForgot)->DenseRange(0, 7)->ArgName("model")->Unit(benchmark::kMillisecond);
} // namespace
