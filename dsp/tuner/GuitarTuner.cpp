/*
 * Feeds the first channel to a pitch accumulator and turns its latest estimate into a note, a
 * position and a smoothed needle for display. The process methods analyse the input first and then
 * copy or silence it, so muting does not stop the tuning. Audio and display meet only in the
 * estimate held by the core, which the getters read without waiting.
 */
#include "dsp/tuner/GuitarTuner.h"

#include "framework/processors/ProcessingMode.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

namespace Corvane
{
namespace
{
// The detector needs a power of two. It searches lags below half the window, so at 48000 Hz the
// lowest pitch it can find is a little above 23 Hz.
constexpr int analysisWindow = 4096;
// Successive windows share 3072 samples: after the first 4096, an estimate follows every 1024.
constexpr int analysisHop = 1024;
} // namespace

GuitarTuner::GuitarTuner(const String& name, float sampleRate)
    : ProgrammableSpecializedAudioProcessor<double>(2, 2, sampleRate, name, numParameters),
      core(analysisWindow, sampleRate, analysisHop, 220.0f), needleRate(sampleRate)
{
    setNeedleFrequency(800.0);
    declareParameter(statusParameter, "Status", 1.0f, ParameterRange(0.0f, 1.0f));
    declareParameter(muteParameter, "Mute", 0.0f, ParameterRange(0.0f, 1.0f));
    declareParameter(sensitivityParameter, "Sensitivity", 0.5f, ParameterRange(200.0f, 800.0f));
    applyAll();
}

void GuitarTuner::setNeedleFrequency(double hz)
{
    // One-pole smoothing: 800 at a rate of 48000 gives w = 0.105 and a coefficient of 0.095.
    const double w = hz * 2.0 * std::numbers::pi / static_cast<double>(needleRate);
    needleCoefficient = w / (w + 1.0);
    needleComplement = 1.0 - needleCoefficient;
}

double GuitarTuner::getTuningPosition()
{
    // With no pitch the frequency and position are 0, so the needle sinks towards 0 instead of
    // jumping.
    const double p = core.getRawPosition(core.getFrequency());
    needleState = needleCoefficient * p + needleComplement * needleState;
    return needleState;
}

void GuitarTuner::getTuningInfo(TuningInfo& info) const
{
    // Read once, so that position and note describe the same estimate even if the audio thread
    // stores a new one meanwhile.
    const double f = core.getFrequency();
    info.position = core.getRawPosition(f);
    info.frequency = f;
    info.noteIndex = core.getNoteIndex(f);
    info.pitchClass = Tuner<double>::getPitchClass(info.noteIndex);
}

double GuitarTuner::getReferenceFrequency() const
{
    const auto& ranges = core.getRanges();
    if (ranges.size() == 0)
        return 0.0;
    // Inverts setReferenceFrequency: a base of 13.75 gives 220, and dividing by 0.5 gives 440.
    return static_cast<float>(ranges[0].base * 16.0) / referenceScale;
}

void GuitarTuner::setReferenceFrequency(double a4)
{
    // The negated comparison also rejects NaN.
    if (!(a4 > 0.0) || !std::isfinite(a4) || core.getRanges().size() == 0)
        return;
    const float scaled = static_cast<float>(a4 * referenceScale);
    core.setBase(scaled * 0.0625f);
}

void GuitarTuner::sampleRateChanged(float fs)
{
    core.setSampleRate(fs);
    // Keep the needle's smoothing frequency across the change.
    const double b = std::min(needleCoefficient, 0.999999);
    // Solves w / (w + 1) = b for the frequency. This needs the old needleRate, so the new rate is
    // stored only afterwards; the cap on b keeps the divisor above zero.
    const float hz = static_cast<float>(b / ((1.0 - b) * 2.0 * std::numbers::pi / static_cast<double>(needleRate)));
    needleRate = fs;
    setNeedleFrequency(hz);
}

void GuitarTuner::onReset()
{
    core.getAccumulator().reset();
    needleState = 0.0;
}

void GuitarTuner::parameterChanged(int index, float value)
{
    switch (index)
    {
        case statusParameter:
        case muteParameter:
            updateProcessingMode();
            break;
        case sensitivityParameter:
            setNeedleFrequency(getParameterRealValue(index));
            break;
        default:
            break;
    }
}

void GuitarTuner::updateProcessingMode()
{
    // Status off wins over Mute.
    if (getParameterValue(statusParameter) < 0.5f)
        setProcessingMode(ProcessingMode::Bypass);
    else if (getParameterValue(muteParameter) >= 0.5f)
        setProcessingMode(ProcessingMode::Mute);
    else
        setProcessingMode(ProcessingMode::Process);
}

void GuitarTuner::processActiveMono(const double* input, double* output, int frames)
{
    core.getAccumulator().process(input, frames);
    if (output != input)
        std::memmove(output, input, sizeof(double) * static_cast<std::size_t>(std::max(frames, 0)));
}

void GuitarTuner::processActiveStereo(const double* input0, const double* input1, double* output0,
                                      double* output1, int frames)
{
    core.getAccumulator().process(input0, frames);
    const std::size_t bytes = sizeof(double) * static_cast<std::size_t>(std::max(frames, 0));
    if (output0 != input0)
        std::memmove(output0, input0, bytes);
    if (output1 != input1)
        std::memmove(output1, input1, bytes);
}

void GuitarTuner::processMutedMono(const double* input, double* output, int frames)
{
    // Analysis must precede the memset, which would wipe the samples when input and output are the
    // same buffer.
    core.getAccumulator().process(input, frames);
    std::memset(output, 0, sizeof(double) * static_cast<std::size_t>(std::max(frames, 0)));
}

void GuitarTuner::processMutedStereo(const double* input0, const double* input1, double* output0,
                                     double* output1, int frames)
{
    core.getAccumulator().process(input0, frames);
    const std::size_t bytes = sizeof(double) * static_cast<std::size_t>(std::max(frames, 0));
    std::memset(output0, 0, bytes);
    std::memset(output1, 0, bytes);
}
} // namespace Corvane
