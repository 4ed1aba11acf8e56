/*
 * Renders a chorus in chunks of at most 128 samples: the input is copied, the voices are summed,
 * the sum is high-passed and low-passed, and the dry signal is added last, unfiltered. Settings
 * that touch LFOs or filters travel through the requested fields, and applyPendingChanges pushes
 * on only those that differ from their applied copies. It has to run before a block reads
 * voiceCount or voiceGain. The mix settings, such as diffusion, spread and the dry and wet gains,
 * are read directly once per block. Each block ends by moving the sweeps of the unused voices
 * along.
 */
#include "effects/modulation/MultiChorus.h"

#include "effects/modulation/TempoDivisions.h"
#include "framework/processors/ProcessingMode.h"

#include <algorithm>
#include <cmath>

namespace Corvane
{
namespace
{
constexpr float butterworthQ = 0.70710677f;

void initialiseFilter(MatchedBiquad& f, int type, float frequency, float rate) noexcept
{
    f.type = type;
    f.q = butterworthQ;
    f.gain = 1.0f;
    f.outputGain = 1.0f;
    f.mix = 1.0f;
    f.flag = false;
    f.frequency = frequency;
    f.sampleRate = rate;
    MatchedBiquad::computeCoefficients<double>(f);
}

// A non-finite sample would stay in the voices' lines for good.
inline double finiteOrZero(double x) noexcept
{
    return std::isfinite(x) ? x : 0.0;
}
} // namespace

MultiChorus::MultiChorus(const String& name, float sampleRate)
    : ProgrammableSpecializedAudioProcessor<double>(2, 2, sampleRate, name, numParameters)
{
    for (auto& v : voices)
        v.setDelayTime(voiceDelayMs);
    for (int c = 0; c < 2; ++c)
    {
        initialiseFilter(highPassFilters[c], MatchedBiquad::Type::highPass, 5.0f, sampleRate);
        initialiseFilter(lowPassFilters[c], MatchedBiquad::Type::lowPass, 24000.0f, sampleRate);
    }
    // At 44100 Hz the voices and tremolos simply keep the rate they were built with.
    if (sampleRate != 44100.0f)
        for (int k = 0; k < maxVoices; ++k)
        {
            voices[k].setSampleRate(sampleRate);
            tremolos[k].setSampleRate(sampleRate);
        }

    declareParameter(statusParameter, "Status", 1.0f, ParameterRange(0.0f, 1.0f));
    declareParameter(voicesParameter, "Voices", 0.5f, ParameterRange(0.0f, 1.0f));
    declareParameter(waveformParameter, "Waveform", 0.9f, ParameterRange(0.0f, 1.0f));
    declareParameter(depthParameter, "Depth", 0.1f, ParameterRange(0.0f, 1.0f));
    declareParameter(rateParameter, "Rate", 0.67f, ParameterRange(0.1f, 5.0f, 1, 9.0f));
    declareParameter(tempoParameter, "Tempo", 0.5f, ParameterRange(0.0f, 1.0f));
    declareParameter(diffusionParameter, "Diffusion", 0.0f, ParameterRange(0.0f, 1.0f));
    declareParameter(spreadParameter, "Spread", 0.5f, ParameterRange(0.0f, 2.0f));
    declareParameter(tremoloParameter, "Tremolo", 0.0f, ParameterRange(0.0f, 1.0f));
    declareParameter(hpfFrequencyParameter, "HPF Frequency", 0.0f, ParameterRange(5.0f, 10000.0f, 1, 9.0f));
    declareParameter(lpfFrequencyParameter, "LPF Frequency", 1.0f, ParameterRange(500.0f, 24000.0f, 1, 9.0f));
    declareParameter(bpmSyncParameter, "BPM Sync", 0.0f, ParameterRange(0.0f, 1.0f));
    declareParameter(dryParameter, "Dry", 1.0f, ParameterRange(0.0f, 1.0f));
    declareParameter(wetParameter, "Wet", 0.5f, ParameterRange(0.0f, 1.0f));
    applyAll();
    // The applied fields start at values no request can take (-1, or 0 voices), so this first call
    // pushes out the rate, depth, tremolo, voice count and filter settings without exception.
    applyPendingChanges();
}

void MultiChorus::parameterChanged(int index, float value)
{
    switch (index)
    {
        case statusParameter:
            setProcessingMode(value >= 0.5f ? ProcessingMode::Process : ProcessingMode::Bypass);
            break;
        case voicesParameter:
        {
            // Splits the control into three equal zones for 2, 4 and 8 voices: 0.5 gives 1 and so
            // 2 << 1 = 4. A value of 1.0 gives 3, which is pulled back to 2 for 8 voices.
            int i = static_cast<int>(3.0f * value);
            if (i >= 3)
                i = 2;
            requestedVoiceCount = 2 << (i < 0 ? 0 : i);
            break;
        }
        case waveformParameter:
        {
            // Five equal zones for codes 0 to 4: 0.9 gives 4.5 and so code 4, and 1.0 would give 5
            // without the clamp.
            int code = static_cast<int>(5.0f * value);
            if (code >= 5)
                code = 4;
            requestedWaveform = code < 0 ? 0 : code;
            // The code is stored before the counter is raised with release order, so a reader that
            // sees the new count through its acquire load also sees this code or a later one.
            // Counting requests instead of comparing codes means that choosing the same waveform
            // again is still applied.
            waveformRequests.fetch_add(1, std::memory_order_release);
            break;
        }
        case depthParameter:
            // Halved because the value serves as both amplitude and offset of the sweep: a depth
            // of 0.1 becomes 0.05, and the sine then runs from 0 to 0.1.
            requestedDepth = static_cast<double>(getParameterRealValue(index)) * 0.5;
            break;
        case rateParameter:
            // Ignored while synced; the slider's value is read again when sync is switched off.
            if (!bpmSync)
                requestedRate = static_cast<double>(getParameterRealValue(index));
            break;
        case tempoParameter:
            if (bpmSync)
                requestedRate = computeSyncedRate(value);
            break;
        case diffusionParameter:
            diffusion = static_cast<double>(getParameterRealValue(index));
            break;
        case spreadParameter:
            spread = static_cast<double>(getParameterRealValue(index));
            break;
        case tremoloParameter:
            // Halved because the factor swings by this amount to either side of its offset; see
            // applyPendingChanges.
            requestedTremolo = static_cast<double>(value) * 0.5;
            break;
        case hpfFrequencyParameter:
            requestedHighPass = getParameterRealValue(index);
            break;
        case lpfFrequencyParameter:
            requestedLowPass = getParameterRealValue(index);
            break;
        case bpmSyncParameter:
            bpmSync = value >= 0.5f;
            // The rate and tempo cases drop changes that belong to the other mode, so the switch
            // recomputes the rate from whichever slider now counts.
            requestedRate = bpmSync ? computeSyncedRate(getParameterValue(tempoParameter))
                                    : static_cast<double>(getParameterRealValue(rateParameter));
            break;
        case dryParameter:
            dryGain = static_cast<double>(value);
            break;
        case wetParameter:
            wetGain = static_cast<double>(value);
            break;
        default:
            break;
    }
}

double MultiChorus::computeSyncedRate(float normalisedTempo) const noexcept
{
    // A beat lasts 60000 / tempo ms and four beats make the whole that the fraction divides. At
    // 120 BPM that is 2000 ms, so a fraction of 0.25 gives 500 ms, or 2 Hz.
    const float periodMs = 60000.0f / getTempo() * 4.0f * TempoDivisions::fractions[TempoDivisions::indexFor(normalisedTempo)];
    // Written as a negated comparison so that NaN is caught as well. A tempo of 0 makes the period
    // infinite and also ends up as 0 Hz.
    if (!(periodMs > 0.0f) || !std::isfinite(periodMs))
        return 0.0;
    return 1000.0 / static_cast<double>(periodMs);
}

// The argument is unused: computeSyncedRate asks getTempo(), which must already return the new
// tempo when this is called.
void MultiChorus::onTempoChanged(float)
{
    if (bpmSync)
        requestedRate = computeSyncedRate(getParameterValue(tempoParameter));
}

void MultiChorus::sampleRateChanged(float rate)
{
    applyPendingChanges();
    for (int k = 0; k < maxVoices; ++k)
    {
        voices[k].setSampleRate(rate);
        tremolos[k].setSampleRate(rate);
    }
    for (int c = 0; c < 2; ++c)
    {
        highPassFilters[c].sampleRate = rate;
        lowPassFilters[c].sampleRate = rate;
    }
    // Called directly because applyPendingChanges compares only the cutoff frequencies and would
    // not notice that the sample rate has changed.
    designFilters();
}

// The applied fields stay as they are, so a setting that one of these resets dropped would not be
// pushed again until its request changed.
void MultiChorus::onReset()
{
    for (int k = 0; k < maxVoices; ++k)
    {
        voices[k].reset();
        tremolos[k].reset();
    }
    for (int c = 0; c < 2; ++c)
    {
        MatchedBiquad::reset(highPassFilters[c]);
        MatchedBiquad::reset(lowPassFilters[c]);
    }
}

// Each request is read once into a local, so the value remembered as applied is the value actually
// used, even if the handler writes a new one meanwhile. Settings go to all eight voices, so voices
// that join later are already up to date.
void MultiChorus::applyPendingChanges() noexcept
{
    const unsigned waveformRequest = waveformRequests.load(std::memory_order_acquire);
    if (waveformRequest != appliedWaveformRequest)
    {
        appliedWaveformRequest = waveformRequest;
        const int code = requestedWaveform;
        for (auto& v : voices)
            v.modulationLfo.setWaveform(code);
    }

    const int count = requestedVoiceCount;
    if (count != appliedVoiceCount)
    {
        appliedVoiceCount = count;
        voiceCount = count;
        // Scales for voices that add up in power rather than amplitude: 2 voices get about 1.41, 4
        // get 1 and 8 get about 0.71.
        voiceGain = 2.0 / std::sqrt(static_cast<double>(count));
        // Reads voiceCount, so it must follow the assignment above.
        spreadVoicePhases();
    }

    const double depth = requestedDepth;
    if (depth != appliedDepth)
    {
        appliedDepth = depth;
        for (auto& v : voices)
        {
            v.modulationLfo.setAmplitude(depth);
            v.modulationLfo.setOffset(depth);
        }
    }

    const double tremolo = requestedTremolo;
    if (tremolo != appliedTremolo)
    {
        appliedTremolo = tremolo;
        for (auto& t : tremolos)
        {
            // Amplitude plus offset is always 1, so the tremolo only attenuates: a value of 0.2
            // swings the factor between 0.6 and 1, and the largest value, 0.5, between 0 and 1.
            t.lfo.setAmplitude(tremolo);
            t.lfo.setOffset(1.0 - tremolo);
        }
    }

    const double rate = requestedRate;
    if (rate != appliedRate)
    {
        appliedRate = rate;
        setRate(rate);
    }

    if (requestedHighPass.get() != appliedHighPass || requestedLowPass.get() != appliedLowPass)
        designFilters();
}

void MultiChorus::setRate(double hz) noexcept
{
    // The tremolo runs at ten times the sweep rate, so a 0.5 Hz sweep comes with a 5 Hz tremolo.
    const double tremoloHz = static_cast<double>(static_cast<float>(hz) * 10.0f);
    for (int k = 0; k < maxVoices; ++k)
    {
        voices[k].modulationLfo.setFrequency(hz);
        tremolos[k].lfo.setFrequency(tremoloHz);
    }
}

// Outer voices sit half a period apart, and the inner ones fill the gaps, so
// neighbouring voices on one side never sweep together.
void MultiChorus::spreadVoicePhases() noexcept
{
    const int n = voiceCount;
    const float step = 1.0f / static_cast<float>(n);
    // Each pass places one voice from the front and one from the back. With n = 4, voice 0 gets 0,
    // voice 3 gets 0.25, voice 1 gets 0.5 and voice 2 gets 0.75 of a period. A voice and its
    // tremolo share the same offset.
    for (int p = 0; p < n / 2; ++p)
    {
        const double first = static_cast<double>(static_cast<float>(2 * p) * step);
        const double second = static_cast<double>(static_cast<float>(2 * p + 1) * step);
        voices[p].modulationLfo.setPhaseOffset(first);
        tremolos[p].lfo.setPhaseOffset(first);
        voices[n - 1 - p].modulationLfo.setPhaseOffset(second);
        tremolos[n - 1 - p].lfo.setPhaseOffset(second);
    }
}

void MultiChorus::designFilters() noexcept
{
    // The requests are copied first and both channels are designed from the copies, so left and
    // right get the same cutoffs even if a new request arrives in between.
    appliedHighPass = requestedHighPass;
    appliedLowPass = requestedLowPass;
    for (int c = 0; c < 2; ++c)
    {
        highPassFilters[c].frequency = appliedHighPass;
        MatchedBiquad::computeCoefficients<double>(highPassFilters[c]);
        lowPassFilters[c].frequency = appliedLowPass;
        MatchedBiquad::computeCoefficients<double>(lowPassFilters[c]);
    }
}

void MultiChorus::advanceIdleVoices(int frames) noexcept
{
    // Only the sweep phase moves on, so a voice that is switched in later is still in step with
    // the others.
    for (int k = voiceCount; k < maxVoices; ++k)
        voices[k].modulationLfo.advance(frames);
}

namespace
{
// M smoothing low-passes over a block, side by side: their state sits in
// registers and their recursions overlap. The arithmetic is MatchedBiquad's own.
template <int M, int C>
void smoothSideBySide(SmoothedLFO* t, double (*values)[C], int frames) noexcept
{
    // Works on local copies of coefficients and history; the history must be written back at the
    // end, since the next block continues from it.
    double b0[M], b1[M], b2[M], a1[M], a2[M], mix[M], x1[M], x2[M], y1[M], y2[M];
    for (int k = 0; k < M; ++k)
    {
        const auto& f = t[k].smoothingFilter;
        b0[k] = f.b0;
        b1[k] = f.b1;
        b2[k] = f.b2;
        a1[k] = f.a1;
        a2[k] = f.a2;
        mix[k] = static_cast<double>(f.mix);
        x1[k] = f.x1;
        x2[k] = f.x2;
        y1[k] = f.y1;
        y2[k] = f.y2;
    }
    // Each output depends on the two before it in the same voice, so only different voices can be
    // worked on together; hence voices form the inner loop.
    for (int i = 0; i < frames; ++i)
        for (int k = 0; k < M; ++k)
        {
            const double in = values[k][i];
            // Keep the grouping of the terms: regrouping changes the rounding, and the results
            // would then differ from those of processSample, which nextTremoloValues uses for
            // other voice counts.
            const double y = b2[k] * x2[k] + (b0[k] * in + b1[k] * x1[k]) - a1[k] * y1[k] - a2[k] * y2[k];
            y2[k] = y1[k];
            y1[k] = y;
            x2[k] = x1[k];
            x1[k] = in;
            // Filters in place: the raw value was read into in above, and the history keeps in and
            // y, not this mixed result.
            values[k][i] = mix[k] * y + (1.0 - mix[k]) * in;
        }
    for (int k = 0; k < M; ++k)
    {
        auto& f = t[k].smoothingFilter;
        f.x1 = x1[k];
        f.x2 = x2[k];
        f.y1 = y1[k];
        f.y2 = y2[k];
    }
}
} // namespace

// The tremolo factors of voices first .. last - 1 over a block, row k - first
// for voice k.
void MultiChorus::nextTremoloValues(int first, int last, double (*values)[chunk], int frames) noexcept
{
    // Rows first receive the raw oscillator values, then the smoothing below overwrites them.
    for (int k = first; k < last; ++k)
        tremolos[k].nextRawValues(values[k - first], frames);
    // Mono blocks ask for 2, 4 or 8 voices at once and stereo blocks for half of that, so the
    // fixed sizes cover them; the default branch handles other counts one sample at a time.
    switch (last - first)
    {
        case 1: smoothSideBySide<1>(tremolos + first, values, frames); break;
        case 2: smoothSideBySide<2>(tremolos + first, values, frames); break;
        case 4: smoothSideBySide<4>(tremolos + first, values, frames); break;
        case 8: smoothSideBySide<8>(tremolos + first, values, frames); break;
        default:
            for (int i = 0; i < frames; ++i)
                for (int k = first; k < last; ++k)
                    values[k - first][i] =
                        MatchedBiquad::processSample(tremolos[k].smoothingFilter, values[k - first][i]);
            break;
    }
}

// One voice over a block, scaled by gain and, when given, by its tremolo factors.
void MultiChorus::renderVoice(int k, const double* x, const double* tremolo, double gain, double* y,
                              int frames) noexcept
{
    // The sweep buffer holds one chunk, so frames must not exceed 128.
    double sweep[chunk];
    voices[k].sweepBlock(sweep, frames);
    voices[k].processBlock(x, sweep, y, frames);
    if (tremolo != nullptr)
        for (int i = 0; i < frames; ++i)
            y[i] = y[i] * gain * tremolo[i];
    else
    {
        for (int i = 0; i < frames; ++i)
            y[i] = y[i] * gain;
        // Without factors nextTremoloValues has not run for this voice, so its tremolo oscillator
        // has to be moved on here; doing both would advance it twice.
        holdTremolo(k, frames);
    }
}

// Voice by voice over a chunk, each stage a loop of its own: the sweeps and
// tremolo sines vectorise, and the waveform branch is taken once per block.
void MultiChorus::addVoices(int first, int last, const double* x, double* left, double* right, double gain,
                            double a, int frames) noexcept
{
    const int n = voiceCount;
    const int half = n / 2;
    const bool tremolo = appliedTremolo != 0.0;
    double tremoloValues[maxVoices][chunk];
    if (tremolo)
        nextTremoloValues(first, last, tremoloValues, frames);
    double v[chunk];
    for (int k = first; k < last; ++k)
    {
        // Voices in the first half lean left and the others right, and g is the share that crosses
        // over. It grows towards the middle voices: with n = 8 and full diffusion a is 0.125, so
        // voices 0 to 3 send 0, 0.125, 0.25 and 0.375 to the right, mirrored by voices 7 to 4. The
        // two shares add up to 1, and at zero diffusion nothing crosses.
        const double g = static_cast<double>(k < half ? k : n - 1 - k) * a;
        const double toLeft = k < half ? 1.0 - g : g;
        const double toRight = k < half ? g : 1.0 - g;
        renderVoice(k, x, tremolo ? tremoloValues[k - first] : nullptr, gain, v, frames);
        for (int i = 0; i < frames; ++i)
        {
            left[i] += toLeft * v[i];
            right[i] += toRight * v[i];
        }
    }
}

// Without tremolo depth the factor is 1: the oscillator only keeps time and
// the low-pass sits at its settled state, so a later depth starts from there.
void MultiChorus::holdTremolo(int k, int frames) noexcept
{
    auto& t = tremolos[k];
    t.lfo.advance(frames);
    // At zero depth the oscillator has amplitude 0 and offset 1, so 1 is the constant input the
    // filter would have been fed.
    t.smoothingFilter.x1 = t.smoothingFilter.x2 = t.smoothingFilter.y1 = t.smoothingFilter.y2 = 1.0;
}

void MultiChorus::processActiveMono(const double* input, double* output, int frames)
{
    applyPendingChanges();
    const int n = voiceCount;
    // The wet level is folded into the voice gain, so it is applied once, inside renderVoice.
    const double gain = voiceGain * wetGain;
    const double dry = dryGain;
    double x[chunk];
    double acc[chunk];
    for (int start = 0; start < frames; start += chunk)
    {
        // The last chunk takes what is left: 300 frames run as 128, 128 and 44.
        const int count = std::min(chunk, frames - start);
        for (int i = 0; i < count; ++i)
        {
            // The chunk's input is copied before any of its output is written, so input and output
            // may be the same buffer; the dry signal comes from this copy too.
            x[i] = finiteOrZero(input[start + i]);
            acc[i] = 0.0;
        }
        const bool tremolo = appliedTremolo != 0.0;
        double tremoloValues[maxVoices][chunk];
        if (tremolo)
            nextTremoloValues(0, n, tremoloValues, count);
        double v[chunk];
        for (int k = 0; k < n; ++k)
        {
            renderVoice(k, x, tremolo ? tremoloValues[k] : nullptr, gain, v, count);
            for (int i = 0; i < count; ++i)
                acc[i] += v[i];
        }
        for (int i = 0; i < count; ++i)
        {
            // The filters carry history from sample to sample, so mono uses only channel 0's pair.
            // Diffusion and spread play no part here.
            double y = MatchedBiquad::processSample(highPassFilters[0], acc[i]);
            y = MatchedBiquad::processSample(lowPassFilters[0], y);
            output[start + i] = y + dry * x[i];
        }
    }
    advanceIdleVoices(frames);
}

void MultiChorus::processActiveMonoToStereo(const double* input, double* left, double* right, int frames)
{
    // The same input feeds both halves of the voices, so the stereo image comes from the voices
    // alone.
    processActiveStereo(input, input, left, right, frames);
}

void MultiChorus::processActiveStereo(const double* inputLeft, const double* inputRight, double* left,
                                      double* right, int frames)
{
    applyPendingChanges();
    const int n = voiceCount;
    const double gain = voiceGain * wetGain;
    const double dry = dryGain;
    const double a = diffusion / static_cast<double>(n);
    // The 0.5 belongs to the side signal: a spread of 1 gives back l and r, 0 gives the same sum
    // on both sides, and 2 gives 1.5 l - 0.5 r on the left.
    const double width = spread * 0.5;
    double xl[chunk], xr[chunk], l[chunk], r[chunk];
    for (int start = 0; start < frames; start += chunk)
    {
        const int count = std::min(chunk, frames - start);
        for (int i = 0; i < count; ++i)
        {
            xl[i] = finiteOrZero(inputLeft[start + i]);
            xr[i] = finiteOrZero(inputRight[start + i]);
            l[i] = 0.0;
            r[i] = 0.0;
        }
        // The first half of the voices listens to the left input and the second half to the right,
        // but both calls add into l and r, which is why these are cleared for each chunk.
        addVoices(0, n / 2, xl, l, r, gain, a, count);
        addVoices(n / 2, n, xr, l, r, gain, a, count);
        for (int i = 0; i < count; ++i)
        {
            const double m = (l[i] + r[i]) * 0.5;
            const double s = (l[i] - r[i]) * width;
            double yl = MatchedBiquad::processSample(highPassFilters[0], m + s);
            yl = MatchedBiquad::processSample(lowPassFilters[0], yl);
            double yr = MatchedBiquad::processSample(highPassFilters[1], m - s);
            yr = MatchedBiquad::processSample(lowPassFilters[1], yr);
            left[start + i] = yl + dry * xl[i];
            right[start + i] = yr + dry * xr[i];
        }
    }
    // Runs once for the whole block, after the chunks, to match the frames the active voices have
    // played.
    advanceIdleVoices(frames);
}
} // namespace Corvane
