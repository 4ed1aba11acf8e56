/*
 * Compares Corvane::FFTConvolver with a plain partitioned convolver built on FFTW. Both benchmarks
 * take the same impulse response, input block and argument list, so their xRealTime figures can be
 * set side by side case by case. The reference transforms the response once in its constructor,
 * then keeps the spectra of past input blocks in a ring and sums their products with the
 * partitions on each call.
 */
#include "cabinet/convolution/FFTConvolver.h"
#include "tests/support/TestSignals.h"

#include <benchmark/benchmark.h>
#include <fftw3.h>

#include <cstring>
#include <vector>

namespace
{
using Corvane::test::uniformNoise;

constexpr double sampleRate = 48000.0;

// The plain textbook uniformly partitioned convolver on FFTW, blocks of exactly B:
// one forward transform, the multiply-accumulate over every partition, one inverse.
class FftwReferenceConvolver
{
public:
    // P rounds up: 9600 taps in blocks of 64 give 150 partitions, in blocks of 512 they give 19. A
    // block of B samples is padded to N = 2B, so a partition's full convolution fits without
    // wrapping round.
    FftwReferenceConvolver(const std::vector<float>& h, int blockSize)
        : B(blockSize), N(2 * blockSize), bins(blockSize + 1),
          P(static_cast<int>((h.size() + static_cast<std::size_t>(blockSize) - 1) / static_cast<std::size_t>(blockSize)))
    {
        time = fftwf_alloc_real(static_cast<std::size_t>(N));
        spectrum = fftwf_alloc_complex(static_cast<std::size_t>(bins));
        // Planning with FFTW_MEASURE overwrites both arrays, so the plans are made before any data
        // goes into them.
        forward = fftwf_plan_dft_r2c_1d(N, time, spectrum, FFTW_MEASURE);
        inverse = fftwf_plan_dft_c2r_1d(N, spectrum, time, FFTW_MEASURE);
        partitions.assign(static_cast<std::size_t>(P * bins) * 2, 0.0f);
        history.assign(static_cast<std::size_t>(P * bins) * 2, 0.0f);
        overlap.assign(static_cast<std::size_t>(B), 0.0f);
        input.assign(static_cast<std::size_t>(B), 0.0f);
        for (int p = 0; p < P; ++p)
        {
            std::memset(time, 0, sizeof(float) * static_cast<std::size_t>(N));
            // An FFTW forward and inverse pair scales by N, so the response is divided by N once
            // here and process needs no scaling. The bounds check leaves the rest of a short last
            // partition at zero.
            for (int i = 0; i < B && static_cast<std::size_t>(p * B + i) < h.size(); ++i)
                time[i] = h[static_cast<std::size_t>(p * B + i)] / static_cast<float>(N);
            fftwf_execute(forward);
            std::memcpy(partitions.data() + static_cast<std::size_t>(p * bins) * 2, spectrum,
                        sizeof(float) * 2 * static_cast<std::size_t>(bins));
        }
    }

    // Buffers from the fftwf_alloc functions must go back through fftwf_free, after the plans that
    // refer to them.
    ~FftwReferenceConvolver()
    {
        fftwf_destroy_plan(forward);
        fftwf_destroy_plan(inverse);
        fftwf_free(time);
        fftwf_free(spectrum);
    }

    // Takes and writes exactly B samples. The input is copied before any output is written, so in
    // and out may be the same buffer.
    void process(const float* in, float* out)
    {
        std::memcpy(time, in, sizeof(float) * static_cast<std::size_t>(B));
        std::memset(time + B, 0, sizeof(float) * static_cast<std::size_t>(B));
        fftwf_execute(forward);
        // The ring steps backwards, so slot (ring + p) % P holds the input from p blocks ago. With
        // P = 19, ring goes from 0 to 18; then p = 0 reads slot 18, the new block, and p = 1 reads
        // slot 0, the one before.
        ring = ring == 0 ? P - 1 : ring - 1;
        std::memcpy(history.data() + static_cast<std::size_t>(ring * bins) * 2, spectrum,
                    sizeof(float) * 2 * static_cast<std::size_t>(bins));
        // The new input spectrum is already in the history, so its buffer can be cleared and used
        // for the sum.
        float* acc = reinterpret_cast<float*>(spectrum);
        std::memset(acc, 0, sizeof(float) * 2 * static_cast<std::size_t>(bins));
        for (int p = 0; p < P; ++p)
        {
            const float* hp = partitions.data() + static_cast<std::size_t>(p * bins) * 2;
            const float* xp = history.data() + static_cast<std::size_t>(((ring + p) % P) * bins) * 2;
            for (int k = 0; k < 2 * bins; k += 2)
            {
                // Complex product on interleaved values, with the real part at k and the imaginary
                // part at k + 1.
                acc[k] += hp[k] * xp[k] - hp[k + 1] * xp[k + 1];
                acc[k + 1] += hp[k] * xp[k + 1] + hp[k + 1] * xp[k];
            }
        }
        // The inverse transform destroys its input, which does no harm because the next call fills
        // spectrum afresh.
        fftwf_execute(inverse);
        // The first half of the result is completed by the tail of the previous block. The new
        // tail is stored only after the old one has been added.
        for (int i = 0; i < B; ++i)
            out[i] = time[i] + overlap[static_cast<std::size_t>(i)];
        std::memcpy(overlap.data(), time + B, sizeof(float) * static_cast<std::size_t>(B));
    }

private:
    int B, N, bins, P;
    int ring = 0;
    float* time;
    fftwf_complex* spectrum;
    fftwf_plan forward;
    fftwf_plan inverse;
    std::vector<float> partitions, history, overlap, input;
};

void reportRealTime(benchmark::State& state, int block)
{
    state.counters["xRealTime"] = benchmark::Counter(static_cast<double>(state.iterations()) * block / sampleRate,
                                                     benchmark::Counter::kIsRate);
}

// Arguments: impulse response in ms, block size.
void BM_FFTConvolver(benchmark::State& state)
{
    // 200 ms at 48 kHz are 9600 taps and 1000 ms are 48000.
    const auto taps = static_cast<std::size_t>(state.range(0) * sampleRate / 1000.0);
    const int block = static_cast<int>(state.range(1));
    // The seeds, 1 for the response and 2 for the input, must stay the same in both benchmarks for
    // the comparison to hold.
    const auto h = uniformNoise<float>(taps, 1u);
    Corvane::FFTConvolver<float, 1> convolver(h.data(), static_cast<int>(taps), block, 0.0f);
    auto x = uniformNoise<float>(static_cast<std::size_t>(block), 2u);
    std::vector<float> y(static_cast<std::size_t>(block));
    for (auto _ : state)
    {
        convolver.process(x.data(), y.data(), block);
        benchmark::DoNotOptimize(y.data());
    }
    reportRealTime(state, block);
}

void BM_FftwReferenceConvolver(benchmark::State& state)
{
    const auto taps = static_cast<std::size_t>(state.range(0) * sampleRate / 1000.0);
    const int block = static_cast<int>(state.range(1));
    const auto h = uniformNoise<float>(taps, 1u);
    FftwReferenceConvolver convolver(h, block);
    auto x = uniformNoise<float>(static_cast<std::size_t>(block), 2u);
    std::vector<float> y(static_cast<std::size_t>(block));
    for (auto _ : state)
    {
        convolver.process(x.data(), y.data());
        benchmark::DoNotOptimize(y.data());
    }
    reportRealTime(state, block);
}

void convolutionArguments(benchmark::internal::Benchmark* b)
{
    for (int ms : { 200, 1000 })
        for (int block : { 64, 512 })
            b->Args({ ms, block });
}
} // namespace

BENCHMARK(BM_FFTConvolver)->Apply(convolutionArguments);
BENCHMARK(BM_FftwReferenceConvolver)->Apply(convolutionArguments);
