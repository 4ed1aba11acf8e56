// Editors look their pictures up on every paint, so the warm lookup is hot;
// the first decode of a picture costs what the user waits for when an
// editor first shows.
#include "GeneratedResources.h"
#include "cabinet/resources/PraxelResourceLoader.h"
#include "ui/images/ImageHelper.h"

#include <benchmark/benchmark.h>

#include <juce_events/juce_events.h>

#include <cstdlib>
#include <filesystem>

namespace
{
// Built once, so the timed lookups don't pay for converting the path each time.
const Corvane::File& generatedFolder()
{
    static const Corvane::File folder{Corvane::String(BRELANZA_GENERATED_RESOURCES_DIR)};
    return folder;
}

BenchResources::Setup& setup()
{
    return BenchResources::setup();
}

// JUCE's image cache knows pictures by the address of their bytes, which the
// next loader may reuse: a loader's pictures leave the cache before it goes.
void forgetPicturesOf(PraxelResourceLoader&)
{
    // JUCE drops only pictures that nobody but the cache still refers to, so callers must clear
    // their own Image first. The call covers the whole cache and not just one loader's pictures,
    // which is why the parameter has no name.
    juce::ImageCache::releaseUnusedImages();
}

void BM_WarmModelImage(benchmark::State& state)
{
    setup();
    // This first lookup takes the decode out of the loop, and the held reference keeps the cache
    // from dropping the picture while the loop runs.
    juce::Image held = ImageHelper::getModelImage("Knob.png", Praxel::Model::Zuza);
    // After this error the loop below runs no iterations.
    if (! held.isValid())
        state.SkipWithError("the generated archives are missing");
    for (auto _ : state)
        benchmark::DoNotOptimize(ImageHelper::getModelImage("Knob.png", Praxel::Model::Zuza));
}
BENCHMARK(BM_WarmModelImage);

// A fresh loader every time: the archive opened, the entry inflated and decoded.
void coldLookup(benchmark::State& state, const char* archive, const char* entry)
{
    setup();
    for (auto _ : state)
    {
        // Constructing the loader is part of the measured cost; tearing it down, further below, is
        // not.
        auto loader = std::make_unique<PraxelResourceLoader>();
        juce::Image image = loader->getImageFromArchive(generatedFolder(), Corvane::String(archive), Corvane::String(entry));
        benchmark::DoNotOptimize(image.getPixelAt(0, 0));
        state.PauseTiming();
        if (! image.isValid())
            state.SkipWithError("missing picture");
        // The order matters: the image lets go of its pixels, then the cache can drop the picture,
        // and only then are the loader and its bytes freed. With the image still held, the cache
        // would keep an entry for an address that a later loader may reuse.
        image = {};
        forgetPicturesOf(*loader);
        loader.reset();
        state.ResumeTiming();
    }
}

void BM_ColdKnobStrip(benchmark::State& state)
{
    coldLookup(state, "Zuza", "Knob.png");
}
BENCHMARK(BM_ColdKnobStrip)->Unit(benchmark::kMillisecond);

void BM_ColdAmplifierBackground(benchmark::State& state)
{
    coldLookup(state, "Brelanza Tollan Overdrive", "Background.png");
}
BENCHMARK(BM_ColdAmplifierBackground)->Unit(benchmark::kMillisecond);

// The bytes stay with the loader; only the decode is repeated once JUCE's
// cache has let the picture go.
void BM_RedecodeKnobStrip(benchmark::State& state)
{
    setup();
    PraxelResourceLoader loader;
    const Corvane::String archive("Zuza"), entry("Knob.png");
    // Loads the bytes into the loader ahead of the loop. The returned image is discarded at once,
    // which leaves the cache as its only holder.
    loader.getImageFromArchive(generatedFolder(), archive, entry);
    for (auto _ : state)
    {
        state.PauseTiming();
        // Evicts the picture outside the timing, so the lookup that follows has to decode again.
        juce::ImageCache::releaseUnusedImages();
        state.ResumeTiming();
        juce::Image image = loader.getImageFromArchive(generatedFolder(), archive, entry);
        benchmark::DoNotOptimize(image.getPixelAt(0, 0));
        state.PauseTiming();
        // Cleared while paused, so giving up the reference isn't timed. It also leaves the picture
        // unused, ready to be evicted in the next iteration.
        image = {};
        state.ResumeTiming();
    }
    forgetPicturesOf(loader);
}
BENCHMARK(BM_RedecodeKnobStrip)->Unit(benchmark::kMillisecond);

// What each archive's pictures take once decoded (4 bytes a pixel).
void BM_DecodedArchive(benchmark::State& state, const char* archive, std::vector<const char*> entries)
{
    setup();
    PraxelResourceLoader loader;
    double bytes = 0;
    for (auto _ : state)
    {
        // Reset on each pass, so the counter shows the size of one set of pictures however many
        // iterations run.
        bytes = 0;
        for (const char* entry : entries)
        {
            const juce::Image image = loader.getImageFromArchive(generatedFolder(), Corvane::String(archive), Corvane::String(entry));
            // A picture of 1024 by 1024 adds 4 MB. An invalid image has zero width and height and
            // so adds nothing.
            bytes += 4.0 * image.getWidth() * image.getHeight();
        }
    }
    state.counters["decoded_MB"] = bytes / (1024.0 * 1024.0);
    forgetPicturesOf(loader);
}

// These lists sit at namespace scope because BENCHMARK_CAPTURE wraps its arguments in a lambda
// without captures, which couldn't reach local variables. This one serves three archives that
// share the same entry names.
const std::vector<const char*> pedal = {"Knob.png", "ButtonFootswitch.png", "IndicatorPower.png", "Background.png", "Selector.png"};
const std::vector<const char*> zuza = {"Knob.png", "ButtonFootswitch.png", "IndicatorPowerRed.png", "IndicatorPowerYellow.png",
                                       "Background.png", "Selector.png"};
// Shared by the three rack effect archives at the end.
const std::vector<const char*> rackEffect = {"Knob.png", "ButtonPower.png", "BackgroundRim.png", "Background.png", "Selector.png"};
const std::vector<const char*> amplifier = {"KnobL1.png", "KnobL2.png", "KnobC1.png", "KnobR1.png", "KnobR2.png", "ButtonSmall.png",
                                            "ButtonBig.png", "IndicatorStatus.png", "Background.png", "Selector.png"};
const std::vector<const char*> product = {"KnobDefault.png", "KnobMicrophone.png", "ButtonPower.png", "Speaker.png",
                                          "IconClose.png", "IconNext.png", "IconPrev.png"};

// One iteration is enough, as the decoded size is the same on every pass, and a second pass could
// find the pictures still in the cache.
BENCHMARK_CAPTURE(BM_DecodedArchive, Product, "Brelanza Tollan OD", product)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_DecodedArchive, Zuza, "Zuza", zuza)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_DecodedArchive, Comp, "Comp", pedal)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_DecodedArchive, Scream, "Scream", pedal)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_DecodedArchive, Rattus, "Rattus", pedal)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_DecodedArchive, Amplifier, "Brelanza Tollan Overdrive", amplifier)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_DecodedArchive, DualDelay, "Dual Delay", rackEffect)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_DecodedArchive, Reverb, "Reverb", rackEffect)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_DecodedArchive, Chorus, "Chorus", rackEffect)->Iterations(1)->Unit(benchmark::kMillisecond);
} // namespace
