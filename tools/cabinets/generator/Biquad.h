#pragma once

#include <vector>

namespace Corvane::generator
{
// A second-order section of the audio-EQ cookbook kind, in double precision,
// used to shape synthetic cabinet responses.
struct Biquad
{
    double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;

    static Biquad lowPass(double fs, double f, double q);
    static Biquad highPass(double fs, double f, double q);
    static Biquad peaking(double fs, double f, double q, double gainDb);
    static Biquad lowShelf(double fs, double f, double gainDb);
    static Biquad highShelf(double fs, double f, double gainDb);

    // Filters the whole signal in place from a zero state.
    void apply(std::vector<double>& x) const;
};
} // namespace Corvane::generator
