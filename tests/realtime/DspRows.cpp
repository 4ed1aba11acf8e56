/*
 * Supplies the table of signal-processing subjects, each row pairing a name with a factory that
 * builds a new subject when called. Four subjects are written out as classes; the other rows wrap
 * a ready processor with options for its layout and settings. In the classes, preparing sets the
 * sample rate, changeSettings turns a step number into parameter values, and process or run
 * handles the audio. Several of them take their settings on another thread than the audio.
 */
#include "BlockSubject.h"
#include "ProcessorSubject.h"
#include "RealtimeSubject.h"

#include "core/values/Variant.h"
#include "dsp/delay/DelayMixer.h"
#include "dsp/delay/ProcessorCrossfader.h"
#include "dsp/filters/FilterFactorizerWrapper.h"
#include "dsp/filters/IIRFilter.h"
#include "dsp/gate/NoiseGate.h"
#include "dsp/metronome/Metronome.h"
#include "dsp/oversampling/PolyphaseIIROversamplerWrapper.h"
#include "dsp/oversampling/PolyphaseIIRPrototype.h"
#include "dsp/tempo/TapTempo.h"
#include "dsp/transposer/Transposer.h"
#include "dsp/tuner/GuitarTuner.h"
#include "effects/pedals/rattus/RattusDistortion.h"
#include "framework/processors/SynchronizedSpecializedAudioProcessorStereoWrapper.h"

#include <cmath>

namespace RealtimeTest
{
namespace
{
using Corvane::ChannelLayout;

// Taps arriving on the audio thread, as MIDI taps do; the output carries the tempo.
class TapTempoSubject : public RealtimeSubject
{
public:
    // The rate is the divisor that turns frames into milliseconds in tap(), so it must not be
    // zero.
    void prepare(float r, int) override { rate = r; }
    void process(float* left, float*, int frames) override
    {
        tap(frames);
        for (int i = 0; i < frames; ++i)
            left[i] = static_cast<float>(taps.getBpm());
    }
    void process(const double*, const double*, double* outLeft, double*, int frames) override
    {
        tap(frames);
        for (int i = 0; i < frames; ++i)
            outLeft[i] = taps.getBpm();
    }
    int numOutputChannels() const override { return 1; }
    // Steps cycle through seven spacings from 250 to 790 ms; step 3 gives 520 ms, about 115 beats
    // per minute.
    void changeSettings(std::uint32_t step) override { interval = 250 + static_cast<Corvane::int64>(step % 7) * 90; }

private:
    void tap(int frames)
    {
        // Time comes from the frames processed and not from a clock, so a run repeats exactly. 512
        // frames at 44100 Hz add about 11.61 ms; with an interval of 400 the first tap falls in
        // the 35th block, at 406 ms.
        elapsed += static_cast<double>(frames) * 1000.0 / rate;
        // Tested once per block, so a block makes at most one tap, even if it is longer than the
        // interval.
        if (elapsed - static_cast<double>(lastTap) >= static_cast<double>(interval))
        {
            lastTap = static_cast<Corvane::int64>(elapsed);
            taps.tapAt(lastTap);
        }
    }

    Corvane::TapTempo taps { 4, 2000, 30.0, 300.0 };
    float rate = 44100.0f;
    double elapsed = 0.0;
    Corvane::int64 lastTap = 0;
    Corvane::int64 interval = 400;
};

// The cabinets' delay stage: two 10 ms lines with a fade between delay times.
class CrossfaderSubject : public MonoBlockSubject
{
public:
    using Mixer = Corvane::DelayMixer<float>;
    CrossfaderSubject()
    {
        // Both slots are added at construction, ahead of any setParameter call for them.
        fader.addParameterSlot(Mixer::delayTimeMs);
        fader.addParameterSlot(Mixer::delaySamples);
    }
    bool concurrentSettings() const override { return true; }
    void changeSettings(std::uint32_t step) override
    {
        // The scales match the lines: 10 ms at 44100 Hz is 441 samples. A swept value of 0.5 asks
        // for 5 ms and 220.5 samples, and the separate indices 0 and 1 let the two move
        // independently.
        fader.setParameter(Mixer::delayTimeMs, 10.0f * sweptValue(0, step));
        fader.setParameter(Mixer::delaySamples, 441.0f * sweptValue(1, step));
    }

protected:
    void prepareBlock(float rate, int blockSize) override
    {
        fader.setSampleRate(rate);
        fader.setMaximumBlockSize(blockSize);
        fader.reset();
    }
    void run(const float* input, float* output, int frames) override { fader.process(input, output, frames); }

private:
    Corvane::ProcessorCrossfader<Mixer, float> fader { new Mixer(44100.0f, 441), new Mixer(44100.0f, 441), 10.0f, 0 };
};

// A fourth- or sixth-order low-pass whose corner the parameter thread moves.
template <int N>
class SweptLowPass : public Corvane::IIRFilter<float, N>
{
public:
    // Designed once here, so the filter has a complete set of coefficients before the first
    // changeSettings.
    explicit SweptLowPass(float fs) : Corvane::IIRFilter<float, N>(fs) { design(2000.0); }

    // Cascaded Butterworth pairs, (s^2/w^2 + sqrt 2 s/w + 1)^(N/2), ascending powers of s.
    void design(double hz)
    {
        // hz must be above zero, since the sections divide by w. Each pair is 3 dB down at hz, so
        // the cascade is about 6 dB down there for N = 4 and 9 dB for N = 6.
        const double w = 2.0 * 3.141592653589793 * hz;
        double poly[N + 1] = { 1.0 };
        for (int pair = 0; pair < N / 2; ++pair)
        {
            const double section[3] = { 1.0, std::sqrt(2.0) / w, 1.0 / (w * w) };
            double next[N + 1] = {};
            // Multiplies the polynomial so far, of degree 2 * pair, by one more section. For N = 4
            // the second pass squares the section and gives 1, 2 sqrt 2/w, 4/w^2, 2 sqrt 2/w^3,
            // 1/w^4. The highest index, 2 * pair + 2, never passes N.
            for (int i = 0; i <= 2 * pair; ++i)
                for (int k = 0; k < 3; ++k)
                    next[i + k] += poly[i] * section[k];
            for (int i = 0; i <= N; ++i)
                poly[i] = next[i];
        }
        for (int i = 0; i <= N; ++i)
        {
            // Narrowed to float only now, so the products above keep double precision. The this->
            // is required because the base class depends on N.
            this->analogDenominator[i] = static_cast<float>(poly[i]);
            // A numerator of 1 over a denominator that starts with 1 gives unity gain at zero
            // frequency.
            this->analogNumerator[i] = i == 0 ? 1.0f : 0.0f;
        }
        // Must follow the loop, as it works from the analog coefficients just written.
        this->updateDigitalCoefficients();
    }
};

class IIRFilterSubject : public MonoBlockSubject
{
public:
    // design() rewrites whole coefficient arrays, so this subject asks for its settings off the
    // audio thread.
    bool settingsOnAudioThread() const override { return false; }
    bool concurrentSettings() const override { return true; }
    // The added 100 keeps the corner above zero when the swept value is 0; a value of 0.5 gives
    // 4100 Hz.
    void changeSettings(std::uint32_t step) override { filter.design(100.0 + 8000.0 * sweptValue(0, step)); }

protected:
    void prepareBlock(float rate, int) override
    {
        filter.setSampleRate(rate);
        filter.reset();
    }
    void run(const float* input, float* output, int frames) override { filter.processBlock(input, output, frames); }

private:
    SweptLowPass<4> filter { 44100.0f };
};

class FactorisedFilterSubject : public MonoBlockSubject
{
public:
    using Wrapper = Corvane::FilterFactorizerWrapper<float, SweptLowPass<6>, 6>;
    bool settingsOnAudioThread() const override { return false; }
    bool concurrentSettings() const override { return true; }
    void changeSettings(std::uint32_t step) override
    {
        wrapper.getFilter().design(60.0 + 12000.0 * sweptValue(0, step));
        // Published after design() has finished, so what is handed on is a complete set of
        // coefficients for one corner.
        wrapper.publishCoefficients();
    }

protected:
    void prepareBlock(float rate, int) override
    {
        wrapper.setSampleRate(rate);
        wrapper.reset();
    }
    void run(const float* input, float* output, int frames) override { wrapper.processBlock(input, output, frames); }

private:
    Wrapper wrapper { new SweptLowPass<6>(44100.0f), 1, 0, 0, Wrapper::CrossfadeMode::linear, 1000.0f };
};

// Builds two mono transposers in one stereo wrapper. The four rows that use it differ only in the
// algorithm name.
std::unique_ptr<RealtimeSubject> transposer(const char* algorithm)
{
    using Corvane::Transposer;
    auto stereo = std::make_unique<Corvane::SynchronizedSpecializedAudioProcessorStereoWrapper<double>>(
        std::make_unique<Transposer>("Transposer", 44100.0f), std::make_unique<Transposer>("Transposer", 44100.0f),
        false);
    // Chosen before the subject is made, so the algorithm is already in place when it is first
    // prepared.
    stereo->setMetadataValue("Algorithm", Corvane::Variant(algorithm));
    ProcessorSubject::Options o;
    o.layout = ChannelLayout::Stereo;
    o.concurrentSettings = true;
    // Declares the locking as intended for these rows, unlike the other subjects here.
    o.locksByDesign = true;
    o.passesInputThrough = true;
    return makeProcessorSubject(std::move(stereo), o);
}

// Two distortion pedals run four times oversampled, as the amplifier's inner stages are.
std::unique_ptr<RealtimeSubject> oversampledDistortion()
{
    using Oversampler = Corvane::PolyphaseIIROversamplerWrapper<double, 1>;
    auto o = std::make_unique<Oversampler>(Corvane::createOversamplerPrototypes(), 44100.0f);
    // The pedals run inside the oversampler, so they are built for its inner rate: 4 * 44100 =
    // 176400, matching the factor set below.
    auto* left = new Corvane::RattusDistortion("Rattus", 176400.0f);
    auto* right = new Corvane::RattusDistortion("Rattus", 176400.0f);
    o->getInnerProcessors().add(left);
    o->getInnerProcessors().add(right);
    o->setOversamplingFactor(4);
    ProcessorSubject::Options options;
    options.layout = ChannelLayout::Stereo;
    // Captures raw pointers, so it may run only while both pedals are alive.
    options.extraSettings = [left, right](std::uint32_t step) {
        for (int i = 0; i < left->getNumParameters(); ++i)
        {
            left->setParameterValue(i, sweptValue(i, step));
            // The right pedal is one step ahead, so the two channels get different settings from
            // the same call. Both are of one class, so the parameter count of the left serves for
            // both.
            right->setParameterValue(i, sweptValue(i, step + 1));
        }
    };
    return std::make_unique<ProcessorSubject>(std::move(o), nullptr, options);
}

// The gate, the tuner and the metronome hand the input on as it came, so a host's NaN stays a NaN.
ProcessorSubject::Options passingThrough(int layout)
{
    ProcessorSubject::Options o;
    o.layout = layout;
    o.passesInputThrough = true;
    return o;
}

} // namespace

// The subjects are built inside the lambdas, so making this list constructs no processor, and each
// call of a factory starts from fresh state.
std::vector<SubjectRow> dspRows()
{
    return {
        { "NoiseGate",
          [] { return makeProcessorSubject(std::make_unique<Corvane::NoiseGate>("Noise Gate", 44100.0f), passingThrough(ChannelLayout::Mono)); } },
        { "GuitarTuner",
          [] { return makeProcessorSubject(std::make_unique<Corvane::GuitarTuner>("Tuner", 44100.0f), passingThrough(ChannelLayout::Stereo)); } },
        { "Metronome",
          [] { return makeProcessorSubject(std::make_unique<Corvane::Metronome>("Metronome", 44100.0f), passingThrough(ChannelLayout::Stereo)); } },
        { "TapTempo", [] { return std::make_unique<TapTempoSubject>(); } },
        { "TransposerHoldtoneLQ", [] { return transposer("Holdtone LQ / LL"); } },
        { "TransposerHoldtoneMQ", [] { return transposer("Holdtone MQ / ML"); } },
        { "TransposerHoldtoneHQ", [] { return transposer("Holdtone HQ / HL"); } },
        { "TransposerShredline", [] { return transposer("Shredline LQ / LL"); } },
        { "OversampledDistortion", oversampledDistortion },
        { "DelayCrossfader", [] { return std::make_unique<CrossfaderSubject>(); } },
        { "IIRFilter", [] { return std::make_unique<IIRFilterSubject>(); } },
        { "FactorisedIIRFilter", [] { return std::make_unique<FactorisedFilterSubject>(); } },
    };
}
} // namespace RealtimeTest
