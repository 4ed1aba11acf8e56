/*
 * Builds a delay engine with its colouring turned off and supplies the signals and measurements to
 * test it with. A typical test sends an impulse through the engine in blocks, then looks for the
 * largest output sample to find where the echo landed. The engine keeps its lines between runs, so
 * a second run on the same one continues from the first.
 */
#pragma once

#include "effects/delay/LabDelayV2.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace Corvane::test
{
/** An engine reduced to a plain delay: no modulation, flutter or ducking, a
    clipper that stays linear below 10, full wet on both sides, no dry, no feedback. */
inline std::unique_ptr<LabDelayV2> makePlainEngine(float rate, float delayMs)
{
    // delayMs is meant to lie within the 5 to 2000 ms range given here.
    auto e = std::make_unique<LabDelayV2>(String("Lab Delay"), 5.0, 2000.0, 44100.0f);
    e->setSampleRate(rate);
    e->setParameterRealValue(LabDelayV2::pitchDepthParameter, 0.0f);
    e->setParameterRealValue(LabDelayV2::flutterDepthParameter, 0.0f);
    e->setParameterRealValue(LabDelayV2::amplitudeDepthParameter, 0.0f);
    e->setParameterValue(LabDelayV2::duckingFactorParameter, 0.0f);
    // The clipper's limit is 1 / drive, so a drive of 0.1 puts it at 10.
    e->setParameterRealValue(LabDelayV2::clipperDriveParameter, 0.1f);
    e->setParameterRealValue(LabDelayV2::clipperKneeParameter, 1.0f);
    e->setParameterRealValue(LabDelayV2::spreadParameter, 1.0f);
    e->setParameterRealValue(LabDelayV2::dryLevelParameter, 0.0f);
    e->setParameterRealValue(LabDelayV2::wetLevelParameter, 1.0f);
    e->setParameterRealValue(LabDelayV2::wetLevelRightParameter, 1.0f);
    e->setParameterRealValue(LabDelayV2::feedbackParameter, 0.0f);
    e->setParameterRealValue(LabDelayV2::feedbackRightParameter, 0.0f);
    e->setParameterRealValue(LabDelayV2::delayTimeParameter, delayMs);
    e->setParameterRealValue(LabDelayV2::delayTimeRightParameter, delayMs);
    // The write-gain smoothing starts from 0 and a reset leaves it alone: settle it first.
    std::vector<double> silence(2048, 0.0), l(2048), r(2048);
    e->processStereo(silence.data(), silence.data(), l.data(), r.data(), 2048);
    e->reset();
    // Leaves nothing queued from the setup or the reset for the caller's first block.
    e->applyPendingChanges();
    return e;
}

// One output vector per channel, both as long as the left input.
struct StereoBlock
{
    std::vector<double> left, right;
};

// Feeds the signal in consecutive blocks, the last one shorter if needed: 1000 samples at 256 run
// as three full blocks and one of 232. The right input must be at least as long as the left, whose
// length sets the loop, and blockSize must be positive.
inline StereoBlock runStereo(AudioProcessor& p, const std::vector<double>& l, const std::vector<double>& r,
                             int blockSize = 256)
{
    StereoBlock out {std::vector<double>(l.size()), std::vector<double>(l.size())};
    p.setBlockSize(blockSize);
    for (std::size_t i = 0; i < l.size(); i += static_cast<std::size_t>(blockSize))
    {
        const int n = static_cast<int>(std::min<std::size_t>(static_cast<std::size_t>(blockSize), l.size() - i));
        p.processStereo(l.data() + i, r.data() + i, out.left.data() + i, out.right.data() + i, n);
    }
    return out;
}

// Searches from up to but not including to, cut at the end of y. The strict comparison keeps the
// earliest of equal peaks, and an empty range returns from unread.
inline std::size_t argMaxAbs(const std::vector<double>& y, std::size_t from, std::size_t to)
{
    std::size_t best = from;
    for (std::size_t i = from; i < to && i < y.size(); ++i)
        if (std::abs(y[i]) > std::abs(y[best]))
            best = i;
    return best;
}

// A unit sample at index at, which must be below n.
inline std::vector<double> impulse(std::size_t n, std::size_t at = 0)
{
    std::vector<double> x(n, 0.0);
    x[at] = 1.0;
    return x;
}
} // namespace Corvane::test
