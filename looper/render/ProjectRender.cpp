/*
 * Mixes the tracks over a range of positions and writes the result as a WAV file at the requested
 * rate. renderProject holds the operation scope, takes a snapshot of the mixes and settles the
 * range; writeMix then sends block after block through the resampler into a WavFileTarget.
 */
#include "looper/VorloAudioProcessor.h"

#include "core/audio/Resample.h"
#include "looper/project/OperationScope.h"
#include "looper/render/WavFileTarget.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
constexpr int renderBufferSize = 32768;
// Positions mixed at a time: the render's memory does not grow with its length.
constexpr int mixBlock = 16384;

juce::Result writeMix(const std::vector<AudioTrack::Mix>& mixes, const juce::File& file, int startIndex, int endIndex,
                      double engineRate, double rate)
{
    const juce::Result failure = juce::Result::fail("Error writing file");
    WavFileTarget target(file, rate, renderBufferSize);
    if (!target.isOpen())
        return failure;

    // Both ends are included: 0 to 44099 is 44100 frames. Widening to 64 bits first keeps the + 1
    // from overflowing an int.
    const juce::int64 frames = static_cast<juce::int64>(endIndex) - startIndex + 1;
    // Rounded up so that a started output frame counts: 44101 frames from 44100 to 48000 Hz give
    // 48001.09, so 48002.
    const juce::int64 outputFrames = rate == engineRate
                                       ? frames
                                       : static_cast<juce::int64>(std::ceil(static_cast<double>(frames) * rate / engineRate));
    Corvane::StreamingResampler resampler(engineRate, rate, 2, outputFrames);
    if (!resampler.getStatus().ok)
        return failure;
    auto sink = [&target](const float* const* channels, int n) { return target.write(channels, n); };

    std::vector<float> left(mixBlock), right(mixBlock);
    const float* channels[2] = { left.data(), right.data() };
    for (juce::int64 done = 0; done < frames;)
    {
        const int n = static_cast<int>(std::min<juce::int64>(mixBlock, frames - done));
        // The same buffers serve each block, so the previous block must be cleared before the
        // mixes are added.
        std::fill_n(left.begin(), n, 0.0f);
        std::fill_n(right.begin(), n, 0.0f);
        for (const auto& mix : mixes)
            AudioTrack::addMix(mix, left.data(), right.data(), n, static_cast<int>(startIndex + done));
        if (!resampler.push(channels, n, sink).ok)
            return failure;
        done += n;
    }
    // The order matters: the resampler's rest goes into the target before its header is written,
    // and the rename comes last. A failure stops the chain, so the old file stays.
    if (!resampler.finish(sink).ok || !target.finish() || !target.replaceTarget())
        return failure;
    return juce::Result::ok();
}
} // namespace

juce::Result VorloAudioProcessor::renderProject(const juce::File& file, int startIndex, int endIndex, float rate)
{
    OperationScope operation(*this);
    if (!operation.isHeld())
        return OperationScope::busy();

    // One moment's takes and gains for the whole render.
    std::vector<AudioTrack::Mix> mixes;
    {
        // Held only while the mixes are collected, not during the long render.
        std::lock_guard<std::recursive_mutex> g(settingsLock);
        for (auto* t : tracks)
            mixes.push_back(t->getMix());
    }
    // An end of 0 or less means up to the last visible end of a playable take. Without one it
    // stays 0 and the next check fails.
    if (endIndex <= 0)
    {
        endIndex = 0;
        for (const auto& mix : mixes)
            for (const auto& take : *mix.takes)
                if (take->isPlayable())
                    endIndex = std::max(endIndex, take->getVisibleEnd());
    }
    if (startIndex < 0 || startIndex >= endIndex)
        return juce::Result::fail("Invalid render time selection");

    // A render refused above sends neither event; once started, the end event follows even when
    // writing failed.
    sendActionMessage(projectRenderStartedEvent);
    const juce::Result result = writeMix(mixes, file, startIndex, endIndex, getSampleRate(), rate);
    sendActionMessage(projectRenderEndedEvent);
    return result;
}
