/*
 * Runs two complete cores behind a crossfader, so that changes to chosen parameters can be faded
 * between them. Audio, parameter values, sample rate, block size and reset go through the
 * crossfader, which owns the cores. Grids, noise settings, parameter ranges and rebuild control
 * bypass it and reach both cores through the stored addresses, which keeps the two alike whichever
 * one is playing.
 */
#include "cabinet/model/Azimut4.h"

#include "cabinet/model/Azimut4Parameters.h"

#include <memory>

namespace Corvane
{
namespace
{
// The crossfader takes its instances by owner; the model keeps their
// addresses to reach both for grids and late reflections.
struct Instances
{
    Instances(const RadialIR4DCabinetProcessor::IRHandler* handler, float fs)
        : first(std::make_unique<Azimut4Core>(handler, fs)), second(std::make_unique<Azimut4Core>(handler, fs))
    {
    }
    std::unique_ptr<Azimut4Core> first;
    std::unique_ptr<Azimut4Core> second;
};

SpecializedAudioProcessorCrossfader<float> makeCrossfader(Instances&& made, Azimut4Core** cores)
{
    // The addresses are taken before the owners are moved from. Moving a unique_ptr leaves its
    // object where it is, so they remain valid for as long as the crossfader keeps the cores.
    cores[0] = made.first.get();
    cores[1] = made.second.get();
    // The second-made instance runs first.
    return SpecializedAudioProcessorCrossfader<float>(std::move(made.second), std::move(made.first), Azimut4::fadeMs, 0);
}
} // namespace

// The core addresses are filled in while the crossfader is being initialised, so no member
// initialiser that runs later may reset that array.
Azimut4::Azimut4(const RadialIR4DCabinetProcessor::IRHandler* handler, float fs)
    : ProgrammableSpecializedAudioProcessor<float>(1, 2, fs, "Azimut4", Azimut4Parameters::count),
      crossfader(makeCrossfader(Instances(handler, fs), cores))
{
    Azimut4Parameters::declare(*this);
    for (int index : { Azimut4Parameters::x, Azimut4Parameters::y, Azimut4Parameters::z, Azimut4Parameters::w })
        crossfader.addCrossfadedParameter(index);
    // Comes last, when the parameters are declared and the four crossfaded ones are registered.
    applyAll();
}

Azimut4::~Azimut4() = default;

void Azimut4::setIRHandler(const RadialIR4DCabinetProcessor::IRHandler* handler)
{
    // A grid the rebuild cannot read from is never played.
    if (handler == nullptr || ! handler->validate().ok)
        return;
    for (Core* core : cores)
        core->radial.publishHandler(handler);
}

void Azimut4::setLateReflectionsNoise(float lengthMs, int pulsesPerSecond, float decay, uint32 seed)
{
    for (Core* core : cores)
    {
        // Held by reference so that the writes reach the core's own convolver.
        auto& noise = core->lateReflections.convolver;
        noise.lengthMs = lengthMs;
        noise.pulsesPerSecond = pulsesPerSecond;
        noise.decay = decay;
        noise.seed = seed;
        // Takes no arguments, so the four fields must be set first.
        noise.regenerate();
    }
}

void Azimut4::setParameterRange(int index, const ParameterRange& range)
{
    // The qualified call reaches the base version; unqualified, this method would call itself
    // without end.
    ProgrammableComponent::setParameterRange(index, range);
    for (Core* core : cores)
        core->setParameterRange(index, range);
}

void Azimut4::parameterChanged(int index, float value)
{
    // Values go to the crossfader rather than straight to the cores, since it is the one that
    // knows which indices need a fade.
    crossfader.setParameterValue(index, value);
}

void Azimut4::processActiveMono(const float* input, float* output, int frames)
{
    crossfader.processMono(input, output, frames);
}

void Azimut4::processActiveMonoToStereo(const float* input, float* output0, float* output1, int frames)
{
    crossfader.processMonoToStereo(input, output0, output1, frames);
}

void Azimut4::sampleRateChanged(float newRate)
{
    crossfader.setSampleRate(newRate);
}

void Azimut4::blockSizeChanged(int newFrames)
{
    crossfader.setBlockSize(newFrames);
}

void Azimut4::onReset()
{
    crossfader.reset();
}

void Azimut4::settle()
{
    // The crossfader settles first, then the radial stage of both cores, including the one not
    // playing.
    crossfader.settle();
    for (Core* core : cores)
        core->radial.settle();
}

void Azimut4::setRebuildsOnOwnerThread(bool onOwner) noexcept
{
    for (Core* core : cores)
        core->radial.setRebuildsOnOwnerThread(onOwner);
}

void Azimut4::runOwnRequestedRebuilds()
{
    for (Core* core : cores)
        core->radial.runOwnRequestedRebuild();
}
} // namespace Corvane
