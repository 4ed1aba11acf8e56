#pragma once

#include "AudioThreadGuard.h"
#include "RealtimeSubject.h"

#include <cstdint>
#include <string>
#include <vector>

namespace RealtimeTest
{
/** What the input of a block holds. */
enum class Signal
{
    guitar,    // plucked-string-like tones with noise
    silence,
    nonFinite, // guitar with NaN and infinities scattered through it
    overload   // guitar a thousand times too loud
};

/** Drives one subject as the audio thread would and keeps what went wrong:
    counts of allocations, releases and locks inside the guarded calls (with
    the first call that made one), and the first non-finite output sample. */
class SubjectRunner
{
public:
    SubjectRunner(RealtimeSubject& subject, float rate, int announcedBlockSize);

    void block(int frames, Signal signal = Signal::guitar);
    void blockOfDoubles(int frames, Signal signal = Signal::guitar);
    void settings(std::uint32_t step);
    bool mode(int processingMode);

    const AudioThreadCounts& totals() const noexcept { return counted; }
    const std::string& firstCountedCall() const noexcept { return firstCounted; }
    /** Frames of finite input after a non-finite one within which a
        processor's latency may still bring the bad samples out. */
    static constexpr std::uint64_t recoveryFrames = 16384;

    /** The first non-finite output with only finite input for recoveryFrames before it. */
    const std::string& firstNonFinite() const noexcept { return nonFinite; }
    /** The first non-finite output of a block during or soon after non-finite input. */
    const std::string& firstNonFiniteFromBadInput() const noexcept { return nonFiniteFromBadInput; }
    std::uint64_t blocksRun() const noexcept { return blocks; }

private:
    void fill(int frames, Signal signal);
    void note(const AudioThreadCounts& c, const char* call);
    template <typename T>
    void checkFinite(const T* left, const T* right, int frames, Signal signal);

    RealtimeSubject& subject;
    float rate;
    std::vector<float> left, right;
    std::vector<double> inLeft, inRight, outLeft, outRight;
    AudioThreadCounts counted;
    std::string firstCounted;
    std::string nonFinite;
    std::string nonFiniteFromBadInput;
    std::uint64_t blocks = 0;
    std::uint64_t position = 0;
    std::uint64_t framesSinceBadInput = recoveryFrames;
    std::uint32_t noise = 12345u;
};
} // namespace RealtimeTest
