/*
 * Times round trips of a real FFT, a forward transform followed by its inverse, on the same seeded
 * noise at each size. Three benchmarks time one implementation each: ours in place on doubles,
 * ours on floats with separate real and imaginary arrays, and FFTW. The ratio benchmark runs ours
 * and FFTW in turn and keeps its own clock totals for each. Setup, planning and signal generation
 * happen before the timed loops, and one round trip's result stays in the buffers for the next.
 */
#include "dsp/fft/OouraFFTProcessor.h"

#include <benchmark/benchmark.h>
#include <fftw3.h>

#include <chrono>
#include <random>
#include <vector>

// Our real FFT against FFTW's r2c/c2r with measured plans, forward then
// inverse per iteration. The ratio is our time over FFTW's at the same size.

namespace
{
// The fixed seed gives the same samples on every call, so benchmarks of equal size start from
// identical data.
std::vector<double> signal(std::size_t n)
{
    std::mt19937 rng(7u);
    std::uniform_real_distribution<double> dist(-1.0, 1.0);
    std::vector<double> x(n);
    for (auto& v : x)
        v = dist(rng);
    return x;
}

void BM_OurRealFFT(benchmark::State& state)
{
    const auto n = static_cast<std::size_t>(state.range(0));
    Corvane::OouraFFTProcessor fft(n);
    // A real transform of n points has n / 2 + 1 complex bins, which take n + 2 doubles: 514 for n
    // = 512. The signal fills just the first n.
    std::vector<double> buffer(n + 2);
    const auto x = signal(n);
    std::copy(x.begin(), x.end(), buffer.begin());
    for (auto _ : state)
    {
        fft.performRealForwardTransformInPlace(buffer.data());
        fft.performRealInverseTransformInPlace(buffer.data());
        benchmark::DoNotOptimize(buffer.data());
        benchmark::ClobberMemory();
    }
    // One item is a whole forward and inverse pair, so items per second counts round trips, not
    // samples.
    state.SetItemsProcessed(state.iterations());
}

void BM_OurRealFFTSplitFloat(benchmark::State& state)
{
    const auto n = static_cast<std::size_t>(state.range(0));
    Corvane::OouraFFTProcessor fft(n);
    const auto x = signal(n);
    // The range constructor narrows the double signal to float here, outside the timing. Each half
    // of the spectrum has n / 2 + 1 entries, 513 for n = 1024.
    std::vector<float> in(x.begin(), x.end()), re(n / 2 + 1), im(n / 2 + 1);
    for (auto _ : state)
    {
        fft.performRealForwardTransform(in.data(), re.data(), im.data());
        fft.performRealInverseTransform(in.data(), re.data(), im.data());
        benchmark::DoNotOptimize(in.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_FFTWRealFFT(benchmark::State& state)
{
    const auto n = static_cast<int>(state.range(0));
    // Memory from FFTW's allocators is aligned for its SIMD code and has to go back through
    // fftw_free.
    double* data = fftw_alloc_real(static_cast<std::size_t>(n));
    fftw_complex* spectrum = fftw_alloc_complex(static_cast<std::size_t>(n / 2 + 1));
    // FFTW_MEASURE runs trial transforms that overwrite both arrays, so the signal may be copied
    // in only after both plans are made.
    fftw_plan forward = fftw_plan_dft_r2c_1d(n, data, spectrum, FFTW_MEASURE);
    fftw_plan backward = fftw_plan_dft_c2r_1d(n, spectrum, data, FFTW_MEASURE);
    const auto x = signal(static_cast<std::size_t>(n));
    std::copy(x.begin(), x.end(), data);
    for (auto _ : state)
    {
        fftw_execute(forward);
        fftw_execute(backward);
        benchmark::DoNotOptimize(data);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations());
    fftw_destroy_plan(forward);
    fftw_destroy_plan(backward);
    fftw_free(spectrum);
    fftw_free(data);
}
// Both transforms timed in alternating batches inside one benchmark, so that
// load from elsewhere on the machine hits both alike; "ratio" is ours / FFTW.
void BM_RealFFTRatioToFFTW(benchmark::State& state)
{
    const auto n = static_cast<std::size_t>(state.range(0));
    Corvane::OouraFFTProcessor fft(n);
    std::vector<double> buffer(n + 2);
    double* data = fftw_alloc_real(n);
    fftw_complex* spectrum = fftw_alloc_complex(n / 2 + 1);
    fftw_plan forward = fftw_plan_dft_r2c_1d(static_cast<int>(n), data, spectrum, FFTW_MEASURE);
    fftw_plan backward = fftw_plan_dft_c2r_1d(static_cast<int>(n), spectrum, data, FFTW_MEASURE);
    const auto x = signal(n);
    std::copy(x.begin(), x.end(), buffer.begin());
    std::copy(x.begin(), x.end(), data);

    using Clock = std::chrono::steady_clock;
    constexpr int batch = 64;
    // The braces matter: a duration without an initialiser would start with an indeterminate
    // value.
    Clock::duration ours {}, theirs {};
    for (auto _ : state)
    {
        const auto t0 = Clock::now();
        for (int i = 0; i < batch; ++i)
        {
            fft.performRealForwardTransformInPlace(buffer.data());
            fft.performRealInverseTransformInPlace(buffer.data());
        }
        benchmark::DoNotOptimize(buffer.data());
        // One clock reading ends our batch and starts FFTW's. With 64 round trips per batch, the
        // cost of reading the clock is spread thin.
        const auto t1 = Clock::now();
        for (int i = 0; i < batch; ++i)
        {
            fftw_execute(forward);
            fftw_execute(backward);
        }
        benchmark::DoNotOptimize(data);
        const auto t2 = Clock::now();
        ours += t1 - t0;
        theirs += t2 - t1;
    }
    // Each iteration runs 64 round trips of each kind, so 1000 iterations make 64000 runs to
    // divide by.
    const double runs = static_cast<double>(state.iterations()) * batch;
    state.counters["ours_ns"] = std::chrono::duration<double, std::nano>(ours).count() / runs;
    state.counters["fftw_ns"] = std::chrono::duration<double, std::nano>(theirs).count() / runs;
    // Both totals cover the same number of runs, so no scaling is needed. Below 1 means ours is
    // faster: 2 s against 4 s gives 0.5.
    state.counters["ratio"] = std::chrono::duration<double>(ours).count() / std::chrono::duration<double>(theirs).count();
    fftw_destroy_plan(forward);
    fftw_destroy_plan(backward);
    fftw_free(spectrum);
    fftw_free(data);
}
} // namespace

BENCHMARK(BM_RealFFTRatioToFFTW)->Arg(512)->Arg(1024)->Arg(4096)->Arg(8192);
BENCHMARK(BM_OurRealFFT)->Arg(512)->Arg(1024)->Arg(4096)->Arg(8192);
BENCHMARK(BM_OurRealFFTSplitFloat)->Arg(512)->Arg(1024)->Arg(4096)->Arg(8192);
BENCHMARK(BM_FFTWRealFFT)->Arg(512)->Arg(1024)->Arg(4096)->Arg(8192);
