// The cabinet view repaints both microphone positioners and both peaking-band
// panels whenever a microphone moves: a full repaint of each, with its
// children, at the smallest, the design and the largest editor scale.
#include "framework/juce_ext/AudioApplication.h"
#include "ui/cabinet/CabinetEqualizerComponent.h"
#include "ui/cabinet/CabinetMicPositionerComponent.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace
{
// The product's resources folder points at the generated archives, set
// before anything resolves the product's folders.
struct Setup
{
    // The juce member is initialised before this body runs, so JUCE is already up while the
    // folders are prepared.
    Setup()
    {
        const auto root = std::filesystem::temp_directory_path() / "brelanza-cabinet-bench";
        const auto resources = root / "data/Varrowen/Brelanza Tollan OD/Resources";
        std::filesystem::create_directories(resources);
        const char* archive = "Brelanza Tollan OD.rsc";
        // Overwriting makes a rerun pick up a newly generated archive in place of the copy left in
        // the temporary folder. A missing source throws and ends the run.
        std::filesystem::copy_file(std::filesystem::path(BRELANZA_GENERATED_RESOURCES_DIR) / archive,
                                   resources / archive, std::filesystem::copy_options::overwrite_existing);
        setenv("CORVANE_FOLDER_ROOT", root.c_str(), 1);
    }
    juce::ScopedJuceInitialiser_GUI juce;
};

// Each benchmark calls this before it builds its application. The static does the work on the
// first call only and keeps JUCE alive until exit.
Setup& setup()
{
    static Setup instance;
    return instance;
}

// An application with the product's 992 host parameters and nothing else.
class HostParameters : public Corvane::juce_ext::AudioApplication
{
public:
    HostParameters() : AudioApplication(&descriptor)
    {
        // The count given here has to match the loop below, which declares indices 0 to 991, all
        // starting at 0.5. Registration follows once every parameter is declared.
        Corvane::Program prototype("Default", 992, "Bench", "Bench");
        for (int i = 0; i < 992; ++i)
            prototype.declareParameter(i, Corvane::String(("Parameter " + std::to_string(i)).c_str()), 0.5f,
                                       Corvane::ParameterRange());
        registerParameters(prototype);
        openCallbacks();
    }
    const Corvane::AudioApplicationDescriptor& getApplicationDescriptor() const override { return descriptor; }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }

protected:
    void process(juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}

private:
    Corvane::AudioApplicationDescriptor descriptor;
};

// Editor scale in hundredths.
void paintRepeatedly(benchmark::State& state, juce::Component& component, int designWidth, int designHeight)
{
    const double scale = static_cast<double>(state.range(0)) / 100.0;
    // Rounded to whole pixels: 525 at scale 55 is 288.75 and becomes 289, while 564 by 200 becomes
    // 310 by 110.
    component.setSize(juce::roundToInt(designWidth * scale), juce::roundToInt(designHeight * scale));
    // A software image keeps the drawing on the CPU and in memory, whatever image type the
    // platform would prefer.
    juce::Image target(juce::Image::ARGB, component.getWidth(), component.getHeight(), true, juce::SoftwareImageType());
    for (auto _ : state)
    {
        // A new context for each pass, so no clip, transform or colour carries over from the last
        // one.
        juce::Graphics g(target);
        // Paints the component and its children straight into the image, so no window is needed.
        // The flag ignores the component's own alpha.
        component.paintEntireComponent(g, true);
        benchmark::DoNotOptimize(target.getPixelAt(0, 0));
    }
}

void BM_MicPositionerRepaint(benchmark::State& state)
{
    setup();
    HostParameters application;
    CabinetMicPositionerComponent positioner(application, "CabinetMicPositionerView");
    // Binds application parameters 246 to 249 to the positioner's local indices 0 to 3.
    for (int local = 0; local < 4; ++local)
        positioner.bindParameter(246 + local, local);
    // Ticked once ahead of the loop, so this work stays out of the paint time.
    positioner.handleIdleTick(true);
    paintRepeatedly(state, positioner, 525, 525);
}
BENCHMARK(BM_MicPositionerRepaint)->Arg(55)->Arg(100)->Arg(200)->Unit(benchmark::kMicrosecond);

void BM_PeakingBandPanelRepaint(benchmark::State& state)
{
    setup();
    HostParameters application;
    CabinetEqualizerComponent panel(application, 1, "CabinetEqualizer");
    // As with the positioner, the tick comes before the timed painting.
    panel.handleIdleTick(true);
    paintRepeatedly(state, panel, 564, 200);
}
BENCHMARK(BM_PeakingBandPanelRepaint)->Arg(55)->Arg(100)->Arg(200)->Unit(benchmark::kMicrosecond);
} // namespace
