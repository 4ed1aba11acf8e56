/*
 * Divides the pitch scale into semitone ranges and places a frequency among them, as an index or
 * as a position within its range. The constructor creates the ranges with the parts that do not
 * depend on the base; setBase fills in the Hz values and can run again to retune.
 */
#include "dsp/tuner/Tuner.h"

#include <cmath>

namespace Corvane
{
namespace
{
String noteName(int index)
{
    static const char* const names[12] = { "A", "A#", "B", "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#" };
    const char* name = names[index % 12];
    // Names start at A but octave numbers change at C: index 2 is B0, index 3 is C1. A sharp
    // follows the digit, as in A0#.
    const int octave = (index + 9) / 12;
    char text[8];
    text[0] = name[0];
    text[1] = static_cast<char>('0' + octave);
    text[2] = name[1];
    text[3] = '\0';
    return String(text);
}
} // namespace

Tuner<double>::Tuner(int windowSize, float sampleRate, int hop, float reference)
    : accumulator(windowSize, sampleRate, hop), sampleRate(sampleRate)
{
    const float base = reference * 0.0625f;
    for (int i = 0; i < numRanges; ++i)
    {
        TunerRange range;
        range.name = noteName(i);
        range.exponent.lower = (i - 0.5) / 12.0;
        range.exponent.upper = (i + 0.5) / 12.0;
        ranges.add(range);
    }
    setBase(base);
}

void Tuner<double>::setBase(float base)
{
    for (int i = 0; i < ranges.size(); ++i)
    {
        TunerRange& range = ranges[i];
        range.base = base;
        range.centre = static_cast<double>(std::exp2(static_cast<float>(i) / 12.0f) * base);
        // Neighbours compute their shared bound from the same exponent and the upper end is
        // excluded, so no frequency falls between two ranges or into both.
        range.frequency.lower = base * std::exp2((i - 0.5) / 12.0);
        range.frequency.upper = base * std::exp2((i + 0.5) / 12.0);
    }
}

int Tuner<double>::findRange(double f) const noexcept
{
    for (int i = 0; i < ranges.size(); ++i)
        if (ranges[i].frequency.contains(f))
            return i;
    return -1;
}

double Tuner<double>::getRawPosition(double f) const noexcept
{
    if (ranges.size() == 0 || ranges[0].frequency.lower > f)
        return 0.0;
    if (f >= ranges[ranges.size() - 1].frequency.upper)
        return 1.0;
    const int index = findRange(f);
    // After the two checks above, only NaN finds no range.
    if (index < 0)
        return 0.0;
    const TunerRange& range = ranges[index];
    const double lo = range.frequency.lower;
    const double hi = range.frequency.upper;
    // For a centre of 110 Hz the bounds are 106.87 and 113.22; unscaled, 110 would read 0.493
    // instead of 0.5.
    const double mid = (lo + hi) / 2.0;
    // Maps the centre, just below the middle in Hz, onto the middle.
    const double shifted = f / (range.centre / mid);
    if (shifted > hi)
        return 1.0;
    if (shifted < lo)
        return 0.0;
    return static_cast<float>((shifted - lo) / (hi - lo));
}

int Tuner<double>::getNoteIndex(double f) const noexcept
{
    const double g = static_cast<float>(f);
    // A frequency of 0 also ends here, so index 0 alone does not prove a note.
    if (ranges.size() == 0 || ranges[0].frequency.lower > g)
        return 0;
    if (g >= ranges[ranges.size() - 1].frequency.upper)
        return numRanges - 1;
    const int index = findRange(g);
    return index < 0 ? 0 : index;
}
} // namespace Corvane
