/*
 * Runs a reverb network between two gains and brings control changes in at block boundaries.
 * parameterChanged records most controls as normalised values. Each process method starts with
 * prepareBlock, which carries out a requested reset and then passes the recorded values to the
 * gains or the network. The input is then scaled chunk by chunk into scaledInputs, the network
 * writes to the caller's output, and the output gain is multiplied in there. Status and forced
 * mode changes go through TailSpillover, with a callback that requests a reset.
 */
#include "effects/reverb/PlateReverb.h"

#include "effects/common/TailSpillover.h"

#include <algorithm>
#include <cmath>

namespace Corvane
{
namespace
{
// Indexed by the Parameters enum, so a row has to move with its enumerator. The two level rows are
// in decibels: 0.5 maps to -18 + 36 x 0.5 = 0 dB, a gain of 1.
const ParameterRange parameterRanges[PlateReverb::numParameters] = {
    ParameterRange(0.0f, 1.0f),       ParameterRange(-18.0f, 18.0f), ParameterRange(-18.0f, 18.0f),
    ParameterRange(0.0f, 1.0f),       ParameterRange(0.0f, 1.0f),    ParameterRange(5.0f, 200.0f),
    ParameterRange(0.0f, 1.0f),       ParameterRange(0.0f, 1.0f),    ParameterRange(0.0f, 1.0f),
    ParameterRange(0.45f, 0.75f),     ParameterRange(0.0f, 1.0f),    ParameterRange(0.0f, 1.0f),
    ParameterRange(10.0f, 1000.0f),   ParameterRange(100.0f, 22050.0f), ParameterRange(0.0f, 1.0f),
};

// The network parameter type each control drives; -1 for the levels and the mode controls.
constexpr int networkType[PlateReverb::numParameters] = {
    -1, -1, -1,
    GriesingerPlateReverb<double>::dryType,
    GriesingerPlateReverb<double>::wetType,
    GriesingerPlateReverb<double>::preDelayType,
    GriesingerPlateReverb<double>::earlyReflectionsType,
    GriesingerPlateReverb<double>::dampingType,
    GriesingerPlateReverb<double>::densityType,
    GriesingerPlateReverb<double>::decayType,
    GriesingerPlateReverb<double>::modulationDepthType,
    GriesingerPlateReverb<double>::modulationRateType,
    GriesingerPlateReverb<double>::highPassType,
    GriesingerPlateReverb<double>::lowPassType,
    -1,
};

// A NaN or infinity turns into 0 so that it cannot enter the network, where any feedback would
// keep it circulating.
inline double finiteOrZero(double x) noexcept
{
    return std::isfinite(x) ? x : 0.0;
}
} // namespace

PlateReverb::PlateReverb(const String& name, float sampleRate)
    : ProgrammableSpecializedAudioProcessor<double>(2, 2, sampleRate, name, numParameters),
      network(GriesingerPlateReverb<double>::Configuration {}, 44100.0f)
{
    setTransition(tailOutMs, ProcessingMode::Bypass, false);
    const char* names[numParameters] = {"Status", "Input Level", "Output Level", "Dry Level", "Wet Level",
                                        "Pre Delay", "Early Reflections", "Damping", "Density", "Time",
                                        "Modulation Depth", "Modulation Rate", "HPF Frequency", "LPF Frequency",
                                        "Tail Spillover"};
    // Normalised values, not real units: Time at 0.5 becomes 0.45 + 0.3 x 0.5 = 0.6, and LPF
    // Frequency at 1 becomes 22050.
    const float defaults[numParameters] = {1.0f, 0.5f, 0.5f, 1.0f, 0.5f, 0.0f, 0.0f, 0.5f,
                                           0.7f, 0.5f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f};
    for (int i = 0; i < numParameters; ++i)
        declareParameter(i, names[i], defaults[i], parameterRanges[i]);
    applyAll();
    // No block has run yet, so requested values are taken up here instead of waiting for the first
    // prepareBlock.
    applyPendingChanges();
    if (sampleRate != 44100.0f)
        network.setSampleRate(sampleRate);
}

void PlateReverb::parameterChanged(int index, float value)
{
    // The status is acted on at once and never queued, as it changes the processing mode and not a
    // gain or network setting.
    if (index == statusParameter)
    {
        TailSpillover::applyStatus(*this, value, getParameterValue(tailSpilloverParameter),
                                   [this] { scheduleReset(); });
        return;
    }
    // Tail Spillover is left out: its current value is read whenever the status or the forced mode
    // changes.
    if (index > statusParameter && index < tailSpilloverParameter)
        parameters.request(index, value);
}

void PlateReverb::onForcedProcessingModeChanging(int newMode, bool immediate)
{
    TailSpillover::applyForcedMode(*this, newMode, immediate, getParameterValue(tailSpilloverParameter),
                                   [this] { scheduleReset(); });
}

void PlateReverb::applyPendingChanges() noexcept
{
    // Shared by the constructor, the rate change and prepareBlock, so a value goes through the
    // same mapping whichever of them finds it.
    parameters.applyChanged(inputLevelParameter, tailSpilloverParameter,
                            [this](int index, float v) { applyParameter(index, v); });
}

void PlateReverb::applyParameter(int index, float v) noexcept
{
    parameters.applied[index] = v;
    const ParameterRange& range = parameterRanges[index];
    // Linear and not limited here: Pre Delay at 0.25 gives 5 + 195 x 0.25 = 53.75.
    const float real = range.min + (range.max - range.min) * v;
    // Decibels become a linear factor, 10^(dB / 20): 18 dB gives about 7.94 and -18 dB about
    // 0.126.
    if (index == inputLevelParameter)
        inputGain = static_cast<double>(std::pow(10.0f, 0.05f * real));
    else if (index == outputLevelParameter)
        outputGain = static_cast<double>(std::pow(10.0f, 0.05f * real));
    else if (networkType[index] >= 0)
        network.setParameter(networkType[index], static_cast<double>(real));
}

void PlateReverb::sampleRateChanged(float rate)
{
    // Recorded values go in first, so the network holds the current settings when it is told the
    // new rate.
    applyPendingChanges();
    network.setSampleRate(rate);
}

void PlateReverb::blockSizeChanged(int frames)
{
    // The buffers only grow. A block beyond their capacity is worked through in chunks.
    if (frames > scaledInputs.getCapacity())
        scaledInputs.resize(frames);
}

void PlateReverb::onReset()
{
    // The flag is lowered before the reset, so a request that arrives while the network is being
    // cleared stays up for the next block.
    resetPending.store(false, std::memory_order_relaxed);
    network.reset();
}

int PlateReverb::prepareBlock(int frames) noexcept
{
    // One step takes and clears the request. Its acquire pairs with the release store in
    // scheduleReset.
    if (resetPending.exchange(false, std::memory_order_acquire))
        onReset();
    applyPendingChanges();
    // The chunk length: 1000 frames with a capacity of 512 give 512, and the callers run 512 and
    // then 488. It is at least 1 because a step of 0 would keep their loops from advancing.
    return std::max(1, std::min(frames, scaledInputs.getCapacity()));
}

void PlateReverb::scaleInto(const double* source, double* destination, int n) const noexcept
{
    // Held in a local, since the compiler cannot rule out that a write to destination changes the
    // member.
    const double g = inputGain;
    for (int i = 0; i < n; ++i)
        destination[i] = finiteOrZero(source[i]) * g;
}

void PlateReverb::processActiveMono(const double* input, double* output, int frames)
{
    const int chunk = prepareBlock(frames);
    double* x = scaledInputs.getBuffer(0);
    const double g = outputGain;
    for (int start = 0; start < frames; start += chunk)
    {
        const int n = std::min(chunk, frames - start);
        // The chunk is copied before the network writes its output, so input and output may be the
        // same buffer.
        scaleInto(input + start, x, n);
        network.processMono(x, output + start, n);
        // This gain comes after the dry and wet levels, which are set inside the network.
        for (int i = 0; i < n; ++i)
            output[start + i] *= g;
    }
}

void PlateReverb::processActiveMonoToStereo(const double* input, double* left, double* right, int frames)
{
    const int chunk = prepareBlock(frames);
    double* x = scaledInputs.getBuffer(0);
    const double g = outputGain;
    for (int start = 0; start < frames; start += chunk)
    {
        const int n = std::min(chunk, frames - start);
        scaleInto(input + start, x, n);
        network.processMonoToStereo(x, left + start, right + start, n);
        for (int i = 0; i < n; ++i)
        {
            left[start + i] *= g;
            right[start + i] *= g;
        }
    }
}

void PlateReverb::processActiveStereo(const double* inputLeft, const double* inputRight, double* left, double* right,
                                      int frames)
{
    const int chunk = prepareBlock(frames);
    double* xl = scaledInputs.getBuffer(0);
    double* xr = scaledInputs.getBuffer(1);
    const double g = outputGain;
    for (int start = 0; start < frames; start += chunk)
    {
        const int n = std::min(chunk, frames - start);
        scaleInto(inputLeft + start, xl, n);
        // Both sides are copied before either output is written, so the outputs may be the input
        // buffers, even with the sides swapped.
        scaleInto(inputRight + start, xr, n);
        network.processStereo(xl, xr, left + start, right + start, n);
        for (int i = 0; i < n; ++i)
        {
            left[start + i] *= g;
            right[start + i] *= g;
        }
    }
}
} // namespace Corvane
