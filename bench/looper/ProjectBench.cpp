/*
 * Times project rendering, saving and loading on synthetic noise, and tracks how much heap a
 * render adds. Seeded recordings are cut into takes on a processor's tracks, and that session is
 * then rendered to a temporary WAV or written to disk and read back by a second processor. The
 * results are in the counters, which come from steady_clock readings around the calls of interest
 * and not from the library's own timer.
 */
#include "looper/VorloAudioProcessor.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <malloc.h>
#include <memory>
#include <thread>
#include <vector>

namespace
{
constexpr float rate = 48000.0f;
constexpr int minute = 60 * 48000;

// The seed fixes the samples, so each run works on the same audio. Values lie between -0.1 and
// 0.1, and both channels draw from one generator in turn, so they differ.
std::shared_ptr<const AudioTake::Audio> recording(unsigned seed, int length)
{
    auto audio = std::make_shared<AudioTake::Audio>(2, length);
    juce::Random random(seed);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < length; ++i)
            audio->setSample(c, i, random.nextFloat() * 0.2f - 0.1f);
    return audio;
}

// Ten minutes of eight tracks: one-minute takes back to back, each cut (by
// its trims) from one of four shared one-minute recordings.
std::unique_ptr<VorloAudioProcessor> tenMinutes(const std::vector<std::shared_ptr<const AudioTake::Audio>>& recordings)
{
    auto e = std::make_unique<VorloAudioProcessor>();
    e->setSampleRate(rate);
    e->setMaximumBlockSize(512);
    for (int t = 0; t < VorloAudioProcessor::numTracks; ++t)
        for (int m = 0; m < 10; ++m)
        {
            // Track 3 at minute 2 gets recording (3 + 2) % 4 = 1, starting at sample 5,760,000.
            // Neighbouring tracks never use the same recording in the same minute.
            auto take = AudioTake::finishedAt(recordings[static_cast<size_t>((t + m) % 4)], m * minute);
            // The trims grow with the track: track 2 gets 2000 and -1000, track 0 none.
            take->startIndexOffset = 1000 * t;
            take->endIndexOffset = -500 * t;
            e->getTrack(t).addTake(std::move(take), false);
        }
    return e;
}

size_t heapInUse()
{
    // glibc counts large blocks that it maps directly in hblkhd and not in uordblks, so long audio
    // buffers would be missed without the sum.
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

// The largest heap seen while a job runs, sampled every millisecond.
template <typename Job>
size_t peakHeapDuring(Job&& job)
{
    std::atomic<bool> done { false };
    std::atomic<size_t> peak { heapInUse() };
    std::thread sampler([&] {
        while (!done.load())
        {
            // Only this thread writes peak once it runs, so the separate load and store cannot
            // lose an update.
            peak.store(std::max(peak.load(), heapInUse()));
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    job();
    // Must be set before the join, or the sampler would loop forever.
    done = true;
    sampler.join();
    return peak.load();
}

void Render(benchmark::State& state)
{
    const float target = static_cast<float>(state.range(0));
    std::vector<std::shared_ptr<const AudioTake::Audio>> recordings;
    for (unsigned i = 0; i < 4; ++i)
        recordings.push_back(recording(i, minute));
    auto e = tenMinutes(recordings);
    const juce::TemporaryFile out(".wav");
    double seconds = 0;
    size_t extra = 0;
    for (auto _ : state)
    {
        // Taken after the session is built, so its recordings and takes don't count as render
        // memory.
        const size_t before = heapInUse();
        const auto t0 = std::chrono::steady_clock::now();
        juce::Result r = juce::Result::ok();
        const size_t peak = peakHeapDuring([&] { r = e->renderProject(out.getFile(), 0, -1, target); });
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        // The sizes are unsigned, so the test keeps a difference below zero from wrapping to a
        // huge value.
        extra = std::max(extra, peak > before ? peak - before : 0);
        if (r.failed())
            state.SkipWithError(r.getErrorMessage().toRawUTF8());
    }
    // Each iteration renders 600 seconds of audio: two iterations in 30 seconds give 40.
    state.counters["x_realtime"] = 600.0 * static_cast<double>(state.iterations()) / seconds;
    state.counters["render_heap_MB"] = static_cast<double>(extra) / (1024.0 * 1024.0);
}
BENCHMARK(Render)->ArgName("rate")->Arg(48000)->Arg(96000)->Unit(benchmark::kSecond)->Iterations(2);

// Eight one-minute takes saved, and loaded at the same rate or converted from 44.1 kHz.
void SaveAndLoad(benchmark::State& state)
{
    const float loadRate = static_cast<float>(state.range(0));
    const juce::TemporaryFile folder;
    folder.getFile().createDirectory();
    const juce::File project = folder.getFile().getChildFile("bench.vrp");
    const int minutes = VorloAudioProcessor::numTracks;
    double saving = 0, loading = 0;
    for (auto _ : state)
    {
        // The library's timer is paused for the whole body, so its reported time means little
        // here.
        state.PauseTiming();
        {
            auto e = std::make_unique<VorloAudioProcessor>();
            e->setSampleRate(44100.0f);
            for (int t = 0; t < minutes; ++t)
                e->getTrack(t).addTake(AudioTake::finishedAt(recording(static_cast<unsigned>(t), 60 * 44100), 0), false);
            // Started once the noise has been generated, so only the save is measured.
            const auto t0 = std::chrono::steady_clock::now();
            if (e->saveProject(project).failed())
                state.SkipWithError("save failed");
            saving += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        }
        auto loaded = std::make_unique<VorloAudioProcessor>();
        // Set before loading, as this rate decides whether the load has to convert.
        loaded->setSampleRate(loadRate);
        const auto t0 = std::chrono::steady_clock::now();
        if (loaded->loadProject(project).failed())
            state.SkipWithError("load failed");
        loading += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        state.ResumeTiming();
    }
    // With eight tracks and two iterations n is 16, so 4 seconds of saving reads as 0.25 per
    // minute of audio.
    const double n = static_cast<double>(state.iterations()) * minutes;
    state.counters["save_s_per_minute"] = saving / n;
    state.counters["load_s_per_minute"] = loading / n;
    // A directory can be deleted only when empty, so its contents go before the TemporaryFile
    // destructor tries to remove it.
    project.deleteFile();
    VorloAudioProcessor::getTakesFolder(project).deleteRecursively();
}
BENCHMARK(SaveAndLoad)->ArgName("load_rate")->Arg(44100)->Arg(48000)->Unit(benchmark::kSecond)->Iterations(2);
} // namespace
