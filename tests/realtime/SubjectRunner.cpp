/*
 * Generates test signals, passes them to a subject inside an AudioThreadGuard, and records what
 * the guard counted and whether the output was finite. Each block goes through the same steps:
 * fill() prepares the buffers, the guarded call runs, note() adds the counts, and checkFinite()
 * inspects the output. Signal position, noise state and the distance from the last bad input carry
 * over between blocks, so the order of calls shapes the result.
 */
#include "SubjectRunner.h"

#include <cmath>
#include <limits>
#include <numbers>

namespace RealtimeTest
{
SubjectRunner::SubjectRunner(RealtimeSubject& s, float r, int announced) : subject(s), rate(r)
{
    subject.prepare(rate, announced);
}

void SubjectRunner::fill(int frames, Signal signal)
{
    const auto n = static_cast<std::size_t>(frames);
    // The buffers only grow, and they do so before the guard opens, so the runner's own
    // allocations are not charged to the subject.
    if (left.size() < n)
    {
        left.resize(n);
        right.resize(n);
        inLeft.resize(n);
        inRight.resize(n);
        outLeft.resize(n);
        outRight.resize(n);
    }
    const double twoPi = 2.0 * std::numbers::pi;
    // The position counts on across blocks, silent ones included, so the signal does not depend on
    // how it is cut into blocks.
    for (std::size_t i = 0; i < n; ++i, ++position)
    {
        double x = 0.0;
        if (signal != Signal::silence)
        {
            // A note restarted every half second, decaying, with its harmonics and a little noise.
            const double t = static_cast<double>(position % static_cast<std::uint64_t>(rate / 2.0f)) / rate;
            // The pitch rises a semitone per note: at 44100 Hz a note lasts 22050 frames, the
            // second is about 116.5 Hz, and after twelve the scale starts again at 110 Hz.
            const double f = 110.0 * std::pow(2.0, static_cast<double>((position / static_cast<std::uint64_t>(rate / 2.0f)) % 12) / 12.0);
            x = 0.5 * std::exp(-3.0 * t) * (std::sin(twoPi * f * t) + 0.4 * std::sin(twoPi * 2.0 * f * t));
            // The unsigned product wraps, which keeps the sequence going and the same in every
            // run. The top 24 bits then give noise within 0.0005 of zero.
            noise = noise * 1664525u + 1013904223u;
            x += 1e-3 * (static_cast<double>(noise >> 8) / 16777216.0 - 0.5);
            if (signal == Signal::overload)
                x *= 1000.0;
            if (signal == Signal::nonFinite && i % 5 == 2)
            {
                const double bad[] = { std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                                       -std::numeric_limits<double>::infinity() };
                // Samples 2, 7 and 12 of a block become NaN, plus infinity and minus infinity,
                // then the cycle repeats.
                x = bad[(i / 5) % 3];
            }
        }
        // The right channel also takes over the left's bad samples, as 0.7 times NaN or infinity
        // stays non-finite, and adds NaN at 3, 10, 17 and so on.
        const double y = signal == Signal::nonFinite && i % 7 == 3 ? std::numeric_limits<double>::quiet_NaN() : 0.7 * x;
        left[i] = static_cast<float>(x);
        right[i] = static_cast<float>(y);
        inLeft[i] = x;
        inRight[i] = y;
    }
}

void SubjectRunner::note(const AudioThreadCounts& c, const char* call)
{
    // Only the first offending call is described. The number is the count of blocks finished so
    // far, so a setting or mode change carries the number of the block that follows it.
    if (firstCounted.empty() && (c.allocations != 0 || c.releases != 0 || c.locks != 0))
        firstCounted = std::string(call) + " #" + std::to_string(blocks) + " (" + std::to_string(c.allocations)
                       + " allocations, " + std::to_string(c.releases) + " releases, " + std::to_string(c.locks)
                       + " locks)";
    counted.allocations += c.allocations;
    counted.releases += c.releases;
    counted.locks += c.locks;
}

template <typename T>
void SubjectRunner::checkFinite(const T* l, const T* r, int frames, Signal signal)
{
    // Judged by the finite frames before this block, without its own. The counter is then updated
    // ahead of the early return, so it stays right once a fault has been stored.
    const bool recovered = signal != Signal::nonFinite && framesSinceBadInput >= recoveryFrames;
    framesSinceBadInput = signal == Signal::nonFinite ? 0 : framesSinceBadInput + static_cast<std::uint64_t>(frames);
    std::string& first = recovered ? nonFinite : nonFiniteFromBadInput;
    if (! first.empty())
        return;
    const T* channels[2] = { l, r };
    for (int c = 0; c < subject.numOutputChannels(); ++c)
        for (int i = 0; i < frames; ++i)
            if (! std::isfinite(channels[c][i]))
            {
                first = "channel " + std::to_string(c) + " sample " + std::to_string(i) + " of block #"
                            + std::to_string(blocks) + " is " + std::to_string(channels[c][i]);
                return;
            }
}

void SubjectRunner::block(int frames, Signal signal)
{
    fill(frames, signal);
    // Lives outside the guard's scope so that the counts outlast it; note() and checkFinite()
    // build strings, which must not happen while the guard is counting.
    AudioThreadCounts c;
    {
        AudioThreadGuard guard;
        subject.process(left.data(), right.data(), frames);
        c = guard.counts();
    }
    note(c, "block");
    checkFinite(left.data(), right.data(), frames, signal);
    ++blocks;
}

void SubjectRunner::blockOfDoubles(int frames, Signal signal)
{
    fill(frames, signal);
    AudioThreadCounts c;
    {
        AudioThreadGuard guard;
        subject.process(inLeft.data(), inRight.data(), outLeft.data(), outRight.data(), frames);
        c = guard.counts();
    }
    note(c, "block of doubles");
    checkFinite(outLeft.data(), outRight.data(), frames, signal);
    ++blocks;
}

void SubjectRunner::settings(std::uint32_t step)
{
    // These subjects take settings on another thread in use, so their changes run unguarded,
    // though here still in turn with the blocks.
    if (! subject.settingsOnAudioThread())
    {
        subject.changeSettings(step);
        return;
    }
    AudioThreadCounts c;
    {
        AudioThreadGuard guard;
        subject.changeSettings(step);
        c = guard.counts();
    }
    note(c, "settings before block");
}

bool SubjectRunner::mode(int processingMode)
{
    AudioThreadCounts c;
    bool has = false;
    {
        AudioThreadGuard guard;
        has = subject.setProcessingMode(processingMode);
        c = guard.counts();
    }
    // Counted even when the subject reports that it has no modes.
    note(c, "mode change before block");
    return has;
}
} // namespace RealtimeTest
