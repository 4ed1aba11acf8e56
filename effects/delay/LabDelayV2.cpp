/*
 * Turns the control values of a two-channel delay into what its audio path runs on: line lengths
 * in samples, filter coefficients, LFO swings, clipper, ducker and pan settings, and a tail
 * length. The constructor declares the controls and then applies them; later changes come through
 * applyParameter as 0 to 1 values that realValue maps to units. Delay changes run from
 * applyTimeOrTempo to applyLineDelay, which also brings the tail and the reverse lines up to date.
 * Code that needs a control other than the one being applied reads it with pendingValue. Line
 * storage can be given up and taken back separately from these settings.
 */
#include "effects/delay/LabDelayV2.h"

#include <algorithm>
#include <cmath>

namespace Corvane
{
namespace
{
constexpr float butterworthQ = 0.70710677f;

// Leaves the frequency alone, so the coefficients computed here hold only until setPairFrequency,
// or the sidechain case of applyParameter, supplies one.
void initFilter(MatchedBiquad& f, int32 type, float rate, float q = butterworthQ)
{
    f.type = type;
    f.sampleRate = rate;
    f.q = q;
    f.outputGain = 1.0f;
    f.mix = 1.0f;
    f.flag = false;
    MatchedBiquad::computeCoefficients<double>(f);
}

// The log taper of the frequency and q controls: v / (9 - 8v).
ParameterRange tapered(float min, float max)
{
    // The taper keeps both ends in place, since 0 gives 0/9 and 1 gives 1/1, but spends most of
    // the travel on low values: 0.5 gives 0.5 / 5 = 0.1, so the lower half of the control covers
    // only a tenth of the range.
    return ParameterRange(min, max, 1, 9.0f);
}
} // namespace

// Stores values derived from the knee along with it, so a new knee has to come through here or
// they fall out of step. The thresholds are symmetrical around zero.
void LabDelayV2::ClipperStage::setKnee(double k) noexcept
{
    knee = k;
    kneeSquared = k * k;
    // Reaches zero at a knee of 0.5 and is negative above it: the default of 0.75 gives -0.5. Code
    // that uses it cannot count on a positive value.
    oneMinusTwoKnee = 1.0 - 2.0 * k;
    positiveThreshold = k;
    negativeThreshold = -k;
}

// The output gain undoes the drive, so a drive of 4 is paired with 0.25. The drive must not be
// zero; the control's range starts at 0.1, which limits the gain to 10. The thresholds follow the
// knee alone, whatever the drive.
void LabDelayV2::ClipperStage::setDrive(double d) noexcept
{
    drive = d;
    outputGain = 1.0 / d;
    positiveThreshold = knee;
    negativeThreshold = -knee;
}

// The reverse lines get storage only if the engine starts with lines and may play reversed. Their
// initialisers read reversible, and members are initialised in the order of their declaration, so
// it must stay declared ahead of reverseLines in the class. Base is built before both, which is
// what lets getMaximumLineDelay be called here.
LabDelayV2::LabDelayV2(const String& name, double minimumDelayMs, double maximumDelayMs, float rate, bool withLines,
                       Reverse reversal)
    : Base(name, numParameters, minimumDelayMs, maximumDelayMs, rate, withLines),
      reversible(reversal == Reverse::playable),
      reverseLines {ReverseDelayLine<double>(44100.0f, getMaximumLineDelay(), withLines && reversible),
                    ReverseDelayLine<double>(44100.0f, getMaximumLineDelay(), withLines && reversible)},
      linesHeld(withLines)
{
    for (int c = 0; c < 2; ++c)
    {
        initFilter(writeHighPass[c], MatchedBiquad::Type::highPass, 44100.0f);
        initFilter(writeLowPass[c], MatchedBiquad::Type::lowPass, 44100.0f);
        initFilter(readHighPass[c], MatchedBiquad::Type::highPass, 44100.0f);
        initFilter(readLowPass[c], MatchedBiquad::Type::lowPass, 44100.0f);
        initFilter(peak1[c], MatchedBiquad::Type::peakConstantQ, 44100.0f);
        initFilter(peak2[c], MatchedBiquad::Type::peakConstantQ, 44100.0f);
        // Set up field by field because this pair needs gains other than the 1.0 that initFilter
        // writes.
        pitchSmoothing[c].gain = 1.1220185f;
        pitchSmoothing[c].outputGain = 1.1220185f;
        pitchSmoothing[c].type = MatchedBiquad::Type::lowPass;
        pitchSmoothing[c].q = butterworthQ;
        pitchSmoothing[c].sampleRate = 44100.0f;
        MatchedBiquad::computeCoefficients<double>(pitchSmoothing[c]);
        initFilter(amplitudeSmoothing[c], MatchedBiquad::Type::lowPass, 44100.0f);

        // For a waveform between -1 and 1, half amplitude around an offset of 0.5 gives a
        // modulation between 0 and 1, never negative.
        pitchLfos[c].setAmplitude(0.5);
        pitchLfos[c].setOffset(0.5);
        amplitudeLfos[c].setAmplitude(0.5);
        amplitudeLfos[c].setOffset(0.5);

        flutterOscillators[c].setAdvanceWhileHolding(true);
        flutterOscillators[c].reset();
        reverseLines[c].setFadeExponent(4);
    }
    // Only the right channel's LFO is shifted, so the pitch modulation of the two channels does
    // not move in step.
    pitchLfos[1].setPhaseOffset(0.5);
    initFilter(sidechainHighPass, MatchedBiquad::Type::highPass, rate);
    // Four milliseconds in samples, 192 at 48 kHz. It depends on the rate, so sampleRateChanged
    // computes it again.
    maxPitchExcursion = countFromFloat(4.0f * rate / 1000.0f);
    ducker.setThreshold(-80.0);
    ducker.setSampleRate(rate);

    const ParameterRange unit(0.0f, 1.0f);
    const ParameterRange frequency = tapered(1.0f, 24000.0f);
    declare(hpfFrequencyParameter, "HPF Frequency", 0.0f, frequency);
    declare(lpfFrequencyParameter, "LPF Frequency", 1.0f, frequency);
    declare(hpfModeParameter, "HPF Mode", 0.0f, unit);
    declare(lpfModeParameter, "LPF Mode", 0.0f, unit);
    declare(peak1GainParameter, "Peak1 Gain", 0.5f, ParameterRange(-12.0f, 12.0f));
    declare(peak1FrequencyParameter, "Peak1 Frequency", 1.0f, frequency);
    declare(peak1QParameter, "Peak1 Q", 1.0f, tapered(0.1f, 20.0f));
    declare(peak2GainParameter, "Peak2 Gain", 0.5f, ParameterRange(-12.0f, 12.0f));
    declare(peak2FrequencyParameter, "Peak2 Frequency", 1.0f, frequency);
    declare(peak2QParameter, "Peak2 Q", 1.0f, tapered(0.1f, 20.0f));
    // Takes its range from the left control, so equal settings of the two mean equal times.
    declare(delayTimeRightParameter, "Delay Time Right", 0.5f, getParameterRange(delayTimeParameter));
    declare(delayTempoRightParameter, "Delay Tempo Right", 0.5f, unit);
    declare(feedbackRightParameter, "Feedback Right", 0.5f, unit);
    declare(wetLevelRightParameter, "Wet Level Right", 0.5f, unit);
    declare(crossFeedbackLeftToRightParameter, "Cross Feedback Left to Right", 0.0f, unit);
    declare(crossFeedbackRightToLeftParameter, "Cross Feedback Right to Left", 0.0f, unit);
    declare(pingPongParameter, "Mono to Stereo Ping Pong Mode", 0.0f, unit);
    declare(pitchWaveformParameter, "Pitch Modulation Waveform", 0.0f, unit);
    declare(pitchRateParameter, "Pitch Modulation Rate", 0.25f, ParameterRange(0.1f, 10.0f));
    declare(pitchDepthParameter, "Pitch Modulation Depth", 0.25f, unit);
    declare(pitchSmoothingParameter, "Pitch Modulation Smoothing", 1.0f, ParameterRange(0.1f, 1000.0f));
    declare(amplitudeWaveformParameter, "Amplitude Modulation Waveform", 0.0f, unit);
    declare(amplitudeRateParameter, "Amplitude Modulation Rate", 0.25f, ParameterRange(0.1f, 10.0f));
    declare(amplitudeDepthParameter, "Amplitude Modulation Depth", 0.25f, unit);
    declare(amplitudeSmoothingParameter, "Amplitude Modulation Smoothing", 1.0f, ParameterRange(0.1f, 1000.0f));
    declare(flutterDepthParameter, "Flutter Depth", 0.25f, ParameterRange(0.0f, 1.0f));
    declare(flutterHoldTimeParameter, "Flutter S&H Time", 0.0f, ParameterRange(0.0f, 1000.0f));
    declare(flutterSmoothingParameter, "Flutter Smoothing", 0.25f, ParameterRange(0.1f, 500.0f));
    declare(spreadParameter, "Spread", 0.5f, unit);
    declare(clipperDriveParameter, "Clipper Drive", 0.5f, ParameterRange(0.1f, 20.0f));
    declare(clipperKneeParameter, "Clipper Knee", 0.75f, unit);
    declare(duckingFactorParameter, "Ducking Factor", 0.1f, unit);
    declare(duckingAttackParameter, "Ducking Attack", 0.1f, ParameterRange(0.1f, 2000.0f));
    declare(duckingReleaseParameter, "Ducking Release", 0.1f, ParameterRange(0.1f, 3500.0f));
    declare(duckingSidechainParameter, "Ducking Sidechain HPF", 0.0f, tapered(1.0f, 10000.0f));
    declare(reverseModeParameter, "Reverse Mode", 0.0f, unit);
    declare(reverseFadingParameter, "Reverse Fading Mode", 0.5f, ParameterRange(0.0f, 32.0f));
    declare(stereoDeviationParameter, "Stereo Delay Time Deviation", 0.0f, ParameterRange(0.0f, 15.0f));
    declare(panLeftParameter, "Pan Left", 0.0f, unit);
    declare(panRightParameter, "Pan Right", 1.0f, unit);

    setParameterDefaultValue(bpmSyncParameter, 1.0f);
    // Has to follow the last declare, because applying one control can read others: a feedback
    // change, for example, makes updateTailLength read both feedback and both cross feedback
    // controls.
    applyAll();
    applyPendingChanges();
}

LabDelayV2::~LabDelayV2() = default;

// Withdraws the lines before their storage goes, the opposite order to restoreLines. The settings
// are untouched, so the engine keeps its delays and filters while it holds no storage.
void LabDelayV2::releaseLines()
{
    withdrawLines();
    for (int c = 0; c < 2; ++c)
    {
        lines[c].releaseStorage();
        reverseLines[c].releaseStorage();
    }
}

void LabDelayV2::restoreLines()
{
    for (int c = 0; c < 2; ++c)
    {
        lines[c].restoreStorage();
        if (reversible)
            reverseLines[c].restoreStorage();
    }
    // Stored last on purpose: a thread that reads true here also sees the storage restored by the
    // loop above. Set any earlier, it could announce lines that are not ready.
    linesHeld.store(true, std::memory_order_seq_cst);
}

// applyParameter turns reverse on only in an engine built reversible, so an engine without reverse
// lines hands out the forward ones.
const DelayLine<double>& LabDelayV2::getCurrentLine(int channel) const noexcept
{
    if (reverse)
        return reverseLines[channel];
    return lines[channel];
}

// A changed frequency, q or gain needs this call, as the coefficients are computed from those
// fields. Both channels get the same design, while each filter of the pair keeps its own state.
void LabDelayV2::redesign(MatchedBiquad (&pair)[2])
{
    for (auto& f : pair)
        MatchedBiquad::computeCoefficients<double>(f);
}

void LabDelayV2::setPairFrequency(MatchedBiquad (&pair)[2], float hz)
{
    for (auto& f : pair)
        f.frequency = hz;
    redesign(pair);
}

// Takes the delay in samples before stereo deviation, which shortens the left line and lengthens
// the right by the same amount. At 48 kHz a deviation of 15 ms is 720 samples, so a base of 24000
// becomes 23280 on the left and 24720 on the right.
void LabDelayV2::applyLineDelay(int channel, int32 base)
{
    const int32 dev = DelayLine<double>::samplesFor(static_cast<double>(getSampleRate()) * stereoDeviationMs / 1000.0);
    int32 n = channel == 0 ? base - dev : base + dev;
    // The left delay can drop below zero when the deviation exceeds the base: 480 - 720 = -240,
    // which becomes 1. At the other end the right line stops at the maximum, so close to it the
    // two sides differ by less than twice the deviation.
    if (n < 2)
        n = 1;
    n = std::min(n, getMaximumLineDelay());
    lines[channel].changeDelay(n);
    updateTailLength();
    // Must come after changeDelay, because the override ignores this argument and reads the
    // lengths back from the lines.
    onDelaySamplesChanged(n);
}

// Reads the control itself instead of taking a value, so a channel can be recomputed at any time,
// including when the sync switch, the deviation or the sample rate is what changed.
void LabDelayV2::applyTimeOrTempo(int channel)
{
    if (bpmSync)
    {
        const float v = pendingValue(channel == 0 ? int(delayTempoParameter) : int(delayTempoRightParameter));
        // 60000 / tempo is one beat in milliseconds, and four beats make the whole note that the
        // division scales. At 120 bpm a division of 0.25 gives 500 * 4 * 0.25 = 500 ms, or 24000
        // samples at 48 kHz.
        const float n = 60000.0f / currentTempo() * 4.0f * divisionTable[divisionIndex(v)] * getSampleRate() / 1000.0f;
        applyLineDelay(channel, countFromFloat(n));
    }
    else
    {
        const float v = pendingValue(channel == 0 ? int(delayTimeParameter) : int(delayTimeRightParameter));
        applyLineDelay(channel, samplesForTime(v));
    }
}

void LabDelayV2::reapplyDelays()
{
    applyTimeOrTempo(0);
    applyTimeOrTempo(1);
}

// Here v is the control's 0 to 1 position. Switches treat 0.5 and above as on, and indices without
// a case of their own go to Base.
void LabDelayV2::applyParameter(int index, float v)
{
    switch (index)
    {
        case delayTimeParameter:
        case delayTimeRightParameter:
            // While synced, a new time has no effect yet, but it is not lost: turning sync off
            // runs reapplyDelays, which reads the pending time. Tempo divisions work the same way
            // in the other direction.
            if (!bpmSync)
                applyTimeOrTempo(index == delayTimeParameter ? 0 : 1);
            break;
        case delayTempoParameter:
        case delayTempoRightParameter:
            if (bpmSync)
                applyTimeOrTempo(index == delayTempoParameter ? 0 : 1);
            break;
        case bpmSyncParameter:
            // Must be set before reapplyDelays, since applyTimeOrTempo chooses between time and
            // tempo by this flag.
            bpmSync = v >= 0.5f;
            reapplyDelays();
            break;
        case feedbackParameter:
        case feedbackRightParameter:
            feedbackGain = realValue(feedbackParameter, pendingValue(feedbackParameter));
            feedbackRight = realValue(feedbackRightParameter, pendingValue(feedbackRightParameter));
            updateTailLength();
            break;
        case wetLevelParameter:
        case wetLevelRightParameter:
            wetGain = realValue(wetLevelParameter, pendingValue(wetLevelParameter));
            wetRight = realValue(wetLevelRightParameter, pendingValue(wetLevelRightParameter));
            // updateTailLength reads the wetGain field, not the control, so the field has to be
            // assigned first.
            updateTailLength();
            break;
        case hpfFrequencyParameter:
            // Both positions are tuned whichever one is in use, so that a change of filter mode
            // only has to swap mixes.
            setPairFrequency(writeHighPass, realValue(index, v));
            setPairFrequency(readHighPass, realValue(index, v));
            break;
        case lpfFrequencyParameter:
            setPairFrequency(writeLowPass, realValue(index, v));
            setPairFrequency(readLowPass, realValue(index, v));
            break;
        case hpfModeParameter:
        case lpfModeParameter:
        {
            auto& inLoop = index == hpfModeParameter ? writeHighPass : writeLowPass;
            auto& afterRead = index == hpfModeParameter ? readHighPass : readLowPass;
            for (int c = 0; c < 2; ++c)
            {
                // One position gets the full mix and the other none, so the filter acts either in
                // the loop or after the read, never in both.
                inLoop[c].mix = v < 0.5f ? 1.0f : 0.0f;
                afterRead[c].mix = v < 0.5f ? 0.0f : 1.0f;
            }
            break;
        }
        case peak1GainParameter:
        case peak2GainParameter:
        {
            auto& pair = index == peak1GainParameter ? peak1 : peak2;
            for (auto& f : pair)
                f.gain = std::pow(10.0f, realValue(index, v) * 0.05f);
            redesign(pair);
            break;
        }
        case peak1FrequencyParameter:
            setPairFrequency(peak1, realValue(index, v));
            break;
        case peak2FrequencyParameter:
            setPairFrequency(peak2, realValue(index, v));
            break;
        case peak1QParameter:
        case peak2QParameter:
        {
            auto& pair = index == peak1QParameter ? peak1 : peak2;
            for (auto& f : pair)
                f.q = realValue(index, v);
            redesign(pair);
            break;
        }
        case crossFeedbackLeftToRightParameter:
            crossFeedbackLeftToRight = v;
            updateTailLength();
            break;
        case crossFeedbackRightToLeftParameter:
            crossFeedbackRightToLeft = v;
            updateTailLength();
            break;
        case pingPongParameter:
            rightInputGain = v < 0.5f ? 1.0 : 0.0;
            break;
        case pitchWaveformParameter:
        case amplitudeWaveformParameter:
        {
            // Cuts the control into five equal steps, so 0.5 gives 2. Only the very top, 1.0,
            // reaches 5, and it is folded back onto the last waveform, 4.
            int w = static_cast<int>(5.0f * v);
            w = std::clamp(w, 0, 5);
            if (w == 5)
                w = 4;
            auto& lfos = index == pitchWaveformParameter ? pitchLfos : amplitudeLfos;
            for (auto& lfo : lfos)
                lfo.setWaveform(w);
            break;
        }
        case pitchRateParameter:
            for (auto& lfo : pitchLfos)
                lfo.setFrequency(realValue(index, v));
            break;
        case pitchDepthParameter:
            pitchDepth = realValue(index, v);
            break;
        case pitchSmoothingParameter:
            setPairFrequency(pitchSmoothing, realValue(index, v));
            break;
        case amplitudeRateParameter:
            for (auto& lfo : amplitudeLfos)
                lfo.setFrequency(realValue(index, v));
            break;
        case amplitudeDepthParameter:
        {
            const float d = realValue(index, v);
            for (auto& lfo : amplitudeLfos)
            {
                // Keeps the peak at 1 so that depth only ever lowers the level. For a waveform
                // between -1 and 1, a depth of 0.5 gives amplitude 0.25 around 0.75, a gain from
                // 0.5 to 1; a depth of 0 holds the gain at 1.
                lfo.setAmplitude(d * 0.5f);
                lfo.setOffset(1.0f - d * 0.5f);
            }
            break;
        }
        case amplitudeSmoothingParameter:
        {
            // Holds the cutoff between just above zero and half the filter's own sample rate.
            // Because of that upper limit, sampleRateChanged applies this control again.
            const float hz = std::max(std::min(realValue(index, v), 0.5f * amplitudeSmoothing[0].sampleRate), 1e-6f);
            setPairFrequency(amplitudeSmoothing, hz);
            break;
        }
        case flutterSmoothingParameter:
            for (auto& f : flutterOscillators)
                f.setSmoothingFrequency(realValue(index, v));
            break;
        case flutterDepthParameter:
        {
            // The depth is in milliseconds but the oscillators work in samples. Amplitude and
            // offset are each half of it, so for a waveform between -1 and 1 a depth of 1 ms at 48
            // kHz swings from 0 to 48 samples and never goes negative.
            const int32 n = countFromFloat(realValue(index, v) * getSampleRate() / 1000.0f);
            for (auto& f : flutterOscillators)
            {
                f.setAmplitude(static_cast<double>(n) * 0.5);
                f.setOffset(static_cast<double>(n) * 0.5);
            }
            break;
        }
        case flutterHoldTimeParameter:
            for (auto& f : flutterOscillators)
                f.setHoldTime(realValue(index, v));
            break;
        case spreadParameter:
            spread = realValue(index, v);
            break;
        case clipperDriveParameter:
            for (auto& clipper : clipperStage)
                clipper.setDrive(realValue(index, v));
            break;
        case clipperKneeParameter:
            for (auto& clipper : clipperStage)
                clipper.setKnee(realValue(index, v));
            break;
        case duckingFactorParameter:
        {
            // Off, the detector rests; turned on it starts from silence, not from where it stopped.
            const double slope = 1.0 / (0.75 * static_cast<double>(v) + 1.0);
            // A control at 0 gives a slope of exactly 1.0, so the equality test is reliable; at 1
            // the slope is 1 / 1.75, about 0.57. The test needs the old slope and so must run
            // before setSlope.
            if (ducker.getSlope() == 1.0 && slope != 1.0)
                ducker.reset();
            ducker.setSlope(slope);
            break;
        }
        case duckingAttackParameter:
            ducker.setAttackTime(realValue(index, v));
            break;
        case duckingReleaseParameter:
            ducker.setReleaseTime(realValue(index, v));
            break;
        case duckingSidechainParameter:
            sidechainHighPass.frequency = realValue(index, v);
            MatchedBiquad::computeCoefficients<double>(sidechainHighPass);
            break;
        case reverseModeParameter:
            // An engine not built reversible stays in forward play whatever the control says.
            reverse = reversible && v >= 0.5f;
            break;
        case reverseFadingParameter:
        {
            // The fraction is dropped and an odd exponent is raised to the next even one: 7.9
            // becomes 7 and then 8.
            int e = static_cast<int>(realValue(index, v));
            e += e % 2;
            e = std::clamp(e, 0, 64);
            for (auto& line : reverseLines)
                line.setFadeExponent(e);
            break;
        }
        case stereoDeviationParameter:
            stereoDeviationMs = realValue(index, v);
            reapplyDelays();
            break;
        case panLeftParameter:
            panLeft = realValue(index, v);
            break;
        case panRightParameter:
            panRight = realValue(index, v);
            break;
        default:
            Base::applyParameter(index, v);
            break;
    }
}

// Counts how many repeats it takes for the wet level to fall to 1e-6, using the strongest of the
// four feedback paths. A wet level of 1 with a feedback of 0.5 needs 20 halvings, which gives 21
// repeats; a wet level of 0 gives 1.
void LabDelayV2::updateTailLength()
{
    // The cap of 0.99 is what ends the loop below: with a gain of 1 the level would never fall. At
    // the cap a full wet level takes roughly 1375 passes.
    const float g = std::min(0.99f, std::max({realValue(crossFeedbackRightToLeftParameter,
                                                        pendingValue(crossFeedbackRightToLeftParameter)),
                                              realValue(crossFeedbackLeftToRightParameter,
                                                        pendingValue(crossFeedbackLeftToRightParameter)),
                                              realValue(feedbackRightParameter, pendingValue(feedbackRightParameter)),
                                              realValue(feedbackParameter, pendingValue(feedbackParameter))}));
    float w = static_cast<float>(wetGain);
    int repeats = 1;
    if (w > 1e-6f)
    {
        do
        {
            w *= g;
            ++repeats;
        } while (w > 1e-6f);
    }
    setTailFromRepeats(repeats);
}

// Keeps both reverse lines at the lengths of the forward ones even while reverse is off, so
// switching it on needs no delay update.
void LabDelayV2::onDelaySamplesChanged(int32)
{
    for (int c = 0; c < 2; ++c)
        reverseLines[c].changeDelayWithin(std::max<int32>(lines[c].getDelayInSamples(), 1));
}

// Drops recorded sound and running state but leaves the settings alone, so no control has to be
// applied again afterwards.
void LabDelayV2::resetNow()
{
    for (int c = 0; c < 2; ++c)
    {
        lines[c].clear();
        MatchedBiquad::reset(writeHighPass[c]);
        MatchedBiquad::reset(writeLowPass[c]);
        MatchedBiquad::reset(readHighPass[c]);
        MatchedBiquad::reset(readLowPass[c]);
        MatchedBiquad::reset(peak1[c]);
        MatchedBiquad::reset(peak2[c]);
        MatchedBiquad::reset(pitchSmoothing[c]);
        pitchLfos[c].reset();
        reverseLines[c].clear();
        amplitudeLfos[c].reset();
        flutterOscillators[c].reset();
    }
    ducker.reset();
    MatchedBiquad::reset(sidechainHighPass);
    feedbackProcessor.reset();
}

void LabDelayV2::setAllFilterRates(float rate)
{
    for (int c = 0; c < 2; ++c)
    {
        // A filter added per channel belongs in this list too; left out, it would keep
        // coefficients designed for the old rate. Cutoffs are stored in hertz, so they carry over
        // unchanged.
        for (MatchedBiquad* f : {&writeHighPass[c], &writeLowPass[c], &readHighPass[c], &readLowPass[c], &peak1[c],
                                 &peak2[c], &pitchSmoothing[c], &amplitudeSmoothing[c]})
        {
            f->sampleRate = rate;
            MatchedBiquad::computeCoefficients<double>(*f);
        }
        pitchLfos[c].setSampleRate(rate);
        amplitudeLfos[c].setSampleRate(rate);
        flutterOscillators[c].setSampleRate(rate);
    }
    sidechainHighPass.sampleRate = rate;
    MatchedBiquad::computeCoefficients<double>(sidechainHighPass);
}

// Not concurrent with processing: the lines may grow here, and everything that
// depends on the rate is recomputed from the requested values, never rescaled.
void LabDelayV2::sampleRateChanged(float rate)
{
    // Goes first so that the maximum delay and the sample rate read further down are those of the
    // new rate.
    Base::sampleRateChanged(rate);
    for (auto& line : reverseLines)
        line.reserve(getMaximumLineDelay());
    setAllFilterRates(rate);
    maxPitchExcursion = countFromFloat(4.0f * rate / 1000.0f);
    ducker.setSampleRate(rate);
    // Has to follow setAllFilterRates, because the cutoff limit is taken from the rate stored in
    // the filter.
    applyParameter(amplitudeSmoothingParameter, pendingValue(amplitudeSmoothingParameter));
    applyParameter(flutterDepthParameter, pendingValue(flutterDepthParameter));
    // Line lengths are in samples, so the same time needs a new count: 500 ms is 22050 samples at
    // 44.1 kHz and 24000 at 48 kHz.
    reapplyDelays();
    feedbackProcessor.setSampleRate(rate);
}

void LabDelayV2::blockSizeChanged(int frames)
{
    feedbackProcessor.setBlockSize(frames);
}

void LabDelayV2::onTempoChanged(float bpm)
{
    Base::onTempoChanged(bpm);
    // The right division is declared by this class, not by Base, so it is marked here to have its
    // delay recomputed at the new tempo. When it is applied with sync off, applyParameter leaves
    // the line as it is.
    markDirty(delayTempoRightParameter);
    feedbackProcessor.setTempo(bpm);
}
} // namespace Corvane
