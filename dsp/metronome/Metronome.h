/*
 * Holds the metronome's beat clock next to the two players it triggers. The beat length is derived
 * from rate, tempo and denominator, while the countdown, beat index and carry move on as audio is
 * rendered. Setup and change callbacks rewrite this state and the processing methods advance it
 * without locking, so the two must not run at the same time.
 */
#pragma once

#include "dsp/metronome/AudioPlayerMono.h"
#include "framework/processors/ProgrammableSpecializedAudioProcessor.h"
#include "framework/processors/TemporaryBufferHolder.h"

namespace Corvane
{
/** Adds a click to the output at the current tempo and time signature: an
    accent on the first beat of each bar, a normal click on the others, each
    starting exactly on its sample. The fractions of the beat length add up,
    so the average beat is exact. */
class Metronome : public ProgrammableSpecializedAudioProcessor<double>
{
public:
    enum Parameters
    {
        statusParameter,
        levelParameter,
        // Stays last, because its value is the parameter count passed to the base class.
        numParameters
    };

    static constexpr float minimumTempo = 2.0f;
    static constexpr float maximumTempo = 960.0f;
    // With both limits reached, 960 bpm and a denominator of 64, a beat is still 172 samples long
    // at 44100 Hz.
    static constexpr int maximumSignatureValue = 64;

    Metronome(const String& name, float sampleRate);

    int32 getSamplesPerBeat() const noexcept { return samplesPerBeat; }
    double getBeatFraction() const noexcept { return beatFraction; }
    int32 getNumerator() const noexcept { return numerator; }
    int32 getDenominator() const noexcept { return denominator; }
    int32 getBeat() const noexcept { return beat; }
    int32 getCountdown() const noexcept { return countdown; }
    double getLevelGain() const noexcept { return levelGain; }
    const AudioPlayerMono<double>& getAccentPlayer() const noexcept { return accentPlayer; }
    const AudioPlayerMono<double>& getNormalPlayer() const noexcept { return normalPlayer; }

    void sampleRateChanged(float fs) override;
    void blockSizeChanged(int frames) override;
    void onReset() override;
    void onTempoChanged(float bpm) override;
    void parameterChanged(int index, float value) override;
    void metadataChanged(const String& key, const Variant& value) override;
    Result validateMetadata(const String& key, const Variant& value) override;

    using ProgrammableSpecializedAudioProcessor<double>::processActiveMono;
    using ProgrammableSpecializedAudioProcessor<double>::processActiveStereo;
    void processActiveMono(const double* input, double* output, int frames) override;
    void processActiveStereo(const double* input0, const double* input1, double* output0, double* output1,
                             int frames) override;

private:
    void updateBeatLength();
    void restartBar();
    void renderClicks(double* click, int n) noexcept;
    void renderSegment(double* click, int n) noexcept;
    void setSignature(const String& text);

    AudioPlayerMono<double> accentPlayer;
    AudioPlayerMono<double> normalPlayer;
    // Points at one of the two players above, so it is meaningful within this object alone.
    AudioPlayerMono<double>* currentPlayer;
    int32 samplesPerBeat = 1;
    // The part of a beat below one sample, from 0 up to but not including 1.
    double beatFraction = 0.0;
    // Fractions not yet played out; once they add up to a whole sample, a beat is made one longer.
    double fractionCarry = 0.0;
    // Index in the bar. It may reach the numerator and is set back to 0 when the accent starts.
    int32 beat = 0;
    int32 countdown = 0;
    int32 numerator = 4;
    int32 denominator = 4;
    double levelGain = 1.0;
    TemporaryBufferHolder<double, 1, StandardAllocator> clickBuffer;
};
} // namespace Corvane
