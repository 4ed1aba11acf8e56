#pragma once

#include "core/threads/ConcurrentObject.h"
#include "dsp/filters/MatchedBiquad.h"
#include "effects/eq/SkewedBiquadCascade.h"
#include "effects/pedals/common/RelaxedValue.h"
#include "framework/processors/ProgrammableSpecializedAudioProcessor.h"

namespace Corvane
{
/** The 9-band graphic equaliser: a low shelf at 50 Hz, seven peaking bands an
    octave apart from 100 Hz to 6400 Hz and a high shelf at 8000 Hz, in series,
    then an output level. A band is redesigned on the thread that turns its
    slider and handed to the audio thread as one coefficient set. */
class BrelanzaGEQ9 : public ProgrammableSpecializedAudioProcessor<double>
{
public:
    static constexpr int numBands = SkewedBiquadCascade::numSections;

    enum Parameters
    {
        statusParameter,
        firstGainParameter,
        levelParameter = firstGainParameter + numBands,
        numParameters
    };

    BrelanzaGEQ9(const String& name, float sampleRate);

    void sampleRateChanged(float fs) override;
    void onReset() override;
    void parameterChanged(int index, float value) override;

    using ProgrammableSpecializedAudioProcessor<double>::processActiveMono;
    void processActiveMono(const double* input, double* output, int frames) override;

    /** The design record of band 0..8 as last designed (control side). */
    const MatchedBiquad& getBandDesign(int band) const noexcept { return designs[band]; }
    double getLevelGain() const noexcept { return levelGain; }

    static float getBandFrequency(int band) noexcept;

private:
    // Every section runs fully wet, so its output is y itself.
    using Coefficients = SkewedBiquadCascade::Section;
    using History = SkewedBiquadCascade::History;

    void designBand(int band);
    static Coefficients coefficientsOf(const MatchedBiquad& design) noexcept;

    MatchedBiquad designs[numBands];
    ConcurrentObject<Coefficients, 4> published[numBands] = {
        ConcurrentObject<Coefficients, 4>({0, 0, 1, 0, 0}), ConcurrentObject<Coefficients, 4>({0, 0, 1, 0, 0}),
        ConcurrentObject<Coefficients, 4>({0, 0, 1, 0, 0}), ConcurrentObject<Coefficients, 4>({0, 0, 1, 0, 0}),
        ConcurrentObject<Coefficients, 4>({0, 0, 1, 0, 0}), ConcurrentObject<Coefficients, 4>({0, 0, 1, 0, 0}),
        ConcurrentObject<Coefficients, 4>({0, 0, 1, 0, 0}), ConcurrentObject<Coefficients, 4>({0, 0, 1, 0, 0}),
        ConcurrentObject<Coefficients, 4>({0, 0, 1, 0, 0})};
    History histories[numBands];
    RelaxedValue<double> levelGain { 1.0 };
};
} // namespace Corvane
