#include "effects/delay/LabDelayV2.h"

#include <algorithm>
#include <cmath>

namespace Corvane
{
namespace
{
inline double stage(MatchedBiquad& f, double x) noexcept
{
    return MatchedBiquad::processSample<double>(f, x);
}

// A modulation at depth 0 is its offset: the phase moves on, the waveform need not be evaluated.
inline double nextModulation(LFO<double>& lfo) noexcept
{
    if (lfo.getAmplitude() == 0.0)
    {
        lfo.advance(1);
        return lfo.getOffset();
    }
    return lfo.nextValue();
}

// Flutter at depth 0 whose smoothing has come to rest stays at 0: the draw and the filter can wait.
inline double nextFlutter(LFOWithSampleAndHold<double>& flutter) noexcept
{
    const MatchedBiquad& s = flutter.getHoldSmoothing();
    if (flutter.getAmplitude() == 0.0 && flutter.getOffset() == 0.0 && s.x1 == 0.0 && s.x2 == 0.0 && s.y1 == 0.0 &&
        s.y2 == 0.0 && flutter.getHeldValue() == 0.0)
        return 0.0;
    return flutter.nextHeldValue();
}

constexpr int feedbackChunk = 32;

// The sample the feedback path reads j samples from now: written delaySamples before
// that moment. Both kinds of line write forwards, so this is the same for both.
inline double delayedAhead(const DelayLine<double>& line, int j) noexcept
{
    const int capacity = line.getCapacity();
    int k = line.getWriteIndex() + j - line.getDelayInSamples();
    if (k < 0)
        k += capacity;
    if (k >= capacity)
        k -= capacity;
    return line.getBuffer()[k];
}

template <bool Reverse>
struct LineOps;

template <>
struct LineOps<false>
{
    using LineType = DelayLine<double>;
    static double readDelayed(const LineType& l) noexcept { return l.DelayLine<double>::readAtDelay(); }
    static void write(LineType& l, double x) noexcept { l.DelayLine<double>::processSample(x); }
    // Pitch and flutter only shorten the delay; below one sample the read falls back to the plain tap.
    static double modulatedRead(const LineType& l, double shift) noexcept
    {
        const double delay = static_cast<double>(l.getDelayInSamples());
        const double d = std::min(delay - shift, delay);
        return d < 1.0 ? l.DelayLine<double>::read() : l.DelayLine<double>::readInterpolated(d);
    }
};

template <>
struct LineOps<true>
{
    using LineType = ReverseDelayLine<double>;
    static double readDelayed(const LineType& l) noexcept { return l.ReverseDelayLine<double>::readAtDelay(); }
    static void write(LineType& l, double x) noexcept { l.ReverseDelayLine<double>::processSample(x); }
    static double modulatedRead(const LineType& l, double) noexcept { return l.ReverseDelayLine<double>::read(); }
};
} // namespace

LabDelayV2::DummyFeedbackProcessor::DummyFeedbackProcessor()
    : ProgrammableSpecializedAudioProcessor<double>(2, 2, 44100.0f, String("LabDelayV2 Dummy Feedback Processor"), 1)
{
}

// Plain loops: the engine passes one sample at a time, too few for a library copy to pay.
void LabDelayV2::DummyFeedbackProcessor::processActiveMono(const double* input, double* output, int frames)
{
    for (int i = 0; i < frames; ++i)
        output[i] = input[i];
}

void LabDelayV2::DummyFeedbackProcessor::processActiveMonoToStereo(const double* input, double* output0,
                                                                    double* output1, int frames)
{
    for (int i = 0; i < frames; ++i)
        output0[i] = output1[i] = input[i];
}

void LabDelayV2::DummyFeedbackProcessor::processActiveStereo(const double* input0, const double* input1,
                                                              double* output0, double* output1, int frames)
{
    for (int i = 0; i < frames; ++i)
    {
        const double l = input0[i];
        const double r = input1[i];
        output0[i] = l;
        output1[i] = r;
    }
}

inline double LabDelayV2::writeChain(int c, double u) noexcept
{
    double w = clipperStage[c].process(u);
    w = stage(peak2[c], w);
    w = stage(peak1[c], w);
    w = stage(writeLowPass[c], w);
    return stage(writeHighPass[c], w);
}

template <bool Reverse, LabDelayV2::Input Kind>
void LabDelayV2::runStereo(const double* input0, const double* input1, double* output0, double* output1, int frames)
{
    using Ops = LineOps<Reverse>;
    auto& lineL = [this]() -> typename Ops::LineType& {
        if constexpr (Reverse)
            return reverseLines[0];
        else
            return lines[0];
    }();
    auto& lineR = [this]() -> typename Ops::LineType& {
        if constexpr (Reverse)
            return reverseLines[1];
        else
            return lines[1];
    }();

    const double fbGainL = feedbackGain, fbGainR = feedbackRight;
    const double crossLR = crossFeedbackLeftToRight, crossRL = crossFeedbackRightToLeft;
    const double rightGain = rightInputGain, dry = dryGain, wetL = wetGain, wetR = wetRight;
    const double halfSpread = spread * 0.5, pl = panLeft, pr = panRight;
    const double pitchScale = pitchDepth * static_cast<double>(maxPitchExcursion);
    // A ratio of 1 leaves the gain at exactly 1, so the detector need not run.
    const bool ducking = ducker.getSlope() != 1.0;
    double guard = 0.0;
    double delayedL[feedbackChunk], delayedR[feedbackChunk], fbL[feedbackChunk], fbR[feedbackChunk];
    int chunkEnd = 0, chunkStart = 0;

    for (int i = 0; i < frames; ++i)
    {
        if (i == chunkEnd)
        {
            // When both delays span the chunk, every sample it feeds back is already in the
            // lines: the feedback processor takes them as one block rather than one by one.
            chunkStart = i;
            const int m = std::min(feedbackChunk, frames - i);
            const bool whole = std::min(lineL.getDelayInSamples(), lineR.getDelayInSamples()) >= m;
            chunkEnd = i + (whole ? m : 1);
            const int count = chunkEnd - chunkStart;
            for (int j = 0; j < count; ++j)
            {
                delayedL[j] = delayedAhead(lineL, j);
                delayedR[j] = delayedAhead(lineR, j);
            }
            feedbackProcessor.processStereo(delayedL, delayedR, fbL, fbR, count);
        }
        const double fb[2] = {fbL[i - chunkStart], fbR[i - chunkStart]};

        const double x = input0[i];
        const double inR = Kind == Input::stereo ? input1[i] : x;
        const double xL = Kind == Input::stereo ? x + (1.0 - rightGain) * inR : x;
        const double xR = rightGain * inR;

        const double uL = xL + fbGainL * fb[0] + crossRL * fb[1];
        const double uR = xR + fbGainR * fb[1] + crossLR * fb[0];
        const double wL = writeChain(0, uL);
        const double wR = writeChain(1, uR);

        const double gL = stage(amplitudeSmoothing[0], nextModulation(amplitudeLfos[0]));
        Ops::write(lineL, wL * gL);
        const double gR = stage(amplitudeSmoothing[1], nextModulation(amplitudeLfos[1]));
        Ops::write(lineR, wR * gR);

        const double pL = stage(pitchSmoothing[0], pitchLfos[0].nextValue()) * pitchScale;
        const double rL = Ops::modulatedRead(lineL, pL + nextFlutter(flutterOscillators[0]));
        const double pR = stage(pitchSmoothing[1], pitchLfos[1].nextValue()) * pitchScale;
        const double rR = Ops::modulatedRead(lineR, pR + nextFlutter(flutterOscillators[1]));

        const double eL = stage(readHighPass[0], stage(readLowPass[0], rL));
        const double eR = stage(readHighPass[1], stage(readLowPass[1], rR));

        const double rawKey = Kind == Input::stereo ? std::max(std::abs(xR), std::abs(xL)) : x;
        const double key = stage(sidechainHighPass, rawKey);
        double g = 1.0;
        const double duckedL = ducking ? ducker.processSampleSideChainWithGain(key, eL, g) : eL;
        const double duckedR = eR * g;

        const double mid = (duckedL + duckedR) * 0.5;
        const double side = (duckedL - duckedR) * halfSpread;
        const double yL = (mid + side) * wetL;
        const double yR = (mid - side) * wetR;
        const double dryL = Kind == Input::stereo ? xL : x;
        const double dryR = Kind == Input::stereo ? xR : x;
        output0[i] = dryL * dry + (1.0 - pl) * yL + (1.0 - pr) * yR;
        output1[i] = dryR * dry + pl * yL + pr * yR;
        guard += output0[i] + output1[i];
    }
    if (!std::isfinite(guard))
        recoverFromNonFinite(output0, output1, frames);
}

template <bool Reverse>
void LabDelayV2::runMono(const double* input, double* output, int frames)
{
    using Ops = LineOps<Reverse>;
    auto& line = [this]() -> typename Ops::LineType& {
        if constexpr (Reverse)
            return reverseLines[0];
        else
            return lines[0];
    }();
    const double fbGain = feedbackGain, dry = dryGain, wet = wetGain;
    const double pitchScale = pitchDepth * static_cast<double>(maxPitchExcursion);
    const bool ducking = ducker.getSlope() != 1.0;
    double guard = 0.0;

    for (int i = 0; i < frames; ++i)
    {
        const double x = input[i];
        const double dl = Ops::readDelayed(line);
        double fb;
        feedbackProcessor.processMono(&dl, &fb, 1);
        const double w = writeChain(0, x + fbGain * fb);
        Ops::write(line, w * stage(amplitudeSmoothing[0], nextModulation(amplitudeLfos[0])));
        const double p = stage(pitchSmoothing[0], pitchLfos[0].nextValue()) * pitchScale;
        const double r = Ops::modulatedRead(line, p + nextFlutter(flutterOscillators[0]));
        const double e = stage(readHighPass[0], stage(readLowPass[0], r));
        const double key = stage(sidechainHighPass, x);
        const double ducked = ducking ? ducker.processSampleSideChain(key, e) : e;
        output[i] = x * dry + ducked * wet;
        guard += output[i];
    }
    if (!std::isfinite(guard))
        recoverFromNonFinite(output, nullptr, frames);
    // The right pitch LFO keeps its half-period distance from the left one.
    pitchLfos[1].advance(frames);
}

// At the gain the restarted LFO begins with: the echoes start at their level,
// as they play on, not faded in from nothing.
void LabDelayV2::settleAfterReset()
{
    for (int c = 0; c < 2; ++c)
    {
        LFO<double> next = amplitudeLfos[c];
        MatchedBiquad::settle(amplitudeSmoothing[c], nextModulation(next));
    }
}

// A sample that is not a number (or infinite) would circulate in the loop for
// good: the block is muted and the lines and filters start again from silence.
void LabDelayV2::recoverFromNonFinite(double* output0, double* output1, int frames)
{
    std::fill(output0, output0 + frames, 0.0);
    if (output1 != nullptr)
        std::fill(output1, output1 + frames, 0.0);
    resetNow();
    settleAfterReset();
}

void LabDelayV2::processActiveMono(const double* input, double* output, int frames)
{
    applyPendingChanges();
    if (reverse)
        runMono<true>(input, output, frames);
    else
        runMono<false>(input, output, frames);
}

void LabDelayV2::processActiveMonoToStereo(const double* input, double* output0, double* output1, int frames)
{
    applyPendingChanges();
    if (reverse)
        runStereo<true, Input::monoToStereo>(input, input, output0, output1, frames);
    else
        runStereo<false, Input::monoToStereo>(input, input, output0, output1, frames);
}

void LabDelayV2::processActiveStereo(const double* input0, const double* input1, double* output0, double* output1,
                                     int frames)
{
    applyPendingChanges();
    if (reverse)
        runStereo<true, Input::stereo>(input0, input1, output0, output1, frames);
    else
        runStereo<false, Input::stereo>(input0, input1, output0, output1, frames);
}
} // namespace Corvane
