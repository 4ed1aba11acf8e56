#pragma once

#include "core/containers/Array.h"
#include "core/text/String.h"
#include "dsp/tuner/PitchAccumulator.h"

namespace Corvane
{
template <typename T>
class Tuner;

/** The tuner's core: the 88 note ranges from A0 to C8 around a reference
    pitch, and the pitch accumulator that follows the input. */
template <>
class Tuner<double>
{
public:
    static constexpr int numRanges = 88;

    /** {lower, upper} with flags saying whether each end belongs to it. */
    struct Interval
    {
        double lower = 0.0;
        double upper = 0.0;
        bool includesLower = true;
        bool includesUpper = false;

        bool contains(double v) const noexcept
        {
            return (lower < v && v < upper) || (v == lower && includesLower) || (v == upper && includesUpper);
        }
    };

    /** One semitone: its name, its centre and its bounds in Hz and in octaves. */
    struct TunerRange
    {
        String name;
        double centre = 0.0;
        double base = 0.0;
        Interval frequency;
        Interval exponent;
    };

    /** Range 0 is centred on reference / 16. */
    Tuner(int windowSize, float sampleRate, int hop, float reference);

    /** Moves every range so that the reference falls on range 48's centre. */
    void setBase(float base);

    void setSampleRate(float rate) noexcept { sampleRate = rate; }
    float getSampleRate() const noexcept { return sampleRate; }

    PitchAccumulator<double>& getAccumulator() noexcept { return accumulator; }
    const PitchAccumulator<double>& getAccumulator() const noexcept { return accumulator; }

    /** The detected frequency in Hz; 0 when there is no pitch. */
    double getFrequency() const noexcept
    {
        return static_cast<double>(sampleRate) * accumulator.getLastEstimate();
    }

    /** Where f lies across its semitone, 0 .. 1 with the centre at 0.5;
        0 below the lowest range, 1 at and above the highest. */
    double getRawPosition(double f) const noexcept;

    /** The range that holds f (taken in single precision): 0 below the lowest, 87 at and above the highest. */
    int getNoteIndex(double f) const noexcept;

    /** C = 0 .. B = 11 for a range index; 0 beyond the highest range. */
    static int getPitchClass(int index) noexcept { return index >= 0 && index < numRanges ? (index + 9) % 12 : 0; }

    const Array<TunerRange>& getRanges() const noexcept { return ranges; }

private:
    int findRange(double f) const noexcept;

    Array<TunerRange> ranges;
    PitchAccumulator<double> accumulator;
    float sampleRate;
};
} // namespace Corvane
