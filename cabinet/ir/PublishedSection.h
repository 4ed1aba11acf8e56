#pragma once

#include "core/threads/ConcurrentObject.h"
#include "core/threads/CriticalSection.h"
#include "dsp/filters/MatchedBiquad.h"

namespace Corvane
{

/** A matched second-order section whose settings any thread may change while
    the audio thread runs it: each redesign reaches the audio thread as one
    whole set of coefficients and mix, taken at its next block start. The
    signal state belongs to the audio thread. */
class PublishedSection
{
public:
    PublishedSection(std::int32_t type, float frequency, float sampleRate);

    /** Any thread: a new frequency (Hz) and whether the section filters at all. */
    void set(float frequency, bool enabled);
    /** Preparing thread: redesigns for the rate, keeping frequency and mix. */
    void setSampleRate(float sampleRate);

    float getFrequency() const;
    bool isEnabled() const;
    /** The design as last set, for inspection. */
    MatchedBiquad getDesign() const;

    /** Audio thread, at a block start. */
    void takeDesign() noexcept;

    /** Audio thread: one sample in double precision, blended by the mix. */
    float process(float x) noexcept { return MatchedBiquad::processSample<float>(running, x); }

    /** While no block runs: clears the signal state. */
    void reset() noexcept { MatchedBiquad::reset(running); }

private:
    struct Coefficients
    {
        double a1, a2, b0, b1, b2;
        float mix;
    };

    void publishLocked();

    mutable CriticalSection lock;
    MatchedBiquad design;
    ConcurrentObject<Coefficients, 4> handOver;
    MatchedBiquad running;
};

} // namespace Corvane
