#pragma once

#include "core/misc/IntTypes.h"
#include "core/misc/Uncopyable.h"
#include "dsp/oversampling/BasePolyphaseIIR2XResampler.h"

namespace Corvane
{

template <typename T, int Variant>
class PolyphaseIIR2XResampler;

/** One half-band 2x stage: two chains (A and B) of first-order all-pass
    sections, coefficients and states stored as {A, B} pairs so that one
    two-lane vector step advances both chains. Holds the states of a left and
    a right channel. Upsampler and downsampler differ only in their routines. */
template <>
class PolyphaseIIR2XResampler<double, 1> : public BasePolyphaseIIR2XResampler<double>, private Uncopyable
{
public:
    /** Channel whose states a routine uses. */
    enum Channel
    {
        left = 0,
        right = 1
    };

    PolyphaseIIR2XResampler(const double* chainA, const double* chainB, int32 sectionsPerChain);
    ~PolyphaseIIR2XResampler() override;

    void reset() override;
    void clearCoefficients() override;
    void setBlockSize(int32) override {}

    /** The stage's delay in samples of its high rate. */
    float getLatency() const noexcept { return latency; }

    /** Lets tests and diagnostics keep stereo blocks on the two-lane kernels on
        processors with AVX. Read at construction; both give the same results. */
    static void allowWideVectors(bool allowed) noexcept { wideVectorsAllowed = allowed; }
    int32 getSectionsPerChain() const noexcept { return sections; }

protected:
    struct States
    {
        double* input;
        double* output;
    };

    States statesOf(int channel) const noexcept
    {
        return channel == left ? States { leftInput, leftOutput } : States { rightInput, rightOutput };
    }

    static inline bool wideVectorsAllowed = true;

    float latency = 0.0f;
    bool useWideVectors = false; // stereo blocks as one four-lane vector
    int32 sections = 0;
    double* coefficients = nullptr; // {A, B} per section
    double* leftInput = nullptr;    // previous input of each section, {A, B}
    double* leftOutput = nullptr;   // previous output of each section, {A, B}
    double* rightInput = nullptr;
    double* rightOutput = nullptr;
};

} // namespace Corvane
