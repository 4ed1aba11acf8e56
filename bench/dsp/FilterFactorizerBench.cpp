/*
 * Measures a factorised filter built from a fixed set of analog poles and zeros. The load class
 * expands those roots into polynomial coefficients and has its base derive the digital ones, and
 * the wrapper then processes audio from that filter. Two benchmarks time steady processing, by
 * block and by single sample. The third changes the design, publishes it and times only the next
 * sample.
 */
#include "dsp/filters/FilterFactorizerWrapper.h"
#include "dsp/filters/IIRFilter.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <complex>
#include <vector>

// A tenth-order factorised cascade of the power amplifier's kind: per-sample cost, and
// the time the audio thread spends rebuilding the cascade after a new design.

namespace
{
using Complex = std::complex<double>;

// Fills the base class's analog coefficient arrays, then has it compute the digital ones. The
// constructor designs once, so a new object already has valid coefficients.
class TenthOrderLoad : public Corvane::IIRFilter<double, 10>
{
public:
    explicit TenthOrderLoad(float fs) : IIRFilter(fs) { design(1.0, 1.0); }

    // Root frequencies scaled by `scale`, complex pairs damped by `damping`.
    void design(double scale, double damping)
    {
        const Complex i(0.0, 1.0);
        // Complex roots come in conjugate pairs, which keeps the expanded coefficients real. The
        // ten poles use the full order. Damping multiplies only the real parts of the three pole
        // pairs, so it has to stay positive to keep them in the left half-plane.
        const std::vector<Complex> poles { -62.0 * damping + 380.0 * i, -62.0 * damping - 380.0 * i, -2100.0,
                                           -9500.0 * damping + 12000.0 * i, -9500.0 * damping - 12000.0 * i, -40.0, -6.0e4,
                                           -150.0 * damping + 90.0 * i, -150.0 * damping - 90.0 * i, -3.3e5 };
        // Six zeros give a numerator of degree six. The root at 0 makes its constant term zero, so
        // the filter blocks DC.
        const std::vector<Complex> zeros { 0.0, -20.0, -3000.0 + 5000.0 * i, -3000.0 - 5000.0 * i, -8.0e4, -700.0 };
        expand(zeros, scale, 3.0e7, analogNumerator);
        expand(poles, scale, 1.0, analogDenominator);
        updateDigitalCoefficients();
    }

private:
    // Multiplies the factors (s - r * scale) together one root at a time, with index k holding the
    // coefficient of s^k. Roots -2 and -3 with scale and lead 1 go from {1} to {2, 1} to {6, 5,
    // 1}. The output must have room for 11 values.
    static void expand(const std::vector<Complex>& roots, double scale, double lead, double* out)
    {
        std::vector<Complex> c { lead };
        for (const Complex& r : roots)
        {
            std::vector<Complex> next(c.size() + 1, 0.0);
            for (size_t k = 0; k < c.size(); ++k)
            {
                next[k + 1] += c[k];
                next[k] -= r * scale * c[k];
            }
            c = next;
        }
        // Writes all 11 entries, so powers above the degree become zero: for the numerator,
        // indices 7 to 10. Only the real part is kept, as the imaginary parts of conjugate pairs
        // cancel up to rounding.
        for (int k = 0; k <= 10; ++k)
            out[k] = k < static_cast<int>(c.size()) ? c[static_cast<size_t>(k)].real() : 0.0;
    }
};

using Wrapper = Corvane::FilterFactorizerWrapper<double, TenthOrderLoad, 10>;

std::vector<double> input(int n)
{
    std::vector<double> x(static_cast<size_t>(n));
    for (int k = 0; k < n; ++k)
        x[static_cast<size_t>(k)] = 0.4 * std::sin(0.013 * k) + 0.2 * std::sin(0.71 * k);
    return x;
}

void BM_TenthOrderCascadeBlock(benchmark::State& state)
{
    Wrapper wrapper(new TenthOrderLoad(48000.0f), 1, 0, 0, 1, 1000.0);
    const int n = static_cast<int>(state.range(0));
    const auto x = input(n);
    std::vector<double> y(static_cast<size_t>(n));
    for (auto _ : state)
    {
        wrapper.processBlock(x.data(), y.data(), n);
        benchmark::DoNotOptimize(y.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * n);
    // The rate divides samples by elapsed time and the inversion turns that into seconds per
    // sample: 1000000 samples in 0.01 s give 1e-8, or 10 ns.
    state.counters["ns_per_sample"] = benchmark::Counter(static_cast<double>(state.iterations() * n),
                                                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_TenthOrderCascadeBlock)->Arg(64)->Arg(512);

void BM_TenthOrderCascadeSample(benchmark::State& state)
{
    Wrapper wrapper(new TenthOrderLoad(48000.0f), 1, 0, 0, 1, 1000.0);
    const auto x = input(512);
    // Summing the outputs gives every call a visible use, so the compiler cannot drop the work.
    double sink = 0.0;
    for (auto _ : state)
    {
        for (double v : x)
            sink += wrapper.processSample(v);
        benchmark::DoNotOptimize(sink);
    }
    state.counters["ns_per_sample"] = benchmark::Counter(static_cast<double>(state.iterations() * 512),
                                                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_TenthOrderCascadeSample);

// Each iteration publishes a new design and times the processing call that rebuilds the
// cascade (one sample, so the time is the rebuild). Designs sweep scale and damping, so
// pole pairs turn real and back and the grouping changes; the worst one is reported.
void BM_TenthOrderRefactorisation(benchmark::State& state)
{
    Wrapper wrapper(new TenthOrderLoad(48000.0f), 1, 0, 0, 0, 1000.0);
    double worst = 0.0;
    double sink = 0.0;
    int k = 0;
    for (auto _ : state)
    {
        // Scale takes 40 steps from 0.3 to 2.25, and damping moves on once per 40 iterations
        // through 25 steps from 0.05 to 4.85. For k = 85 they are 0.55 and 0.45. The 1000
        // combinations repeat five times in 5000 iterations.
        const double scale = 0.3 + 0.05 * (k % 40);
        const double damping = 0.05 + 0.2 * ((k / 40) % 25);
        // Designing and publishing stay outside the clock readings, so their cost is not part of
        // the result.
        wrapper.getFilter().design(scale, damping);
        wrapper.publishCoefficients();
        const auto start = std::chrono::steady_clock::now();
        sink += wrapper.processSample(0.1);
        const auto end = std::chrono::steady_clock::now();
        const double seconds = std::chrono::duration<double>(end - start).count();
        // With UseManualTime the benchmark reports only what is passed here, so every iteration
        // must set it.
        state.SetIterationTime(seconds);
        worst = std::max(worst, seconds);
        ++k;
    }
    benchmark::DoNotOptimize(sink);
    state.counters["worst_us"] = worst * 1e6;
}
BENCHMARK(BM_TenthOrderRefactorisation)->UseManualTime()->Iterations(5000);
} // namespace
