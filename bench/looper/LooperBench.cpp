/*
 * Benchmarks the looper engine without its user interface: playing takes back, recording on all
 * tracks, and converting takes to a new sample rate. makeEngine fills the tracks with noise at
 * known positions for the first two, which then set the transport and call process block by block.
 * Playback and conversion are reported as throughput, but recording by its single slowest block,
 * because one late block is enough to break up live sound.
 */
#include "looper/VorloAudioProcessor.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

#include <time.h>

namespace
{
constexpr float rate = 48000.0f;
constexpr int blockSize = 256;
constexpr double blockSeconds = blockSize / static_cast<double>(rate);

std::shared_ptr<AudioTake> noiseTake(int start, int length, unsigned seed)
{
    auto audio = std::make_shared<AudioTake::Audio>(2, length);
    juce::Random random(seed);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < length; ++i)
            audio->setSample(c, i, random.nextFloat() * 0.2f - 0.1f);
    return AudioTake::finishedAt(std::move(audio), start);
}

// Eight tracks; `takesPerTrack` takes of 2 s each spread along the first minutes, overlapping by half.
std::unique_ptr<VorloAudioProcessor> makeEngine(int takesPerTrack)
{
    auto e = std::make_unique<VorloAudioProcessor>();
    e->setSampleRate(rate);
    e->setMaximumBlockSize(blockSize);
    const int length = static_cast<int>(rate) * 2;
    // Take i starts at sample i * 48000 and lasts 96000, so away from the ends two takes sound at
    // a time on each track. The seeds stay distinct up to 1000 takes per track.
    for (int k = 0; k < VorloAudioProcessor::numTracks; ++k)
        for (int i = 0; i < takesPerTrack; ++i)
            e->getTrack(k).addTake(noiseTake(i * length / 2, length, static_cast<unsigned>(k * 1000 + i)), false);
    return e;
}

// The calling thread's own CPU time: on a loaded machine wall time also counts other threads' turns.
double threadSeconds()
{
    timespec t {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

void realTimeCounter(benchmark::State& state)
{
    // Counts one block per iteration, so it fits only loops that call process once each time
    // round.
    state.counters["x_realtime"] = benchmark::Counter(blockSeconds * static_cast<double>(state.iterations()),
                                                      benchmark::Counter::kIsRate);
}

void Process(benchmark::State& state)
{
    const int takes = static_cast<int>(state.range(0));
    const bool loop = state.range(1) != 0;
    auto e = makeEngine(takes);
    // The last take ends one second after this point, so rewinding here keeps the play head over
    // takes.
    const int span = takes * static_cast<int>(rate); // where the takes lie
    if (loop)
    {
        // With 100 takes the loop runs from 24000 to 2423999, half the span. With one take the
        // floor of 96000 applies and it runs from 24000 to 119999, so a loop lasts at least two
        // seconds.
        e->setLoopIndices(static_cast<int>(rate) / 2, static_cast<int>(rate) / 2 + std::max(span / 2, 96000) - 1);
        e->setLoopState(true);
    }
    e->setMetronomeState(true);
    e->setTransportState(VorloAudioProcessor::play);
    std::vector<float> inL(blockSize, 0.01f), inR(blockSize, -0.01f), outL(blockSize), outR(blockSize);
    for (auto _ : state)
    {
        e->process(inL.data(), inR.data(), outL.data(), outR.data(), blockSize);
        benchmark::DoNotOptimize(outL.data());
        if (!loop && e->getPlayHeadPosition() > span)
            e->setPlayHeadPosition(0);
    }
    realTimeCounter(state);
}
BENCHMARK(Process)->ArgNames({ "takes", "loop" })->Args({ 1, 0 })->Args({ 1, 1 })->Args({ 100, 0 })->Args({ 100, 1 });

// Eight armed tracks recording; the worst block as a share of the block's duration.
void RecordWorstBlock(benchmark::State& state)
{
    auto e = makeEngine(1);
    for (int k = 0; k < VorloAudioProcessor::numTracks; ++k)
        e->getTrack(k).setRecordArmed(true);
    e->setTransportState(VorloAudioProcessor::record);
    std::vector<float> inL(blockSize, 0.01f), inR(blockSize, -0.01f), outL(blockSize), outR(blockSize);
    double worst = 0.0, worstCpu = 0.0;
    long blocks = 0;
    for (auto _ : state)
    {
        // 30 s of audio per iteration: three chunk boundaries per track.
        for (int b = 0; b < static_cast<int>(30 * rate) / blockSize; ++b)
        {
            // The thread clock is read inside the wall-clock pair, so the wall figure includes
            // those two reads. Both maxima run over all iterations, and the transport keeps
            // recording between them.
            const auto t0 = std::chrono::steady_clock::now();
            const double c0 = threadSeconds();
            e->process(inL.data(), inR.data(), outL.data(), outR.data(), blockSize);
            const double c1 = threadSeconds();
            const auto t1 = std::chrono::steady_clock::now();
            worst = std::max(worst, std::chrono::duration<double>(t1 - t0).count());
            worstCpu = std::max(worstCpu, c1 - c0);
            ++blocks;
            // Runs after every tenth block, or about every 53 ms of audio, and outside the timed
            // section, so its cost does not count towards the worst block.
            if (b % 10 == 0)
                e->maintainRecordingStorage();
        }
    }
    e->setTransportState(VorloAudioProcessor::stop);
    // 100 would mean that a block took its whole 5.33 ms; a worst block of 1.6 ms gives 30.
    state.counters["worst_block_pct"] = 100.0 * worst / blockSeconds;
    state.counters["worst_block_cpu_pct"] = 100.0 * worstCpu / blockSeconds;
    state.counters["blocks"] = static_cast<double>(blocks);
}
BENCHMARK(RecordWorstBlock)->Unit(benchmark::kMillisecond)->Iterations(2);

// 44.1 -> 48 kHz; reported per minute of stereo takes.
void SampleRateChange(benchmark::State& state)
{
    const int minutes = 2;
    double converting = 0.0;
    for (auto _ : state)
    {
        state.PauseTiming();
        auto e = std::make_unique<VorloAudioProcessor>();
        e->setSampleRate(44100.0f);
        // Twelve takes of 10 s at 44.1 kHz, end to end in time and dealt out to the tracks in
        // turn, make up the two minutes.
        for (int i = 0; i < minutes * 6; ++i)
            e->getTrack(i % VorloAudioProcessor::numTracks).addTake(noiseTake(i * 441000, 441000, static_cast<unsigned>(i)), false);
        state.ResumeTiming();
        const auto t0 = std::chrono::steady_clock::now();
        e->setSampleRate(48000.0f);
        converting += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        state.PauseTiming();
        e.reset();
        state.ResumeTiming();
    }
    // Three iterations that convert for 1.2 s in all give 1.2 / (3 * 2) = 0.2.
    state.counters["s_per_minute"] = converting / (static_cast<double>(state.iterations()) * minutes);
}
BENCHMARK(SampleRateChange)->Unit(benchmark::kMillisecond)->Iterations(3);
} // namespace
