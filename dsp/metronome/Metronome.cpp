/*
 * Generates a click track and adds it to the passing audio. Tempo and signature arrive as
 * metadata, and updateBeatLength turns them into a whole sample count and a fraction. Each process
 * call has renderClicks count down to the next beat, choose the accent or normal player and render
 * it into a scratch buffer. The countdown, beat index and fraction carry persist between calls, so
 * a beat can span several blocks. A reset, tempo change or rate change restarts the bar, while a
 * signature change lets it run on.
 */
#include "dsp/metronome/Metronome.h"

#include "core/misc/Decibels.h"
#include "core/text/StringTokenizer.h"
#include "dsp/metronome/ClickSounds.h"
#include "framework/processors/ProcessingMode.h"

#include <algorithm>
#include <cmath>

namespace Corvane
{
namespace
{
// The tempo the beat length is computed from: within the product's range,
// 120 when there is no number at all.
float usableTempo(float bpm)
{
    if (std::isnan(bpm))
        return 120.0f;
    return std::clamp(bpm, Metronome::minimumTempo, Metronome::maximumTempo);
}

// Zero and negative values become 1, so the numerator can be used as a divisor in renderClicks and
// the denominator in the beat length.
int32 clampSignatureValue(int32 v)
{
    if (v > Metronome::maximumSignatureValue)
        return Metronome::maximumSignatureValue;
    return v < 2 ? 1 : v;
}
} // namespace

Metronome::Metronome(const String& name, float sampleRate)
    : ProgrammableSpecializedAudioProcessor<double>(2, 2, sampleRate, name, numParameters),
      accentPlayer(sampleRate, false), normalPlayer(sampleRate, false), currentPlayer(&accentPlayer)
{
    accentPlayer.loadFromMemory(ClickSounds::getAccentImage(), ClickSounds::imageSize, true, true);
    normalPlayer.loadFromMemory(ClickSounds::getNormalImage(), ClickSounds::imageSize, true, true);

    // Half a second is one beat at 120 bpm in 4/4: 22050 samples at 44100 Hz.
    const double length = static_cast<double>(sampleRate) * 0.5;
    samplesPerBeat = std::max(1, static_cast<int32>(length));
    beatFraction = length - std::trunc(length);

    declareParameter(statusParameter, "Status", 1.0f, ParameterRange(0.0f, 1.0f));
    declareParameter(levelParameter, "Level", 1.0f, ParameterRange(-18.0f, 0.0f));
    declareMetadata("Bpm", Variant(120.0));
    declareMetadata("Signature", Variant("4/4"));
    applyAll();
}

void Metronome::updateBeatLength()
{
    // The tempo counts quarter notes, so the denominator scales the beat: at 44100 Hz and 120 bpm,
    // x/4 gives 22050 samples and x/8 gives 11025.
    const float quarterNotes = static_cast<float>(denominator) * usableTempo(getTempo());
    const double length =
        static_cast<double>(getSampleRate()) * (60.0 / (0.25 * static_cast<double>(quarterNotes)));
    const double whole = std::trunc(length);
    // A beat lasts at least one sample whatever the rate.
    if (!(whole >= 1.0))
    {
        samplesPerBeat = 1;
        beatFraction = 0.0;
        return;
    }
    samplesPerBeat = whole < 2147483647.0 ? static_cast<int32>(whole) : 2147483647;
    beatFraction = length - whole;
}

// With the countdown at 0 and the beat at 0, the next rendered sample starts an accent.
void Metronome::restartBar()
{
    fractionCarry = 0.0;
    beat = 0;
    countdown = 0;
    currentPlayer = &accentPlayer;
}

// The argument is ignored; updateBeatLength reads the stored tempo, so that must be set before
// this call.
void Metronome::onTempoChanged(float)
{
    restartBar();
    updateBeatLength();
}

void Metronome::sampleRateChanged(float fs)
{
    for (AudioPlayerMono<double>* player : { &accentPlayer, &normalPlayer })
        if (player->getSampleRate() != fs)
            player->setSampleRate(fs);
    onTempoChanged(getTempo());
}

void Metronome::blockSizeChanged(int frames)
{
    // A size of zero or less keeps the buffer as it is.
    if (frames > 0)
        clickBuffer.resize(frames);
}

void Metronome::onReset()
{
    accentPlayer.reset();
    normalPlayer.reset();
    restartBar();
}

void Metronome::parameterChanged(int index, float value)
{
    switch (index)
    {
        case statusParameter:
            setProcessingMode(value >= 0.5f ? ProcessingMode::Process : ProcessingMode::Bypass);
            break;
        case levelParameter:
            levelGain = Decibels::toGain(static_cast<double>(getParameterRealValue(index)));
            break;
        default:
            break;
    }
}

// Checks the form only. A signature needs one slash with a number on either side, spaces around
// them allowed; its range is not checked, so 100/4 passes and setSignature makes it 64/4. Keys
// other than these two are accepted.
Result Metronome::validateMetadata(const String& key, const Variant& value)
{
    if (key == String("Signature"))
    {
        if (!value.isString())
            return Result(false, "KO");
        const String text = value.getString();
        if (text.countOccurrencesOf("/") != 1)
            return Result(false, "KO");
        StringTokenizer tokens(text, "/", false);
        if (tokens.countTokens() != 2)
            return Result(false, "KO");
        for (int i = 0; i < 2; ++i)
        {
            const String token = tokens.nextToken().trim(' ');
            if (token.toUTF8() == nullptr || !isNumber(token.toUTF8()))
                return Result(false, "KO");
        }
        return Result(true, "OK");
    }
    if (key == String("Bpm"))
    {
        // A tempo that is no number would make the beat length undefined.
        if (!value.isNumber() || (value.isDouble() && !std::isfinite(value.getDouble())))
            return Result(false, "KO");
        return Result(true, "OK");
    }
    return Result(true, "OK");
}

void Metronome::metadataChanged(const String& key, const Variant& value)
{
    if (key == String("Bpm") && value.isNumber())
    {
        const double bpm = value.isInt() ? static_cast<double>(value.getInt()) : value.getDouble();
        // The tempo is stored already limited, so a Bpm of 1000 is kept as 960.
        setTempo(usableTempo(static_cast<float>(bpm)));
        onTempoChanged(getTempo());
    }
    else if (key == String("Signature") && value.isString())
    {
        setSignature(value.getString());
    }
}

// The beat index is kept too. Going from 7/4 to 3/4 at beat 5 gives 5 % 3 = 2, a normal click, and
// beat 6 then brings the accent.
void Metronome::setSignature(const String& text)
{
    StringTokenizer tokens(text, "/", false);
    numerator = clampSignatureValue(tokens.nextToken().trim(' ').getIntValue());
    denominator = clampSignatureValue(tokens.nextToken().trim(' ').getIntValue());
    updateBeatLength();
    // The bar runs on; a shorter beat must not leave more to wait than one beat.
    countdown = std::min(countdown, samplesPerBeat);
}

void Metronome::renderSegment(double* click, int n) noexcept
{
    if (n > 0)
        currentPlayer->render(click, n);
}

// The countdown is the number of samples before the next click starts. For a beat of 5 samples, a
// countdown of 0 and n = 8, clicks start at 0 and 5, and a countdown of 2 remains for the next
// call.
void Metronome::renderClicks(double* click, int n) noexcept
{
    // No click starts within these samples, so the current sound just plays on.
    if (countdown > n)
    {
        renderSegment(click, n);
        countdown -= n;
    }
    else
    {
        int pos = 0;
        while (pos < n)
        {
            const int left = n - pos;
            const int seg = std::min(countdown, left);
            // Limiting the step to one beat means that at most one click starts in it.
            const int chunk = std::min(left, samplesPerBeat);
            renderSegment(click + pos, seg);
            if (seg == countdown)
            {
                if (beat % numerator == 0)
                {
                    beat = 0;
                    currentPlayer = &accentPlayer;
                }
                else
                {
                    currentPlayer = &normalPlayer;
                }
                // A click still sounding is cut here. At 960 bpm in 4/4 a beat lasts 62.5 ms, less
                // than the 100 ms sound.
                currentPlayer->reset();
            }
            renderSegment(click + pos + seg, chunk - seg);
            countdown -= chunk;
            // Below zero, the click has sounded in this step and the next beat is due. At exactly
            // zero it has not sounded yet, so the beat index stays and the next step starts the
            // same click.
            if (countdown < 0)
            {
                const double f = beatFraction + fractionCarry;
                // At 44100 Hz and 130 bpm a beat is 20353.846 samples: the first lasts 20353 and
                // carries 0.846, the second reaches 1.692 and lasts 20354.
                countdown += static_cast<int32>(std::trunc(samplesPerBeat + f));
                ++beat;
                fractionCarry = f - std::trunc(f);
            }
            pos += chunk;
        }
    }
    for (int i = 0; i < n; ++i)
        click[i] *= levelGain;
}

void Metronome::processActiveMono(const double* input, double* output, int frames)
{
    double* click = clickBuffer.getBuffer(0);
    const int capacity = clickBuffer.getCapacity();
    for (int done = 0; done < frames;)
    {
        // Blocks longer than the scratch buffer are split. The capacity must be at least 1, or the
        // loop would not advance.
        const int n = std::min(frames - done, capacity);
        renderClicks(click, n);
        for (int i = 0; i < n; ++i)
            output[done + i] = input[done + i] + click[i];
        done += n;
    }
}

void Metronome::processActiveStereo(const double* input0, const double* input1, double* output0, double* output1,
                                    int frames)
{
    double* click = clickBuffer.getBuffer(0);
    const int capacity = clickBuffer.getCapacity();
    for (int done = 0; done < frames;)
    {
        const int n = std::min(frames - done, capacity);
        // Rendered once for both channels, since a second call would move the beat on again.
        renderClicks(click, n);
        for (int i = 0; i < n; ++i)
        {
            output0[done + i] = input0[done + i] + click[i];
            output1[done + i] = input1[done + i] + click[i];
        }
        done += n;
    }
}
} // namespace Corvane
