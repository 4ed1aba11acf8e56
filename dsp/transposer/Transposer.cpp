/*
 * Sends each mono block either through a plain delay or through one of four pitch-shifting
 * engines: three phase vocoders and a filter bank. The Algorithm metadata picks the engine, while
 * Status, Shift and Semitone Mode decide whether it runs or the delay does. Ratio changes go to
 * all engines, so switching between them needs no further set-up. The delay is as long as the
 * chosen engine's latency, which keeps copied and shifted sound aligned in time.
 */
#include "dsp/transposer/Transposer.h"

#include "core/Result.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Corvane
{
namespace
{
// Indexed like the names in getAlgorithmName, so both lists must keep the same order.
constexpr Transposer::Routine algorithmRoutines[] = { Transposer::lowVocoderRoutine,
                                                      Transposer::mediumVocoderRoutine,
                                                      Transposer::highVocoderRoutine,
                                                      Transposer::filterBankRoutine };
// The longest frame at 44.1 kHz, scaled by the largest rate factor.
constexpr int32 longestFrame = 4096;
} // namespace

Transposer::Transposer(const String& name, float sampleRate)
    : ProgrammableSpecializedAudioProcessor<double>(1, 1, sampleRate, name, numParameters),
      lowVocoder(1024, 128, 4, sampleRate),
      mediumVocoder(2048, 256, 4, sampleRate),
      highVocoder(4096, 1024, 1, sampleRate),
      vocoders { &lowVocoder, &mediumVocoder, &highVocoder },
      filterBank(0.5f, numBands, sectionsPerBand, minimumBandwidth, sampleRate),
      copyDelay(sampleRate, 0)
{
    // The delay must have room for the longest vocoder frame at this rate; a rate factor of 2
    // makes that 8192 samples.
    copyDelay.setMaximumDelay(longestFrame * FrequencySpectrumProcessor<double>::rateFactorFor(sampleRate));
    declareParameter(statusParameter, "Status", 1.0f, ParameterRange(0.0f, 1.0f));
    // The default is a normalised position: 0.5 is the middle of the travel, which semitonesFor
    // maps to 0.
    declareParameter(shiftParameter, "Shift", 0.5f, ParameterRange(-12.0f, 12.0f));
    declareParameter(semitoneModeParameter, "Semitone Mode", 1.0f, ParameterRange(0.0f, 1.0f));
    declareMetadata("Algorithm", Variant(getAlgorithmName(numAlgorithms - 1)));
    applyAll();
}

// metadataChanged compares against these exact texts, so changing one stops settings that hold the
// old text from matching. An index out of range gives the empty string.
const String& Transposer::getAlgorithmName(int32 index)
{
    static const String names[numAlgorithms] = { String("Holdtone LQ / LL"), String("Holdtone MQ / ML"),
                                                 String("Holdtone HQ / HL"), String("Shredline LQ / LL") };
    return index >= 0 && index < numAlgorithms ? names[index] : String::empty;
}

// Semitone mode cuts the travel into 25 equal steps: 0.55 gives 13.75, cut to 13, hence 1
// semitone. Only a shift of exactly 1 reaches 25, and it is taken back to 24 so that the top stays
// at 12. Without the mode, 0.55 gives 1.2.
float Transposer::semitonesFor(float shift, float semitoneMode) noexcept
{
    if (semitoneMode >= 0.5f)
    {
        const int q = static_cast<int>(25.0f * shift);
        return static_cast<float>(q - (q >= 25 ? 1 : 0) - 12);
    }
    return -12.0f + 24.0f * shift;
}

void Transposer::parameterChanged(int index, float value)
{
    switch (index)
    {
        case statusParameter:
            selectProcessRoutine();
            break;
        case shiftParameter:
        case semitoneModeParameter:
            selectProcessRoutine();
            updatePitchRatio();
            break;
        default:
            break;
    }
}

Result Transposer::validateMetadata(const String& key, const Variant& value)
{
    // Any string passes here, even one that names no algorithm; metadataChanged deals with that
    // case.
    if (key == String("Algorithm") && value.isString())
        return Result(true, "OK");
    return Result(false, "KO");
}

void Transposer::metadataChanged(const String& key, const Variant& value)
{
    if (!(key == String("Algorithm")) || !value.isString())
        return;
    const String text = value.getString();
    // An unknown name leaves engine and its delay as they were, and selectProcessRoutine then
    // keeps the current routine unless the settings ask for a copy.
    algorithmKnown = false;
    for (int32 i = 0; i < numAlgorithms; ++i)
        if (text == getAlgorithmName(i))
        {
            engine = algorithmRoutines[i];
            algorithmKnown = true;
            updateCopyDelay();
        }
    selectProcessRoutine();
}

void Transposer::selectProcessRoutine()
{
    const float status = getParameterValue(statusParameter);
    const float shift = getParameterValue(shiftParameter);
    const float semitoneMode = getParameterValue(semitoneModeParameter);
    // In semitone mode a whole step around the middle counts as no shift: 0.49 gives 12.25, cut to
    // 12, hence 0. Without the mode, only exactly 0.5 does.
    if ((semitoneMode >= 0.5f && semitonesFor(shift, semitoneMode) == 0.0f) || status < 0.5f || shift == 0.5f)
    {
        routine = copyRoutine;
        return;
    }
    // Shift and Status changes may come from a MIDI binding on the audio thread,
    // so the algorithm is the one its metadata change matched, not looked up by name.
    if (algorithmKnown)
        routine = engine;
}

void Transposer::updatePitchRatio()
{
    const float semitones =
        semitonesFor(getParameterValue(shiftParameter), getParameterValue(semitoneModeParameter));
    // Twelve semitones are one octave, so the ratio runs from 0.5 at -12 to 2 at 12.
    ratio = std::exp2(semitones / 12.0f);
    for (auto* vocoder : vocoders)
        vocoder->setRatio(static_cast<double>(ratio));
    filterBank.setRatio(ratio);
}

int32 Transposer::latencyOf(Routine r) const noexcept
{
    switch (r)
    {
        case lowVocoderRoutine: return lowVocoder.getLatency();
        case mediumVocoderRoutine: return mediumVocoder.getLatency();
        case highVocoderRoutine: return highVocoder.getLatency();
        // The filter bank works without frames and counts as having no latency.
        default: return 0;
    }
}

// Follows engine rather than routine, so neither the delay nor the reported latency changes when
// the shift passes through zero.
void Transposer::updateCopyDelay()
{
    copyDelay.changeDelay(latencyOf(engine));
}

float Transposer::getProcessingLatency() const
{
    return static_cast<float>(latencyOf(engine));
}

void Transposer::sampleRateChanged(float fs)
{
    for (auto* vocoder : vocoders)
        vocoder->setSampleRate(fs);
    filterBank.setSampleRate(fs);
    // The vocoders must have the new rate first, since updateCopyDelay reads their latencies, and
    // the maximum must be set before the delay is changed. Clearing drops samples taken at the old
    // rate.
    copyDelay.setMaximumDelay(longestFrame * FrequencySpectrumProcessor<double>::rateFactorFor(fs));
    copyDelay.clear();
    updateCopyDelay();
}

void Transposer::blockSizeChanged(int32 n)
{
    for (auto* vocoder : vocoders)
        vocoder->setMaximumBlockSize(n);
    filterBank.setMaximumBlockSize(n);
    scratch.resize(n);
}

void Transposer::onReset()
{
    for (auto* vocoder : vocoders)
        vocoder->reset();
    filterBank.reset();
    copyDelay.clear();
}

// The filter bank is single precision, so samples pass through the two scratch channels. A block
// longer than their capacity runs in several pieces; the capacity must be at least 1 for the loop
// to advance.
void Transposer::runFilterBank(const double* input, double* output, int frames) noexcept
{
    float* in = scratch.getBuffer(0);
    float* out = scratch.getBuffer(1);
    const int capacity = scratch.getCapacity();
    for (int done = 0; done < frames;)
    {
        const int piece = std::min(frames - done, capacity);
        for (int i = 0; i < piece; ++i)
            in[i] = static_cast<float>(input[done + i]);
        filterBank.process(in, out, piece);
        for (int i = 0; i < piece; ++i)
            output[done + i] = static_cast<double>(out[i]);
        done += piece;
    }
}

void Transposer::processActiveMono(const double* input, double* output, int frames)
{
    // The pass-through delay always runs, so that it holds the recent input
    // the moment the shift returns to zero.
    const Routine active = routine;
    if (active == copyRoutine)
    {
        copyDelay.processBlock(input, output, frames);
        return;
    }
    // Must come before the engine: if input and output share a buffer, the delay would otherwise
    // store shifted samples. The returned values are not needed here.
    for (int i = 0; i < frames; ++i)
        copyDelay.processSample(input[i]);
    switch (active)
    {
        case lowVocoderRoutine: lowVocoder.process(input, output, frames); break;
        case mediumVocoderRoutine: mediumVocoder.process(input, output, frames); break;
        case highVocoderRoutine: highVocoder.process(input, output, frames); break;
        case filterBankRoutine: runFilterBank(input, output, frames); break;
        default: break;
    }
}
} // namespace Corvane
