#pragma once

#include "core/threads/ConcurrentObject.h"
#include "dsp/filters/MatchedBiquad.h"

#include <atomic>

namespace Corvane
{

/** A matched second-order section whose settings any thread may change while
    the audio thread runs it: each redesign reaches the audio thread as one
    whole set of coefficients and mix, taken at its next block start. Setting
    takes no lock, so a MIDI binding may move it from the audio thread. The
    signal state belongs to the audio thread. */
class PublishedSection
{
public:
    PublishedSection(std::int32_t type, float frequency, float sampleRate);

    /** Any thread: a new frequency (Hz) and whether the section filters at all. */
    void set(float frequency, bool enabled) noexcept;
    /** Preparing thread: redesigns for the rate, keeping frequency and mix. */
    void setSampleRate(float sampleRate) noexcept;

    float getFrequency() const noexcept { return frequency.load(std::memory_order_relaxed); }
    bool isEnabled() const noexcept { return enabled.load(std::memory_order_relaxed); }
    /** The design as last set, for inspection. */
    MatchedBiquad getDesign() const noexcept;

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

    void publish() noexcept;

    // Type, Q and gains never change after construction; the values that do are atomics.
    MatchedBiquad shape;
    std::atomic<float> frequency;
    std::atomic<float> sampleRate;
    std::atomic<bool> enabled { true };
    ConcurrentObject<Coefficients, 4> handOver;
    MatchedBiquad running;
};

} // namespace Corvane
