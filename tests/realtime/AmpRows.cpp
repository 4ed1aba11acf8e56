/*
 * Builds the table of amplifier subjects for the realtime tests, each row pairing a name with a
 * function that creates a fresh subject when called. Three helpers set up the amplifier: alone in
 * a given mode, as a pair in a stereo wrapper, and as a pair inside a four-times oversampler. Two
 * of them can add a hook that turns a step number into new modes or parameter values.
 */
#include "ProcessorSubject.h"
#include "RealtimeSubject.h"

#include "amp/model/BrelanzaTollanOverdrive.h"
#include "dsp/oversampling/PolyphaseIIROversamplerWrapper.h"
#include "framework/processors/SpecializedAudioProcessorStereoWrapper.h"

namespace RealtimeTest
{
namespace
{
std::unique_ptr<RealtimeSubject> amplifier(int mode, bool switchesModes = false)
{
    auto amp = std::make_unique<Corvane::BrelanzaTollanOverdrive>("Brelanza Tollan OD", 44100.0f);
    amp->setMode(mode);
    ProcessorSubject::Options o;
    o.concurrentSettings = true;
    if (switchesModes)
    {
        // Taken before the move below empties amp. The processor itself stays at the same address,
        // so the pointer holds for as long as the subject keeps the processor.
        auto* raw = amp.get();
        o.extraSettings = [raw](std::uint32_t step) { raw->setMode(static_cast<int>(step % 3)); };
    }
    return makeProcessorSubject(std::move(amp), o);
}

// Two instances on the two channels of a stereo wrapper: both run through the two-channel path.
std::unique_ptr<RealtimeSubject> stereoAmplifier()
{
    using Amp = Corvane::BrelanzaTollanOverdrive;
    auto stereo = std::make_unique<Corvane::SpecializedAudioProcessorStereoWrapper<double>>(
        std::make_unique<Amp>("Brelanza Tollan OD", 44100.0f), std::make_unique<Amp>("Brelanza Tollan OD", 44100.0f),
        true);
    ProcessorSubject::Options o;
    o.layout = Corvane::ChannelLayout::Stereo;
    o.concurrentSettings = true;
    return makeProcessorSubject(std::move(stereo), o);
}

// The oversampler with one instance a channel, four times, as the product runs it; the two
// channels' settings differ, so either side may leave the two-channel path for a block.
std::unique_ptr<RealtimeSubject> oversampledStereoAmplifier()
{
    using Amp = Corvane::BrelanzaTollanOverdrive;
    using Oversampler = Corvane::PolyphaseIIROversamplerWrapper<double, 1>;
    auto o = std::make_unique<Oversampler>(Corvane::createOversamplerPrototypes(), 44100.0f);
    // The inner amplifiers work at the oversampled rate, 4 * 44100 = 176400, while the wrapper is
    // given the outer one; changing the factor means changing these too.
    auto* left = new Amp("Brelanza Tollan OD", 176400.0f);
    auto* right = new Amp("Brelanza Tollan OD", 176400.0f);
    o->getInnerProcessors().add(left);
    o->getInnerProcessors().add(right);
    o->setOversamplingFactor(4);
    ProcessorSubject::Options options;
    options.layout = Corvane::ChannelLayout::Stereo;
    options.concurrentSettings = true;
    options.extraSettings = [left, right](std::uint32_t step) {
        for (int i = 0; i < left->getNumParameters(); ++i)
        {
            left->setParameterValue(i, sweptValue(i, step));
            // Integer division makes the right channel sweep at half speed: at steps 6 and 7 the
            // left gets 6 and 7, the right 3 both times.
            right->setParameterValue(i, sweptValue(i, step / 2));
        }
    };
    return std::make_unique<ProcessorSubject>(std::move(o), nullptr, options);
}
} // namespace

std::vector<SubjectRow> ampRows()
{
    using Mode = Corvane::BrelanzaTollanOverdrive::Mode;
    return {
        { "AmplifierFull", [] { return amplifier(Mode::fullAmp); } },
        { "AmplifierPreamp", [] { return amplifier(Mode::preamp); } },
        { "AmplifierPowerAmp", [] { return amplifier(Mode::powerAmp); } },
        { "AmplifierSwitchingModes", [] { return amplifier(Mode::fullAmp, true); } },
        { "AmplifierStereo", stereoAmplifier },
        { "AmplifierOversampledStereo", oversampledStereoAmplifier },
    };
}
} // namespace RealtimeTest
