/*
 * Runs the plate reverb one sample at a time. The input is averaged to mono, delayed, band-limited
 * and diffused, then added to both halves of a loop in which each half feeds the other. Signed
 * taps inside that loop form the left and right outputs, and filtered early reflections and the
 * dry signal are mixed in beside them. The block methods must advance the loop once per sample
 * before they read its taps. Setters keep the control value and derive coefficients from it, while
 * a change of size or rate also recomputes the tap positions that the audio path reads.
 */
#include "effects/reverb/GriesingerPlateReverb.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace Corvane
{
namespace
{
constexpr double twoPi = 2.0 * std::numbers::pi;

// Gives the length a line is built with; 10 ms at 44100 Hz is 441 samples going into samplesFor.
int32 samplesAt(double ms, float rate) noexcept
{
    return DelayLine<double>::samplesFor(ms * static_cast<double>(rate) / 1000.0);
}

void setLine(DelayLine<double>& line, double ms) noexcept
{
    line.setDelayMs(static_cast<float>(ms));
}
} // namespace

// With w = 2 pi hz / rate, a is w / (w + 1) and b is the remainder, so a constant input passes at
// unity gain. For 22050 Hz at a rate of 44100, w is pi, a about 0.759 and b about 0.241, so the
// default low-pass still smooths a little.
void GriesingerPlateReverb<double>::OnePole::setCutoff(double hz) noexcept
{
    const double w = twoPi * hz / static_cast<double>(rate);
    a = w / (w + 1.0);
    b = 1.0 - a;
}

// Keeps the cut-off in Hz across a rate change by solving setCutoff backwards: hz = a / (1 - a) *
// rate / (2 pi). The old rate has to stay in place until hz is known, which is why it is replaced
// only afterwards.
void GriesingerPlateReverb<double>::OnePole::rescale(float fs) noexcept
{
    // An a of exactly 1 would make 1 - a zero in the division below.
    const double g = a < 1.0 ? a : 0.999999;
    const auto hz = static_cast<float>(g / ((1.0 - g) * twoPi / static_cast<double>(rate)));
    rate = fs;
    setCutoff(static_cast<double>(hz));
}

// config is the first member, so the initialisers after it read the stored configuration and not
// the parameter that was moved from.
GriesingerPlateReverb<double>::GriesingerPlateReverb(Configuration configuration, float sampleRate)
    : config(std::move(configuration)),
      oscillator(config.waveform, config.modulationRateScale * 0.1, sampleRate, config.modulationDepthScale, 0.5),
      preDelay(sampleRate, samplesAt(config.preDelayMs, sampleRate)),
      L1(sampleRate, samplesAt(config.tankDelaysMs[0], sampleRate)),
      L2(sampleRate, samplesAt(config.tankDelaysMs[1], sampleRate)),
      R1(sampleRate, samplesAt(config.tankDelaysMs[2], sampleRate)),
      R2(sampleRate, samplesAt(config.tankDelaysMs[3], sampleRate)),
      tankAllPasses {&lm, &la, &rm, &ra},
      lm(sampleRate, samplesAt(config.tankAllPassDelaysMs[LM], sampleRate), config.tankAllPassGains[LM]),
      la(sampleRate, samplesAt(config.tankAllPassDelaysMs[LA], sampleRate), config.tankAllPassGains[LA]),
      rm(sampleRate, samplesAt(config.tankAllPassDelaysMs[RM], sampleRate), config.tankAllPassGains[RM]),
      ra(sampleRate, samplesAt(config.tankAllPassDelaysMs[RA], sampleRate), config.tankAllPassGains[RA]),
      hpRate(sampleRate)
{
    // The early lines are built for 44100 Hz, so only another rate needs this. It precedes the
    // addTap calls, which turn milliseconds into samples at the line's current rate: 19.7 ms
    // becomes 945.6 samples at 48000 Hz.
    if (sampleRate != 44100.0f)
    {
        earlyLeft.setSampleRate(sampleRate);
        earlyRight.setSampleRate(sampleRate);
    }
    setLine(preDelay, config.preDelayMs);
    setLine(L1, config.tankDelaysMs[0]);
    setLine(L2, config.tankDelaysMs[1]);
    setLine(R1, config.tankDelaysMs[2]);
    setLine(R2, config.tankDelaysMs[3]);
    // Room for the longest pre-delay, so the control never reallocates.
    preDelay.setMaximumDelay(samplesAt(maximumPreDelayMs, sampleRate) + 1);

    // High-pass coefficient 1 / (w + 1) for 10 Hz, about 0.9986 at 44100 Hz.
    hpC = 1.0 / (twoPi * 10.0 / static_cast<double>(sampleRate) + 1.0);
    lp.rate = sampleRate;
    lp.setCutoff(22050.0);
    for (auto* d : {&dampLeft, &dampRight})
    {
        d->a = 0.0005;
        d->b = 0.9995;
        d->rate = sampleRate;
    }
    // By the formula in setCutoff this pair is a cut-off of about 1000 Hz at 44100 Hz. The rate is
    // stored beside it because rescale needs both to recover the frequency.
    for (auto* e : {&earlyFilterLeft, &earlyFilterRight})
    {
        e->a = 0.12470798082478986;
        e->b = 0.8752920191752102;
        e->rate = 44100.0f;
    }

    // Unlike the tank all-passes, the diffusers are default-constructed, so their rate, room,
    // length and gain are all set here.
    for (int k = 0; k < 4; ++k)
    {
        AllPassFilter<double>& d = diffusers[k];
        d.setSampleRate(sampleRate);
        d.delayLine.setMaximumDelay(samplesAt(config.diffuserDelaysMs[k], sampleRate));
        d.delayLine.setDelaySamples(samplesAt(config.diffuserDelaysMs[k], sampleRate));
        setLine(d.delayLine, config.diffuserDelaysMs[k]);
        d.setGain(config.diffuserGains[k]);
        setLine(tankAllPasses[k]->delayLine, config.tankAllPassDelaysMs[k]);
    }

    updateTapPositions(sampleRate);
    // Stops at the shorter list, so a time without a gain, or a gain without a time, is ignored.
    for (std::size_t i = 0; i < config.earlyLeftMs.size() && i < config.earlyLeftGains.size(); ++i)
        earlyLeft.addTap(config.earlyLeftMs[i], config.earlyLeftGains[i]);
    for (std::size_t i = 0; i < config.earlyRightMs.size() && i < config.earlyRightGains.size(); ++i)
        earlyRight.addTap(config.earlyRightMs[i], config.earlyRightGains[i]);
}

// Without a feed-forward term the modulated all-pass is a comb that peaks at
// 1 / (1 - |g|); with the decay applied twice per half-trip the tank's loop
// gain there is time^2 / (1 - |g|). Its gain is held where that stays below 1,
// so no setting makes the tail grow.
void GriesingerPlateReverb<double>::updateModulatedGains() noexcept
{
    // With time at 0.5 the limit is 1 - 0.25 / 0.9, about 0.72, and a density of 0.7 passes
    // unchanged. With time at 0.8 it drops to about 0.29, which brings the loop gain to 0.64 /
    // 0.71 = 0.9. From a time of about 0.95 upwards the limit is 0. density itself is not altered,
    // so lowering the decay brings the requested gain back.
    const double limit = std::max(0.0, 1.0 - time * time / maximumLoopGain);
    const double g = std::min(density, limit);
    lm.setGain(-g);
    rm.setGain(-g);
}

// Output taps stay fractional because they are read by interpolation, while excursion and the two
// bases go through samplesFor. It reads size, so size must be current before the call.
void GriesingerPlateReverb<double>::updateTapPositions(float rate) noexcept
{
    const double r = static_cast<double>(rate);
    for (int k = 0; k < 14; ++k)
        taps[k] = std::max(0.0, config.outputTapsMs[k] * size * r / 1000.0);
    excursion = DelayLine<double>::samplesFor(config.modulationExcursionMs * size * r / 1000.0);
    // The sweep is centred one excursion short of the all-pass length, so an oscillator value of 1
    // reads exactly at that length and not past it.
    baseLeft = DelayLine<double>::samplesFor(config.tankAllPassDelaysMs[LM] * size * r / 1000.0) - excursion;
    baseRight = DelayLine<double>::samplesFor(config.tankAllPassDelaysMs[RM] * size * r / 1000.0) - excursion;
}

// Scales the tank all-passes, the diffusers and, through updateTapPositions, the output taps and
// the sweep. L1, L2, R1 and R2 keep their lengths. Each length starts from the configured
// milliseconds, so repeated calls do not accumulate.
void GriesingerPlateReverb<double>::setSize(double scale)
{
    for (int k = 0; k < 4; ++k)
    {
        auto& line = tankAllPasses[k]->delayLine;
        const double ms = config.tankAllPassDelaysMs[k] * scale;
        line.setDelaySamples(samplesAt(ms, line.getSampleRate()));
        line.setDelayMs(static_cast<float>(ms));
    }
    for (int k = 0; k < 4; ++k)
    {
        auto& line = diffusers[k].delayLine;
        const double ms = config.diffuserDelaysMs[k] * scale;
        line.setDelaySamples(samplesAt(ms, line.getSampleRate()));
        line.setDelayMs(static_cast<float>(ms));
    }
    size = scale;
    updateTapPositions(oscillator.getSampleRate());
}

// Stores the control and refreshes whatever depends on it; an unknown type changes nothing.
void GriesingerPlateReverb<double>::setParameter(int type, double value)
{
    switch (type)
    {
        case preDelayType:
            // Values below 5 ms are raised to 5, and getParameter reports the raised value. Room
            // for maximumPreDelayMs is reserved in advance.
            preDelayMs = std::max(5.0, value);
            preDelay.setDelayMs(static_cast<float>(preDelayMs));
            break;
        case earlyReflectionsType:
            earlyLevel = value;
            break;
        case highPassType:
            highPassHz = value;
            hpC = 1.0 / (static_cast<double>(static_cast<float>(value)) * twoPi / static_cast<double>(hpRate) + 1.0);
            break;
        case lowPassType:
        {
            lowPassHz = value;
            // One cut-off drives the tank input and both early-reflection filters, each of which
            // converts it with its own rate.
            const auto hz = static_cast<double>(static_cast<float>(value));
            lp.setCutoff(hz);
            earlyFilterLeft.setCutoff(hz);
            earlyFilterRight.setCutoff(hz);
            break;
        }
        case decayType:
        {
            time = value;
            // The second all-pass of each half follows the decay within 0.25 to 0.5: 0.05 gives
            // 0.25, 0.2 gives 0.35 and 0.5 gives 0.5. time is stored before updateModulatedGains,
            // which reads it.
            const double g = std::max(0.25, std::min(0.5, value + 0.15));
            la.setGain(g);
            ra.setGain(g);
            updateModulatedGains();
            break;
        }
        case dampingType:
        {
            // The requested value is kept for getParameter, and only the filter uses the capped
            // one: 1.0 reads back as 1.0 but runs with b = 0.9995 and a = 0.0005.
            damping = value;
            // At 1 the low-pass would hold its last value for ever: a tail that never ends.
            const double held = std::min(value, maximumDamping);
            for (auto* d : {&dampLeft, &dampRight})
            {
                d->a = 1.0 - held;
                d->b = held;
            }
            break;
        }
        case densityType:
            density = value;
            updateModulatedGains();
            break;
        case sizeType:
            setSize(value);
            break;
        case modulationDepthType:
            modulationDepth = value;
            oscillator.setAmplitude(value * 0.5);
            break;
        case modulationRateType:
            modulationRate = value;
            oscillator.setFrequency(value * config.modulationRateScale);
            break;
        case dryType:
            dry = value;
            break;
        case wetType:
            wet = value;
            break;
        default:
            break;
    }
}

// Returns the control as stored, not the coefficient in force, so a density held down by the decay
// still reads back as requested. An unknown type gives 0.
double GriesingerPlateReverb<double>::getParameter(int type) const noexcept
{
    switch (type)
    {
        case preDelayType: return preDelayMs;
        case earlyReflectionsType: return earlyLevel;
        case highPassType: return highPassHz;
        case lowPassType: return lowPassHz;
        case decayType: return time;
        case dampingType: return damping;
        case densityType: return density;
        case sizeType: return size;
        case modulationDepthType: return modulationDepth;
        case modulationRateType: return modulationRate;
        case dryType: return dry;
        case wetType: return wet;
        default: return 0.0;
    }
}

// Every line and filter moves to the new rate with its time or cut-off kept, then the history is
// cleared, since samples stored at the old rate would play back at the wrong speed.
void GriesingerPlateReverb<double>::setSampleRate(float fs)
{
    oscillator.setSampleRate(fs);
    earlyLeft.setSampleRate(fs);
    earlyRight.setSampleRate(fs);
    for (auto* line : {&preDelay, &L1, &L2, &R1, &R2})
        line->setSampleRate(fs);
    for (auto& d : diffusers)
        d.setSampleRate(fs);
    for (auto* a : tankAllPasses)
        a->setSampleRate(fs);
    preDelay.setMaximumDelay(samplesAt(maximumPreDelayMs, fs) + 1);

    // Recovers the high-pass frequency from hpC = 1 / (w + 1), so w = (1 - c) / c; 0.9986 at 44100
    // Hz returns about 10 Hz. This needs the old hpRate, so hpRate is overwritten only on the next
    // step. The floor on c avoids a division by zero.
    const double c = hpC > 0.0 ? hpC : 1e-6;
    const auto hz = static_cast<float>((1.0 - c) / (c * twoPi / static_cast<double>(hpRate)));
    hpRate = fs;
    hpC = 1.0 / (static_cast<double>(hz) * twoPi / static_cast<double>(fs) + 1.0);
    for (auto* f : {&lp, &dampLeft, &dampRight, &earlyFilterLeft, &earlyFilterRight})
        f->rescale(fs);

    updateTapPositions(fs);
    reset();
}

// Clears signal history only; controls, coefficients and delay lengths survive.
void GriesingerPlateReverb<double>::reset()
{
    oscillator.reset();
    earlyLeft.reset();
    earlyRight.reset();
    for (auto* line : {&preDelay, &L1, &L2, &R1, &R2})
        line->clear();
    hpPrevIn = hpPrevOut = 0.0;
    for (auto* f : {&lp, &dampLeft, &dampRight, &earlyFilterLeft, &earlyFilterRight})
        f->state = 0.0;
    for (auto& d : diffusers)
        d.reset();
    for (auto* a : tankAllPasses)
        a->reset();
}

// Advances the whole network by one sample. The output getters read what this leaves in the lines,
// so they belong after it.
inline void GriesingerPlateReverb<double>::processTank(double left, double right) noexcept
{
    const double m = oscillator.nextValue();
    const double q = preDelay.processSample((left + right) * 0.5);
    const double y = lp.process(q);
    // One-pole high-pass: a constant input makes y - hpPrevIn zero, and the output then decays by
    // hpC each sample.
    const double h = (hpPrevOut + y - hpPrevIn) * hpC;
    hpPrevIn = y;
    hpPrevOut = h;
    double d = h;
    for (auto& diffuser : diffusers)
        d = diffuser.tick(d);

    // The halves cross here, left fed by R2 and right by L2. Both are read before either half
    // writes, otherwise the right half would see L2 already one sample ahead.
    const double inL = d + time * R2.read();
    const double inR = d + time * L2.read();
    const double modulation = static_cast<double>(excursion) * m;

    // The modulated all-passes are read at a swept tap, without a feed-forward term.
    lm.delayLine.processSample(inL - lm.getGain() * lm.delayLine.read());
    // The gain of lm is normally negative, so the subtraction above adds feedback. With an
    // excursion of 24 and m at 0.5, this reads 12 samples beyond baseLeft.
    const double ml = lm.delayLine.readInterpolated(static_cast<double>(baseLeft) + modulation);
    // The decay acts once on the way into la and again when the other half reads L2, so a
    // half-trip is scaled by time squared: 0.25 at 0.5.
    const double zl = dampLeft.process(L1.processSample(ml));
    L2.processSample(la.tick(zl * time));

    rm.delayLine.processSample(inR - rm.getGain() * rm.delayLine.read());
    const double mr = rm.delayLine.readInterpolated(static_cast<double>(baseRight) + modulation);
    const double zr = dampRight.process(R1.processSample(mr));
    R2.processSample(ra.tick(zr * time));
}

// Mixes seven taps without advancing any line. R1 and R2 enter with a plus, the left half and ra
// with a minus.
inline double GriesingerPlateReverb<double>::getLeftOutput() const noexcept
{
    return outputScale * (R1.readInterpolated(taps[0]) + R1.readInterpolated(taps[1]) -
                          ra.delayLine.readInterpolated(taps[2]) + R2.readInterpolated(taps[3]) -
                          L1.readInterpolated(taps[4]) - la.delayLine.readInterpolated(taps[5]) -
                          L2.readInterpolated(taps[6]));
}

// Mirror image of the left output: the same signs with the halves exchanged, using taps 7 to 13.
inline double GriesingerPlateReverb<double>::getRightOutput() const noexcept
{
    return outputScale * (L1.readInterpolated(taps[7]) + L1.readInterpolated(taps[8]) -
                          la.delayLine.readInterpolated(taps[9]) + L2.readInterpolated(taps[10]) -
                          R1.readInterpolated(taps[11]) - ra.delayLine.readInterpolated(taps[12]) -
                          R2.readInterpolated(taps[13]));
}

// The tank receives half of u, as the right input is 0, and both outputs are summed into one
// channel. u is read before out is written, so the two buffers may be the same.
void GriesingerPlateReverb<double>::processMono(const double* in, double* out, int n) noexcept
{
    for (int i = 0; i < n; ++i)
    {
        const double u = in[i];
        // Runs even at an early level of 0, so the line already holds recent input when the level
        // is raised.
        const double eL = early(earlyLeft, earlyFilterLeft, u);
        const double eR = early(earlyRight, earlyFilterRight, u);
        processTank(u, 0.0);
        out[i] = wet * (earlyLevel * eL + getLeftOutput() + getRightOutput() + earlyLevel * eR) + dry * u;
    }
}

void GriesingerPlateReverb<double>::processMonoToStereo(const double* in, double* outL, double* outR, int n) noexcept
{
    for (int i = 0; i < n; ++i)
    {
        const double u = in[i];
        const double eL = early(earlyLeft, earlyFilterLeft, u);
        const double eR = early(earlyRight, earlyFilterRight, u);
        // Passing u twice makes the average u itself, so the tank is fed at full level here.
        processTank(u, u);
        outL[i] = wet * (earlyLevel * eL + getLeftOutput()) + dry * u;
        outR[i] = wet * (earlyLevel * eR + getRightOutput()) + dry * u;
    }
}

void GriesingerPlateReverb<double>::processStereo(const double* inL, const double* inR, double* outL, double* outR,
                                                  int n) noexcept
{
    for (int i = 0; i < n; ++i)
    {
        // Both inputs are copied before either output is written, so processing in place works
        // even with the channels swapped.
        const double l = inL[i];
        const double r = inR[i];
        const double eL = early(earlyLeft, earlyFilterLeft, l);
        const double eR = early(earlyRight, earlyFilterRight, r);
        processTank(l, r);
        outL[i] = wet * (earlyLevel * eL + getLeftOutput()) + dry * l;
        outR[i] = wet * (earlyLevel * eR + getRightOutput()) + dry * r;
    }
}
} // namespace Corvane
