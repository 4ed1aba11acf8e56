/*
 * Runs two overdrive channels in series, A into B, behind one list of parameters: A's full set
 * followed by B's in the same order. Parameter changes are passed to the channel that owns them,
 * and the channels keep all circuit state. While both are active a block goes through them in one
 * wavefront; otherwise they run one after the other.
 */
#include "effects/pedals/zuza/ZuzaOverdriveDual.h"

#include "effects/pedals/zuza/ZuzaOverdriveWavefront.h"

namespace Corvane
{
namespace
{
// The order must follow the channel's Parameters enum, once for each channel, because an index is
// split by division alone.
const char* const names[ZuzaOverdriveDual::numParameters] = {
    "Status A", "Gain A", "Tone A", "Presence A", "Volume A", "Switch 1 A", "Switch 2 A", "HiGain Mode A",
    "Status B", "Gain B", "Tone B", "Presence B", "Volume B", "Switch 1 B", "Switch 2 B", "HiGain Mode B"};
const float defaults[ZuzaOverdrive::numParameters] = {1.0f, 0.5f, 0.5f, 0.0f, 0.5f, 0.0f, 0.0f, 0.0f};
} // namespace

ZuzaOverdriveDual::ZuzaOverdriveDual(const String& name, float sampleRate)
    : ProgrammableSpecializedAudioProcessor<double>(1, 1, sampleRate, name, numParameters),
      channelA("Zuza Stage A", sampleRate),
      channelB("Zuza Stage B", sampleRate)
{
    for (int i = 0; i < numParameters; ++i)
    {
        const int local = i % ZuzaOverdrive::numParameters;
        // Channel A is voiced with its feedback diodes in by default.
        const float value = i == ZuzaOverdrive::switch1Parameter ? 1.0f : defaults[local];
        declareParameter(i, names[i], value, ParameterRange(0.0f, 1.0f));
    }
    applyAll();
}

void ZuzaOverdriveDual::sampleRateChanged(float fs)
{
    channelA.setSampleRate(fs);
    channelB.setSampleRate(fs);
}

void ZuzaOverdriveDual::onReset()
{
    channelA.onReset();
    channelB.onReset();
}

void ZuzaOverdriveDual::parameterChanged(int index, float value)
{
    // A negative index would give a negative remainder, and one past the end would land on channel
    // B.
    if (index < 0 || index >= numParameters)
        return;
    // With eight parameters a channel, index 11 goes to channel B as its parameter 3, the
    // presence.
    ZuzaOverdrive& channel = index < ZuzaOverdrive::numParameters ? channelA : channelB;
    channel.setParameterValue(index % ZuzaOverdrive::numParameters, value);
}

void ZuzaOverdriveDual::processActiveMono(const double* input, double* output, int frames)
{
    if (channelA.runsActive() && channelB.runsActive())
    {
        // Both circuits in one wave: B's stages overlap A's.
        ZuzaOverdrive* const both[] = {&channelA, &channelB};
        ZuzaOverdriveWavefront::run(both, 2, input, output, frames);
        return;
    }
    // processMono lets each channel apply its own bypass or transition. B works in place on what A
    // has just written, so A must finish the block first.
    channelA.processMono(input, output, frames);
    channelB.processMono(output, output, frames);
}
} // namespace Corvane
