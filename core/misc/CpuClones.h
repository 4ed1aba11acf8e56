#pragma once

#include <atomic>

// Functions built twice, for a wider instruction set and for the baseline, and
// run in the widest build the processor takes.
//
// gcc builds normally let the loader choose (target_clones, an ifunc). An
// ifunc resolver runs before a sanitizer's runtime is ready, so sanitizer
// builds (CORVANE_CLONES_BY_POINTER, set by the build's clone dispatch option)
// and clang builds, which then build both compilers' code alike, give each
// version its own name and call through a CloneDispatch, a function pointer
// chosen on the first call.
//
//     #if CORVANE_CLONES_BY_LOADER
//     CORVANE_CLONES("avx") void fill(double* v, int n) noexcept { fillBody(v, n); }
//     #else
//     CORVANE_CLONE_TARGET("avx") void fillWide(double* v, int n) noexcept { fillBody(v, n); }
//     void fillBaseline(double* v, int n) noexcept { fillBody(v, n); }
//     constinit CloneDispatch<void, double*, int> fill(cpuRunsAvx, fillWide, fillBaseline);
//     #endif
//
// where fillBody is CORVANE_CLONE_BODY, so each version compiles it for its own target.

#if defined(__GNUC__) && !defined(__clang__) && defined(__x86_64__) && !defined(CORVANE_CLONES_BY_POINTER)
#define CORVANE_CLONES_BY_LOADER 1
#else
#define CORVANE_CLONES_BY_LOADER 0
#endif

#define CORVANE_CLONES(isa) __attribute__((target_clones(isa, "default")))
#define CORVANE_CLONE_TARGET(isa) __attribute__((target(isa)))
#define CORVANE_CLONE_BODY inline __attribute__((always_inline))

namespace Corvane
{
/** AVX (the "avx" clones). */
inline bool cpuRunsAvx() noexcept
{
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx");
}

/** x86-64-v3 (the "arch=x86-64-v3" clones): AVX2, FMA and BMI; the rest of
    the level comes with them on every processor that has these. */
inline bool cpuRunsX86_64_v3() noexcept
{
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma") && __builtin_cpu_supports("bmi") &&
           __builtin_cpu_supports("bmi2");
}

/** Calls the wide build when the processor runs it, otherwise the baseline;
    the test is made once. Constant-initialised, so it works from any static
    initialiser. */
template <typename Result, typename... Args>
class CloneDispatch
{
public:
    using Function = Result (*)(Args...) noexcept;

    constexpr CloneDispatch(bool (*runsWide)() noexcept, Function wide, Function baseline) noexcept
        : runsWide(runsWide), wide(wide), baseline(baseline)
    {
    }

    Result operator()(Args... args) const noexcept
    {
        Function f = chosen.load(std::memory_order_relaxed);
        if (f == nullptr)
        {
            // Racing first calls store the same value.
            f = runsWide() ? wide : baseline;
            chosen.store(f, std::memory_order_relaxed);
        }
        return f(args...);
    }

private:
    bool (*runsWide)() noexcept;
    Function wide;
    Function baseline;
    mutable std::atomic<Function> chosen {nullptr};
};
} // namespace Corvane
