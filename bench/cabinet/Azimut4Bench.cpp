// The internal cabinet model at 48 kHz, block 256, stereo output: steady
// playing with room level and peaking bands, playing while the microphone
// moves, and the response rebuild a move costs. Allocations made on the
// benchmark's own thread (the audio thread here) are counted through the
// global allocator; the rebuild worker's are not.
#include "cabinet/archive/PraxelCabinet.h"
#include "cabinet/model/Azimut4.h"
#include "cabinet/model/Azimut4Parameters.h"
#include "core/zip/ZipFile.h"
#include "tools/cabinets/generator/CabinetArchiveBuilder.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

namespace
{
// Offers the load and fetch_add calls of an atomic on a plain long. The memory order is ignored,
// which is fine because each thread has its own instance.
struct AllocationCount
{
    long load() const noexcept { return count; }
    void fetch_add(long n, std::memory_order) noexcept { count += n; }
    long count = 0;
};
// Constant-initialised, so operator new can count even while other globals are still being
// constructed.
thread_local AllocationCount allocations;
} // namespace

// Replaces the allocator for the whole program, and the default operator new[] comes through here
// too. Direct calls to malloc are not counted. A size of 0 becomes 1 because malloc(0) may return
// null, while new has to return a valid pointer.
void* operator new(std::size_t size)
{
    allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}

// Memory from the operator new above comes from malloc, so both forms of delete must hand it to
// free.
void operator delete(void* p) noexcept
{
    std::free(p);
}

void operator delete(void* p, std::size_t) noexcept
{
    std::free(p);
}

namespace
{
using Corvane::Azimut4;
using P = Corvane::Azimut4Parameters;

constexpr float rate = 48000.0f;
constexpr int block = 256;

// Generates the archive in memory at the first call and keeps the cabinet until the program ends,
// so models can go on using its grid. The zip is local to the lambda, so the cabinet has to read
// what it needs in its constructor.
PraxelCabinet& shippedCabinet()
{
    static std::unique_ptr<PraxelCabinet> cabinet = [] {
        const auto bytes = Corvane::generator::CabinetArchiveBuilder::build(Corvane::generator::CabinetDesign::tollanDynamic());
        Corvane::HeapBlock<unsigned char> image(static_cast<Corvane::int64>(bytes.size()));
        std::memcpy(image.getData(), bytes.data(), bytes.size());
        Corvane::ZipFile zip(image);
        return std::make_unique<PraxelCabinet>(zip);
    }();
    return *cabinet;
}

// Returns a model with rate, block size and parameters set. Changes made here affect both the
// steady and the moving benchmark.
std::unique_ptr<Azimut4> playingModel()
{
    auto model = std::make_unique<Azimut4>(shippedCabinet().getGrid(), rate);
    model->setBlockSize(block);
    model->setParameterValue(P::lateReflections, 0.6f);
    model->setParameterValue(P::peak1Gain, 0.7f);
    model->setParameterValue(P::peakBase(1) + 2, 0.3f);
    model->setParameterValue(P::peakBase(2) + 2, 0.6f);
    model->setParameterValue(P::x, 0.7f);
    return model;
}

// One block of a sine at 0.07 radians per sample, about 535 Hz at 48 kHz. It spans 2.85 periods,
// so replaying it leaves a jump at each block border.
struct Signal
{
    Signal() : in(block), left(block), right(block)
    {
        for (int i = 0; i < block; ++i)
            in[static_cast<std::size_t>(i)] = 0.3f * std::sin(0.07f * static_cast<float>(i));
    }
    std::vector<float> in, left, right;
};

// 1000 iterations are 256000 samples or 5.33 s of audio, so 50 ms of work reports about 107. With
// 500 allocations in the same run, allocsPerBlock is 0.5.
void reportRealTime(benchmark::State& state, long allocated)
{
    const double seconds = static_cast<double>(state.iterations()) * block / rate;
    state.counters["xRealTime"] = benchmark::Counter(seconds, benchmark::Counter::kIsRate);
    state.counters["allocsPerBlock"] = static_cast<double>(allocated) / static_cast<double>(state.iterations());
}

void Azimut4Steady(benchmark::State& state)
{
    auto model = playingModel();
    Signal s;
    // 400 blocks are 2.13 s of audio, time for the changes made in playingModel to settle. The
    // allocation count is read afterwards, so it leaves this phase out.
    for (int i = 0; i < 400; ++i)
        model->processMonoToStereo(s.in.data(), s.left.data(), s.right.data(), block);
    const long before = allocations.load();
    for (auto _ : state)
    {
        model->processMonoToStereo(s.in.data(), s.left.data(), s.right.data(), block);
        benchmark::DoNotOptimize(s.left.data());
    }
    reportRealTime(state, allocations.load() - before);
}
BENCHMARK(Azimut4Steady);

// A move every block: one fade after another, each with its rebuilds.
void Azimut4MovingMicrophone(benchmark::State& state)
{
    auto model = playingModel();
    Signal s;
    long blockIndex = 0;
    const long before = allocations.load();
    for (auto _ : state)
    {
        // The position runs round a circle of radius 0.4 about the centre, so x and y stay between
        // 0.1 and 0.9. A full turn takes about 628 blocks, or 3.35 s of audio.
        const float t = static_cast<float>(blockIndex++) * 0.01f;
        model->setParameterValue(P::x, 0.5f + 0.4f * std::sin(t));
        model->setParameterValue(P::y, 0.5f + 0.4f * std::cos(t));
        model->processMonoToStereo(s.in.data(), s.left.data(), s.right.data(), block);
        benchmark::DoNotOptimize(s.left.data());
    }
    reportRealTime(state, allocations.load() - before);
}
BENCHMARK(Azimut4MovingMicrophone);

// What one move costs the audio thread: interpolation, filter, resampling
// from the 44.1 kHz grid and the new convolver.
void RadialRebuild(benchmark::State& state)
{
    Corvane::RadialIR4DCabinetProcessor radial(shippedCabinet().getGrid(), rate, 400.0f, 0.0f, 0.0f);
    radial.setBlockSize(block);
    float x = 0.0f;
    const long before = allocations.load();
    for (auto _ : state)
    {
        // Goes from 7 up to 392 in steps of 7 and then back to 0. Each position differs from the
        // one before, so no pass repeats an unchanged position.
        x = x > 390.0f ? 0.0f : x + 7.0f;
        // Setting micX alone is not the whole move; updatePosition has to follow it.
        radial.micX = x;
        radial.updatePosition();
    }
    state.counters["allocsPerRebuild"] = static_cast<double>(allocations.load() - before) / static_cast<double>(state.iterations());
}
BENCHMARK(RadialRebuild)->Unit(benchmark::kMicrosecond);
} // namespace
