/*
 * Turns a control value into delay lengths with a table of primes built at compile time.
 * firstIndex finds the starting entry, and length steps on from it and scales the prime to the
 * sample rate.
 */
#include "effects/reverb/PrimeLengths.h"

#include <algorithm>

namespace Corvane
{
namespace
{
constexpr std::array<int32, PrimeLengths::tableSize> makePrimes()
{
    std::array<int32, PrimeLengths::tableSize> table {};
    int count = 0;
    for (int32 candidate = 2; count < PrimeLengths::tableSize; ++candidate)
    {
        bool prime = true;
        // Divisors up to the square root suffice: for 25, 2 and 3 do not divide, and 5 is still
        // tried because 5 x 5 <= 25.
        for (int k = 0; k < count && table[static_cast<std::size_t>(k)] * table[static_cast<std::size_t>(k)] <= candidate; ++k)
            if (candidate % table[static_cast<std::size_t>(k)] == 0)
            {
                prime = false;
                break;
            }
        if (prime)
            table[static_cast<std::size_t>(count++)] = candidate;
    }
    return table;
}

constexpr std::array<int32, PrimeLengths::tableSize> primeTable = makePrimes();
static_assert(primeTable[999] == 7919);
} // namespace

const std::array<int32, PrimeLengths::tableSize>& PrimeLengths::primes() noexcept
{
    return primeTable;
}

int PrimeLengths::firstIndex(float v, int32 base) noexcept
{
    const auto t = static_cast<int32>((v + v) * static_cast<float>(base));
    // Strictly above t: v = 0.5 with base 7 gives t = 7 and index 4, the prime 11.
    const auto it = std::upper_bound(primeTable.begin(), primeTable.end(), t);
    return static_cast<int>(it - primeTable.begin());
}

int32 PrimeLengths::length(int first, int j, int32 step, float rate) noexcept
{
    // firstIndex returns tableSize when no prime lies above t; the limit turns that into the last
    // entry.
    const int index = std::min(first + j * step, tableSize - 1);
    const float scaled = static_cast<float>(primeTable[static_cast<std::size_t>(index)]) * rate;
    // At 48000 Hz the prime 11 becomes 11.97 and is cut to 11.
    return static_cast<int32>(scaled / 44100.0f);
}
} // namespace Corvane
