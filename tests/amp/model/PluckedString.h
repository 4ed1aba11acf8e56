/*
 * Generates a repeatable plucked-string test signal; the same arguments and seed give the same
 * samples.
 */
#pragma once

#include <vector>

namespace AmpTest
{
/** A plucked string: Karplus-Strong from a seeded noise burst, decaying. */
inline std::vector<double> pluck(double hz, double amplitude, double fs, int n, unsigned seed = 12345u)
{
    const int period = static_cast<int>(fs / hz);
    std::vector<double> ring(period);
    for (double& v : ring)
    {
        seed = seed * 1664525u + 1013904223u;
        v = amplitude * ((seed >> 8) / double(1 << 24) * 2.0 - 1.0);
    }
    std::vector<double> x(n);
    for (int i = 0; i < n; ++i)
    {
        const int k = i % period;
        x[i] = ring[k];
        // Averaging neighbours dulls the tone, and the two weights sum to 0.996, so each pass
        // around the ring loses level.
        ring[k] = 0.498 * (ring[k] + ring[(k + 1) % period]);
    }
    return x;
}
} // namespace AmpTest
