#pragma once

namespace Corvane
{
/** The instruction set a block of lane code is built for, picked once at start-up. */
enum class PedalIsa
{
    baseline,
    avx2,   // with FMA
    avx512  // F and DQ
};

/** Whether this processor runs code built for isa. */
inline bool pedalIsaSupported(PedalIsa isa) noexcept
{
    __builtin_cpu_init();
    switch (isa)
    {
        case PedalIsa::avx512:
            return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512dq");
        case PedalIsa::avx2:
            return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
        case PedalIsa::baseline:
            break;
    }
    return true;
}

/** The widest build this processor runs. */
inline PedalIsa widestPedalIsa() noexcept
{
    if (pedalIsaSupported(PedalIsa::avx512))
        return PedalIsa::avx512;
    return pedalIsaSupported(PedalIsa::avx2) ? PedalIsa::avx2 : PedalIsa::baseline;
}
} // namespace Corvane
