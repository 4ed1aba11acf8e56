#pragma once

#include "core/containers/OwnedPointersArray.h"
#include "effects/reverb/AllPassFilter.h"
#include "effects/reverb/Matrix.h"

namespace Corvane
{
/** The room reverb's tank: n delay lines, each fed through its own all-pass,
    coupled by an orthonormal Hadamard matrix scaled by the regeneration, with
    a one-pole band limit on the input. The lines are updated one after the
    other within a sample, each seeing the lines before it already advanced. */
class FeedbackDelayNetwork : private Uncopyable
{
public:
    static constexpr int maxLines = 16;

    /** Final, so the per-sample calls through the lists are direct. */
    class Line final : public DelayLine<double>
    {
    public:
        using DelayLine<double>::DelayLine;
    };

    class LoopAllPass final : public AllPassFilter<double>
    {
    public:
        using AllPassFilter<double>::AllPassFilter;
    };

    FeedbackDelayNetwork(int lineCount, float sampleRate);

    void setSampleRate(float rate);
    void reset();

    void setRegeneration(double r) noexcept { regeneration = r; }
    double getRegeneration() const noexcept { return regeneration; }
    /** Cut-offs of the input band limit, in Hz. */
    void setLowPassFrequency(double hz) noexcept;
    void setHighPassFrequency(double hz) noexcept;

    void process(const double* input, double* output, int numSamples) noexcept;
    void processToStereo(const double* input, double* left, double* right, int numSamples) noexcept;
    void processStereo(const double* inputLeft, const double* inputRight, double* left, double* right,
                       int numSamples) noexcept;

    double feedback(int i, int j) const noexcept { return baseMatrix.at(i, j) * regeneration; }

    const int lineCount;
    Matrix baseMatrix;
    OwnedPointersArray<Line> lines;
    OwnedPointersArray<LoopAllPass> allPasses;

    double hpCoefficient = 1.0;
    double hpLastInput = 0.0;
    double hpLastOutput = 0.0;
    float hpSampleRate;
    double lpCoefficient = 1.0;
    double lpComplement = 0.0;
    double lpLastOutput = 0.0;
    float lpSampleRate;

private:
    // One sample of the tank; out receives every line's output.
    template <int N, typename Output>
    void run(const double* input, int numSamples, Output&& output) noexcept;
    template <typename Output>
    void dispatch(const double* input, int numSamples, Output&& output) noexcept;

    double regeneration = 0.0;
    Matrix columnMajor; // the base matrix transposed, read column by column
};
} // namespace Corvane
