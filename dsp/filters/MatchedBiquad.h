#pragma once

#include <cmath>
#include <cstdint>

namespace Corvane
{

/** Second-order section of the equalisers and tone filters, designed by matching: the
    poles are the analog prototype's mapped by z = e^(s/fs) and the numerator follows the
    prototype's magnitude, so the shape holds up near half the sample rate. Shelves use
    the cookbook formulas. A plain record held by value; the owner sets the inputs, calls
    computeCoefficients and runs processSample on the record's own state. */
struct MatchedBiquad
{
    struct Type
    {
        enum Value : std::int32_t
        {
            lowPass = 0,
            highPass = 1,
            bandPass = 2,
            peak = 3,
            peakConstantQ = 4,
            highShelfFirstOrder = 5,
            lowShelfFirstOrder = 6,
            highShelf = 7,
            lowShelf = 8
        };
    };

    /** Highest design frequency as a share of the sample rate. Just below half the rate,
        so that no design folds back or turns unstable at any sample rate. */
    static constexpr float maximumNormalisedFrequency = 0.49f;

    /** Shelves keep the audio-band ceiling they were voiced with. */
    static constexpr float maximumShelfFrequency = 22000.0f;

    float sampleRate = 44100.0f;
    float frequency = 1000.0f;
    float q = 0.70710677f;
    float gain = 1.0f;
    float outputGain = 1.0f;
    float mix = 1.0f;
    double a0 = 1.0;
    double a1 = 0.0;
    double a2 = 0.0;
    double b0 = 1.0;
    double b1 = 0.0;
    double b2 = 0.0;
    std::int32_t type = Type::lowPass;
    bool flag = false;
    double x1 = 0.0;
    double x2 = 0.0;
    double y1 = 0.0;
    double y2 = 0.0;

    /** Designs a1, a2, b0, b1, b2 from the inputs; the state is kept. SampleType is the
        owner's: float owners get their shelves computed in single precision. */
    template <typename SampleType = double>
    static void computeCoefficients(MatchedBiquad& section) noexcept;

    template <typename SampleType>
    static SampleType processSample(MatchedBiquad& s, SampleType x) noexcept
    {
        const double in = static_cast<double>(x);
        const double y = s.b2 * s.x2 + (s.b0 * in + s.b1 * s.x1) - s.a1 * s.y1 - s.a2 * s.y2;
        s.y2 = s.y1;
        s.y1 = y;
        s.x2 = s.x1;
        s.x1 = in;
        if constexpr (sizeof(SampleType) == sizeof(float))
            return static_cast<SampleType>(static_cast<double>(s.mix) * y + static_cast<double>((1.0f - s.mix) * x));
        else
            return static_cast<SampleType>(static_cast<double>(s.mix) * y + (1.0 - static_cast<double>(s.mix)) * in);
    }

    static void reset(MatchedBiquad& s) noexcept
    {
        s.x1 = s.x2 = s.y1 = s.y2 = 0.0;
    }

    /** The state a constant input x leaves once everything has died away, so a
        smoother starts at its target instead of gliding up from zero. */
    static void settle(MatchedBiquad& s, double x) noexcept
    {
        const double poles = 1.0 + s.a1 + s.a2;
        const double y = poles != 0.0 ? x * (s.b0 + s.b1 + s.b2) / poles : 0.0;
        s.x1 = s.x2 = x;
        s.y1 = s.y2 = std::isfinite(y) ? y : 0.0;
    }
};

extern template void MatchedBiquad::computeCoefficients<float>(MatchedBiquad&) noexcept;
extern template void MatchedBiquad::computeCoefficients<double>(MatchedBiquad&) noexcept;

} // namespace Corvane
