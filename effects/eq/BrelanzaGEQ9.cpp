/*
 * Runs audio through nine biquad sections in series and keeps their coefficients up to date. A
 * gain or sample rate change edits the band's record in designs, and designBand then computes the
 * coefficients and publishes them. Each audio block collects the published sets, runs the cascade
 * on histories and scales by levelGain. The audio path reads only published, histories and
 * levelGain, never designs, so a new setting is heard only once designBand has run.
 */
#include "effects/eq/BrelanzaGEQ9.h"

#include "framework/processors/ProcessingMode.h"

#include <cmath>

namespace Corvane
{
namespace
{
// Indexed by band like bandNames and the gain parameters, so all three must keep the same order.
constexpr float bandFrequencies[BrelanzaGEQ9::numBands] = {50.0f,   100.0f,  200.0f,  400.0f, 800.0f,
                                                           1600.0f, 3200.0f, 6400.0f, 8000.0f};
const char* const bandNames[BrelanzaGEQ9::numBands] = {"Gain 50",   "Gain 100",  "Gain 200",  "Gain 400", "Gain 800",
                                                       "Gain 1600", "Gain 3200", "Gain 6400", "Gain 8000"};

std::int32_t bandType(int band) noexcept
{
    if (band == 0)
        return MatchedBiquad::Type::lowShelf;
    if (band == BrelanzaGEQ9::numBands - 1)
        return MatchedBiquad::Type::highShelf;
    return MatchedBiquad::Type::peakConstantQ;
}
} // namespace

// The index is not checked: band must lie in 0..8.
float BrelanzaGEQ9::getBandFrequency(int band) noexcept
{
    return bandFrequencies[band];
}

BrelanzaGEQ9::BrelanzaGEQ9(const String& name, float sampleRate)
    : ProgrammableSpecializedAudioProcessor<double>(1, 1, sampleRate, name, numParameters)
{
    for (int band = 0; band < numBands; ++band)
    {
        // The whole record is filled in here because later changes replace only gain or sampleRate
        // and redesign from the rest.
        MatchedBiquad& d = designs[band];
        d.sampleRate = sampleRate;
        d.frequency = bandFrequencies[band];
        d.q = 0.70710677f;
        d.gain = 1.0f;
        d.outputGain = 1.0f;
        d.mix = 1.0f;
        d.type = bandType(band);
        d.flag = false;
        designBand(band);
    }

    declareParameter(statusParameter, "Status", 1.0f, ParameterRange(0.0f, 1.0f));
    for (int band = 0; band < numBands; ++band)
        declareParameter(firstGainParameter + band, bandNames[band], 0.5f, ParameterRange(-12.0f, 12.0f));
    declareParameter(levelParameter, "Level", 0.5f, ParameterRange(-12.0f, 12.0f));
    applyAll();
}

// The values follow the member order of Section. The mix of the record is not carried over, which
// works because the constructor sets it to 1.
BrelanzaGEQ9::Coefficients BrelanzaGEQ9::coefficientsOf(const MatchedBiquad& d) noexcept
{
    return {d.a1, d.a2, d.b0, d.b1, d.b2};
}

void BrelanzaGEQ9::designBand(int band)
{
    MatchedBiquad::computeCoefficients<double>(designs[band]);
    published[band].publish(coefficientsOf(designs[band]));
}

void BrelanzaGEQ9::sampleRateChanged(float fs)
{
    for (int band = 0; band < numBands; ++band)
    {
        designs[band].sampleRate = fs;
        designBand(band);
    }
}

void BrelanzaGEQ9::onReset()
{
    for (History& h : histories)
        h = History {};
}

void BrelanzaGEQ9::parameterChanged(int index, float value)
{
    if (index == statusParameter)
    {
        setProcessingMode(value >= 0.5f ? ProcessingMode::Process : ProcessingMode::Bypass);
    }
    else if (index >= firstGainParameter && index < firstGainParameter + numBands)
    {
        const int band = index - firstGainParameter;
        // Decibels to linear amplitude: 12 dB gives 10^0.6, about 3.98, 0 dB gives 1 and -12 dB
        // about 0.25.
        designs[band].gain = std::pow(10.0f, getParameterRealValue(index) * 0.05f);
        designBand(band);
    }
    else if (index == levelParameter)
    {
        levelGain = static_cast<double>(std::pow(10.0f, getParameterRealValue(index) * 0.05f));
    }
}

void BrelanzaGEQ9::processActiveMono(const double* input, double* output, int frames)
{
    SkewedBiquadCascade::Section c[numBands];
    for (int band = 0; band < numBands; ++band)
    {
        // Local copies hold one coefficient set per band for the whole block.
        published[band].take();
        c[band] = published[band].get();
    }
    SkewedBiquadCascade::process(c, histories, input, output, frames, levelGain);
    for (int i = 0; i < frames; ++i)
        output[i] = std::isfinite(output[i]) ? output[i] : 0.0;
    // Zeroing the output does not repair the recursion, so each history is checked too; sections
    // that are still finite keep theirs.
    for (History& s : histories)
    {
        // A section that ran into non-finite values starts over instead of staying silent.
        const bool finite = std::isfinite(s.x1) && std::isfinite(s.x2) && std::isfinite(s.y1) && std::isfinite(s.y2);
        if (!finite)
            s = History {};
    }
}
} // namespace Corvane
