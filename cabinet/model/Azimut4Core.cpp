/*
 * Sends one mono signal in series through the cabinet response at the microphone's place, the late
 * reflections when they are on, and three peaking bands; the stereo form then splits the result
 * with a linear pan. Settings arrive in parameterChanged, which hands each to its stage: moves go
 * to radial, band settings become newly published designs, and the pan and the reflections switch
 * are atomics read by the block methods. Both block methods share runChain, so they differ only in
 * the pan.
 */
#include "cabinet/model/Azimut4Core.h"

#include "cabinet/model/Azimut4Parameters.h"
#include "core/misc/Decibels.h"
#include "framework/processors/ProcessingMode.h"

#include <algorithm>
#include <cmath>

namespace Corvane
{
namespace
{
constexpr float padSide = 400.0f;
constexpr float padLeft = 0.0f;
constexpr float padTop = 0.0f;
} // namespace

Azimut4Core::Azimut4Core(const RadialIR4DCabinetProcessor::IRHandler* handler, float fs)
    : ProgrammableSpecializedAudioProcessor<float>(1, 2, fs, "Azimut4 Core", Azimut4Parameters::count),
      radial(handler, fs, padSide, padLeft, padTop),
      lateReflections("Azimut4 Late Reflections", fs),
      peaks { PeakingBand(fs), PeakingBand(fs), PeakingBand(fs) }
{
    // lateReflections has already built a tail from its own settings. New values here take effect
    // only through regenerate(), so they must all be written before it.
    auto& noise = lateReflections.convolver;
    noise.pulsesPerSecond = 16000;
    noise.lengthMs = 400.0f;
    noise.decay = 0.23f;
    noise.seed = 1;
    noise.regenerate();
    Azimut4Parameters::declare(*this);
    // Needs the parameters declared above, and runs while constructed is still false, so a
    // placement it causes calls updatePosition() instead of leaving a request.
    applyAll();
    constructed = true;
}

Azimut4Core::~Azimut4Core() = default;

void Azimut4Core::placeMicrophone()
{
    const float x = getParameterRealValue(Azimut4Parameters::x);
    const float y = getParameterRealValue(Azimut4Parameters::y);
    // Maps -1..1 onto the pad, with y turned over: x = 0.5 gives micX = 300, while y = 0.5 gives
    // micY = 100.
    radial.micX = padLeft + padSide * (x + 1.0f) / 2.0f;
    radial.micY = padTop + padSide * (1.0f - y) / 2.0f;
    radial.z = getParameterValue(Azimut4Parameters::z);
    radial.w = getParameterValue(Azimut4Parameters::w);
    // All four coordinates are written before this point, so one update covers them together.
    if (constructed)
        radial.requestPosition();
    else
        radial.updatePosition();
}

void Azimut4Core::parameterChanged(int index, float x)
{
    using P = Azimut4Parameters;
    // x is the normalised setting, a the same setting in the units of its declared range. Switches
    // and mixes use x; frequencies, decibels, Q and delay use a.
    const float a = getParameterRealValue(index);
    auto& channel = radial.getChannel();
    switch (index)
    {
        case P::status:
            setProcessingMode(x >= 0.5f ? ProcessingMode::Process : ProcessingMode::Bypass);
            return;
        case P::x:
        case P::y:
        case P::z:
        case P::w:
            placeMicrophone();
            return;
        case P::resonance:
            channel.setResonanceMix(x);
            return;
        case P::hpf:
            channel.highPass.set(a, true);
            return;
        case P::lpf:
            channel.lowPass.set(a, true);
            return;
        case P::delay:
            radial.setManualDelay(a);
            return;
        case P::phase:
            radial.setPolarityInverted(x >= 0.5f);
            return;
        case P::level:
            channel.setOutputGain(Decibels::toGain(a));
            return;
        case P::panning:
            pan.store(x, std::memory_order_relaxed);
            return;
        case P::lateReflections:
            // The full setting gives a wet level of 0.5. The dry level is left alone, so the tail
            // is added to the direct sound and does not replace it.
            lateReflections.setParameterValue(VelvetNoiseReverbProcessor<float>::wetLevel, 0.5f * x);
            lateReflectionsOn.store(x > 0.0f, std::memory_order_relaxed);
            return;
        default:
            break;
    }
    // Indices 7 to 18 hold three groups of four. Index 13 gives (13 - 7) / 4 = 1 and (13 - 7) % 4
    // = 2, the gain of peaks[1].
    if (index >= P::peak1Status && index < P::lpf)
    {
        PeakingBand& band = peaks[(index - P::peak1Status) / 4];
        switch ((index - P::peak1Status) % 4)
        {
            case 0:
                band.setEnabled(x >= 0.5f);
                break;
            case 1:
                band.setFrequency(a);
                break;
            case 2:
                band.setGainDb(a);
                break;
            default:
                band.setQ(a);
                break;
        }
    }
}

void Azimut4Core::runChain(const float* input, float* output, int frames)
{
    // Fills output first; the later stages then work on it in place.
    radial.processMono(input, output, frames);
    if (lateReflectionsOn.load(std::memory_order_relaxed))
        lateReflections.processMono(output, output, frames);
    for (PeakingBand& band : peaks)
    {
        // Taken once per block, before the band's first sample, so a block is filtered with one
        // design throughout.
        band.takeDesign();
        band.process(output, frames);
    }
}

void Azimut4Core::processActiveMono(const float* input, float* output, int frames)
{
    runChain(input, output, frames);
}

void Azimut4Core::processActiveMonoToStereo(const float* input, float* output0, float* output1, int frames)
{
    runChain(input, output0, frames);
    const float right = pan.load(std::memory_order_relaxed);
    const float left = 1.0f - right;
    for (int i = 0; i < frames; ++i)
    {
        // The right channel must be written first, because the next line overwrites the mono
        // sample it is made from. The gains add up to 1: a pan of 0.75 gives 0.25 left and 0.75
        // right.
        output1[i] = output0[i] * right;
        output0[i] *= left;
    }
}

void Azimut4Core::sampleRateChanged(float newRate)
{
    radial.setSampleRate(newRate);
    lateReflections.setSampleRate(newRate);
    for (PeakingBand& band : peaks)
        band.setSampleRate(newRate);
}

void Azimut4Core::blockSizeChanged(int newFrames)
{
    // The peaking bands work sample by sample and need no block size.
    radial.setBlockSize(newFrames);
    lateReflections.setBlockSize(newFrames);
}

void Azimut4Core::onReset()
{
    radial.reset();
    lateReflections.reset();
    for (PeakingBand& band : peaks)
        band.reset();
}
} // namespace Corvane
