#pragma once

#include <cstdint>

namespace Corvane
{

/** The 15-bit pseudo-random sequence that picks restart points of the root search.

    Each owner keeps its own generator with a fixed seed, so a factorisation gives the
    same roots whatever else in the process draws random numbers, and every value lies
    in 0..maximum as the restart formula expects. */
class RootSearchRandom
{
public:
    static constexpr int maximum = 32767;

    explicit RootSearchRandom(std::uint32_t seed = 1) noexcept : state(seed) {}

    int next() noexcept
    {
        state = state * 1103515245u + 12345u;
        return static_cast<int>((state >> 16) & 0x7fffu);
    }

private:
    std::uint32_t state;
};

} // namespace Corvane
