#pragma once

#include "dsp/delay/DelayLine.h"
#include "dsp/filters/MatchedBiquad.h"
#include "effects/delay/BaseMultichannelDelayEffect.h"
#include "effects/delay/LFOWithSampleAndHold.h"
#include "effects/delay/ReverseDelayLine.h"
#include "effects/modulation/LFO.h"
#include "effects/pedals/comp/Compressor.h"

namespace Corvane
{
/** The stereo delay engine of the dual delay: per-channel time or tempo,
    feedback and wet level, cross-feedback and ping-pong, a soft clipper and
    filters in the loop or after the read, pitch and amplitude modulation,
    flutter, reverse playback, ducking by the input, spread and pan. */
class LabDelayV2 : public BaseMultichannelDelayEffect<double, 2, DelayLine>
{
public:
    using Base = BaseMultichannelDelayEffect<double, 2, DelayLine>;

    enum Parameters
    {
        hpfFrequencyParameter = numBaseParameters,
        lpfFrequencyParameter,
        hpfModeParameter,
        lpfModeParameter,
        peak1GainParameter,
        peak1FrequencyParameter,
        peak1QParameter,
        peak2GainParameter,
        peak2FrequencyParameter,
        peak2QParameter,
        delayTimeRightParameter,
        delayTempoRightParameter,
        feedbackRightParameter,
        wetLevelRightParameter,
        crossFeedbackLeftToRightParameter,
        crossFeedbackRightToLeftParameter,
        pingPongParameter,
        pitchWaveformParameter,
        pitchRateParameter,
        pitchDepthParameter,
        pitchSmoothingParameter,
        amplitudeWaveformParameter,
        amplitudeRateParameter,
        amplitudeDepthParameter,
        amplitudeSmoothingParameter,
        flutterSmoothingParameter,
        flutterDepthParameter,
        flutterHoldTimeParameter,
        spreadParameter,
        clipperDriveParameter,
        clipperKneeParameter,
        duckingFactorParameter,
        duckingAttackParameter,
        duckingReleaseParameter,
        duckingSidechainParameter,
        reverseModeParameter,
        reverseFadingParameter,
        stereoDeviationParameter,
        panLeftParameter,
        panRightParameter,
        numParameters
    };

    /** The processor the delayed samples pass before they are fed back: the
        identity. Each engine owns one, so no state is shared between engines. */
    class DummyFeedbackProcessor : public ProgrammableSpecializedAudioProcessor<double>
    {
    public:
        DummyFeedbackProcessor();

        using ProgrammableSpecializedAudioProcessor<double>::processActiveMono;
        using ProgrammableSpecializedAudioProcessor<double>::processActiveMonoToStereo;
        using ProgrammableSpecializedAudioProcessor<double>::processActiveStereo;
        void processActiveMono(const double* input, double* output, int frames) override;
        void processActiveMonoToStereo(const double* input, double* output0, double* output1, int frames) override;
        void processActiveStereo(const double* input0, const double* input1, double* output0, double* output1,
                                 int frames) override;
    };

    /** The loop's soft clipper: linear up to the knee, then towards +-1. */
    struct ClipperStage
    {
        double knee = 0.75;
        double drive = 1.0;
        double outputGain = 1.0;
        double kneeSquared = 0.5625;
        double oneMinusTwoKnee = -0.5;
        double positiveThreshold = 0.75;
        double negativeThreshold = -0.75;

        void setKnee(double k) noexcept;
        void setDrive(double d) noexcept;
        double softClip(double x) const noexcept
        {
            if (x > positiveThreshold)
                return (x - kneeSquared) / (x + oneMinusTwoKnee);
            if (x < negativeThreshold)
                return (x + kneeSquared) / (-x + oneMinusTwoKnee);
            return x;
        }
        double process(double u) const noexcept { return softClip(drive * u) * outputGain; }
    };

    /** Whether the engine can play reversed. An owner that never turns "Reverse
        Mode" on builds it with never: it then holds no reverse lines (two lines
        of twice the longest delay) and plays forward whatever that parameter says. */
    enum class Reverse
    {
        playable,
        never
    };

    /** Without withLines the engine starts with its lines released (restoreLines gives them). */
    LabDelayV2(const String& name, double minimumDelayMs, double maximumDelayMs, float rate, bool withLines = true,
               Reverse reversal = Reverse::playable);
    ~LabDelayV2() override;

    using Base::processActiveMono;
    using Base::processActiveMonoToStereo;
    using Base::processActiveStereo;
    void processActiveMono(const double* input, double* output, int frames) override;
    void processActiveMonoToStereo(const double* input, double* output0, double* output1, int frames) override;
    void processActiveStereo(const double* input0, const double* input1, double* output0, double* output1,
                             int frames) override;

    /** An engine that is not processed for a while gives back its lines'
        samples; delays and sizes keep following the parameters and the rate.
        The caller makes sure the engine is neither processed nor copied meanwhile. */
    void releaseLines();
    /** The first half of releaseLines, for a caller that must wait for the
        copies that may have seen the lines: from here a copy leaves them alone. */
    void withdrawLines() noexcept { linesHeld.store(false, std::memory_order_seq_cst); }
    /** The lines back, cleared, before the engine is processed again. Off the audio thread. */
    void restoreLines();
    bool holdsLines() const noexcept { return linesHeld.load(std::memory_order_seq_cst); }

    const ReverseDelayLine<double>& getReverseLine(int channel) const noexcept { return reverseLines[channel]; }
    const DelayLine<double>& getCurrentLine(int channel) const noexcept;
    bool isReverse() const noexcept { return reverse; }
    bool canReverse() const noexcept { return reversible; }
    const ClipperStage& getClipper(int channel) const noexcept { return clipperStage[channel]; }
    const MatchedBiquad& getWriteHighPass(int channel) const noexcept { return writeHighPass[channel]; }
    const MatchedBiquad& getReadHighPass(int channel) const noexcept { return readHighPass[channel]; }
    const MatchedBiquad& getWriteLowPass(int channel) const noexcept { return writeLowPass[channel]; }
    const MatchedBiquad& getReadLowPass(int channel) const noexcept { return readLowPass[channel]; }
    const MatchedBiquad& getPeak(int which, int channel) const noexcept
    {
        return which == 1 ? peak1[channel] : peak2[channel];
    }
    const LFO<double>& getPitchLfo(int channel) const noexcept { return pitchLfos[channel]; }
    const LFO<double>& getAmplitudeLfo(int channel) const noexcept { return amplitudeLfos[channel]; }
    const LFOWithSampleAndHold<double>& getFlutter(int channel) const noexcept { return flutterOscillators[channel]; }
    const Compressor<double>& getDucker() const noexcept { return ducker; }
    const DummyFeedbackProcessor& getFeedbackProcessor() const noexcept { return feedbackProcessor; }
    double getPitchDepth() const noexcept { return pitchDepth; }
    int32 getMaxPitchExcursion() const noexcept { return maxPitchExcursion; }
    double getFeedbackRight() const noexcept { return feedbackRight; }
    double getWetRight() const noexcept { return wetRight; }
    double getCrossFeedbackLeftToRight() const noexcept { return crossFeedbackLeftToRight; }
    double getCrossFeedbackRightToLeft() const noexcept { return crossFeedbackRightToLeft; }
    double getStereoDeviationMs() const noexcept { return stereoDeviationMs; }
    double getRightInputGain() const noexcept { return rightInputGain; }
    double getSpread() const noexcept { return spread; }
    double getPanLeft() const noexcept { return panLeft; }
    double getPanRight() const noexcept { return panRight; }

protected:
    void applyParameter(int index, float v) override;
    void updateTailLength() override;
    void onDelaySamplesChanged(int32 samples) override;
    void resetNow() override;
    void reapplyDelays() override;
    void sampleRateChanged(float rate) override;
    void blockSizeChanged(int frames) override;
    void onTempoChanged(float bpm) override;

private:
    enum class Input
    {
        stereo,
        monoToStereo
    };

    template <bool Reverse, Input Kind>
    void runStereo(const double* input0, const double* input1, double* output0, double* output1, int frames);
    template <bool Reverse>
    void runMono(const double* input, double* output, int frames);

    void recoverFromNonFinite(double* output0, double* output1, int frames);
    void settleAfterReset() override;
    void applyLineDelay(int channel, int32 base);
    void applyTimeOrTempo(int channel);
    void redesign(MatchedBiquad (&pair)[2]);
    void setPairFrequency(MatchedBiquad (&pair)[2], float hz);
    void setAllFilterRates(float rate);
    double writeChain(int channel, double u) noexcept;

    ClipperStage clipperStage[2];
    MatchedBiquad writeHighPass[2];
    MatchedBiquad writeLowPass[2];
    MatchedBiquad readHighPass[2];
    MatchedBiquad readLowPass[2];
    MatchedBiquad peak1[2];
    MatchedBiquad peak2[2];
    MatchedBiquad pitchSmoothing[2];
    MatchedBiquad sidechainHighPass;
    LFO<double> pitchLfos[2];
    LFO<double> amplitudeLfos[2];
    MatchedBiquad amplitudeSmoothing[2];
    double pitchDepth = 0.0;
    int32 maxPitchExcursion = 0;
    Compressor<double> ducker;
    const bool reversible;
    // Without storage when the engine is not reversible; their delays still follow the plain lines.
    ReverseDelayLine<double> reverseLines[2];
    bool reverse = false;
    LFOWithSampleAndHold<double> flutterOscillators[2];
    double feedbackRight = 0.5;
    double wetRight = 0.5;
    double crossFeedbackLeftToRight = 0.0;
    double crossFeedbackRightToLeft = 0.0;
    double stereoDeviationMs = 0.0;
    double rightInputGain = 1.0;
    double spread = 0.5;
    double panLeft = 0.0;
    double panRight = 1.0;
    DummyFeedbackProcessor feedbackProcessor;
    // Read by a state copy on the audio thread; see DualDelay.
    std::atomic<bool> linesHeld;
};
} // namespace Corvane
