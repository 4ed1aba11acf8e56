#include "app/application/PraxelAudioApplication.h"
#include "ui/GeneratedResources.h"
#include "views/cabinet/CabinetComponent.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace
{
// A catalogue of 50 cabinets with 10 microphones each, none of them loaded:
// the rebuild reads only names and states.
struct LargeCatalogue
{
    LargeCatalogue()
    {
        folder = std::filesystem::temp_directory_path() / "brelanza-cabinet-view-bench";
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        for (int c = 0; c < 50; ++c)
            for (int m = 0; m < 10; ++m)
                std::ofstream(folder / ("4X12 CABINET " + std::to_string(c) + " - MIC " + std::to_string(m) + ".vrwc"))
                    << "not read";
        manager = std::make_unique<PraxelCabinetManager>(Corvane::File(Corvane::String(folder.c_str())),
                                                         Corvane::String("vrwc"));
    }
    ~LargeCatalogue()
    {
        manager.reset();
        std::filesystem::remove_all(folder);
    }

    std::filesystem::path folder;
    std::unique_ptr<PraxelCabinetManager> manager;
};

// The product with its cabinet view at the design size, over a catalogue.
struct CabinetView
{
    explicit CabinetView(PraxelCabinetManager* catalogue = nullptr)
    {
        BenchResources::setup();
        application = std::make_unique<PraxelAudioApplication>();
        view = catalogue != nullptr ? std::make_unique<CabinetComponent>(*application, "CabinetView", *catalogue)
                                    : std::make_unique<CabinetComponent>(*application, "CabinetView");
    }
    ~CabinetView()
    {
        view.reset();
        application.reset();
    }

    std::unique_ptr<PraxelAudioApplication> application;
    std::unique_ptr<CabinetComponent> view;
};

// The refresh the main editor's 30 ms timer runs while the view shows.
void BM_CabinetViewIdle(benchmark::State& state)
{
    CabinetView cabinets;
    cabinets.application->setProgramMetadata("Cab1Model", Corvane::Variant("A - X"));
    cabinets.application->setProgramMetadata("Cab1Type", Corvane::Variant("Cab1TypeInternal"));
    for (auto _ : state)
        cabinets.view->onIdle();
}
BENCHMARK(BM_CabinetViewIdle)->Unit(benchmark::kMicrosecond);

// The same tick in pan mode, with the positioners and equaliser panels
// refreshing as they do on screen.
void BM_CabinetViewIdleWithPanels(benchmark::State& state)
{
    CabinetView cabinets;
    cabinets.application->getParameters()[974]->setValueNotifyingHost(1.0f);
    for (auto _ : state)
    {
        cabinets.view->onIdle();
        for (int slot = 0; slot < CabinetComponent::numSlots; ++slot)
        {
            cabinets.view->getSlot(slot).micPositioner.handleIdleTick(true);
            cabinets.view->getSlot(slot).equalizerPanel.handleIdleTick(true);
        }
    }
}
BENCHMARK(BM_CabinetViewIdleWithPanels)->Unit(benchmark::kMicrosecond);

// What a click on either cabinet selector costs before its popup opens.
void BM_RebuildInternalCabinetMenus500(benchmark::State& state)
{
    BenchResources::setup();
    LargeCatalogue catalogue;
    CabinetView cabinets(catalogue.manager.get());
    cabinets.application->setProgramMetadata("Cab1Model", Corvane::Variant("4X12 CABINET 7 - MIC 3"));
    cabinets.application->setProgramMetadata("Cab2Model", Corvane::Variant("4X12 CABINET 49 - MIC 9"));
    for (auto _ : state)
    {
        cabinets.view->rebuildInternalCabinetMenus();
        benchmark::DoNotOptimize(cabinets.view->getSlot(0).internalCabinetSelector.getSelectedId());
    }
    state.counters["entries"] = catalogue.manager->getNumCabinets();
}
BENCHMARK(BM_RebuildInternalCabinetMenus500)->Unit(benchmark::kMicrosecond);
} // namespace
