#include "dsp/transposer/RollersPitchShifter.h"

#include "core/memory/AlignedMemory.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <xmmintrin.h>

// The eight-lane helpers are always inlined into their callers, so no
// vector crosses a call boundary whatever the caller's instruction set.
#pragma GCC diagnostic ignored "-Wpsabi"

namespace Corvane
{
namespace
{
typedef float Lanes4 __attribute__((vector_size(16)));
typedef float Lanes8 __attribute__((vector_size(32)));

constexpr int32 allpassSections = 8;
constexpr float realChain[allpassSections] = { 0.9995336f, 0.9970231f, 0.9911841f, 0.9755971f,
                                               0.9338894f, 0.8275594f, 0.5909579f, 0.2198521f };
constexpr float imaginaryChain[allpassSections] = { 0.9984784f, 0.9947861f, 0.9852872f, 0.9597163f,
                                                    0.8924666f, 0.7296724f, 0.4132008f, 0.06199008f };
constexpr int32 maximumSections = 8;

__attribute__((always_inline)) inline Lanes4 load4(const float* p) noexcept
{
    Lanes4 v;
    std::memcpy(&v, p, sizeof(v));
    return v;
}

__attribute__((always_inline)) inline void store4(float* p, Lanes4 v) noexcept
{
    std::memcpy(p, &v, sizeof(v));
}

__attribute__((always_inline)) inline Lanes8 join(Lanes4 lo, Lanes4 hi) noexcept
{
    return Lanes8 { lo[0], lo[1], lo[2], lo[3], hi[0], hi[1], hi[2], hi[3] };
}

__attribute__((always_inline)) inline Lanes4 lowHalf(Lanes8 v) noexcept
{
    return Lanes4 { v[0], v[1], v[2], v[3] };
}

__attribute__((always_inline)) inline Lanes4 highHalf(Lanes8 v) noexcept
{
    return Lanes4 { v[4], v[5], v[6], v[7] };
}

/** One group's bands for n samples: the real and imaginary banks run side by
    side in eight lanes, the cascade's b0 gains are applied once after it,
    the modulated bands are added into four-lane sums, and the analytic
    pair's phase advance is accumulated for the frequency tracking. */
__attribute__((always_inline)) inline void runGroup(BandPassSection* realSections, BandPassSection* imagSections,
                                                    int32 numSections, FrequencyShifter& shifter,
                                                    const float* gains, const float* re, const float* im,
                                                    float* laneSum, int32 n) noexcept
{
    Lanes8 a1[maximumSections], a2[maximumSections], w1[maximumSections], w2[maximumSections];
    Lanes4 scale = Lanes4 {} + 1.0f;
    for (int32 s = 0; s < numSections; ++s)
    {
        a1[s] = join(load4(realSections[s].a1), load4(imagSections[s].a1));
        a2[s] = join(load4(realSections[s].a2), load4(imagSections[s].a2));
        w1[s] = join(load4(realSections[s].w1), load4(imagSections[s].w1));
        w2[s] = join(load4(realSections[s].w2), load4(imagSections[s].w2));
        scale *= load4(realSections[s].b0);
    }
    const Lanes4 mix = load4(gains);
    Lanes4 sine = load4(shifter.sine);
    Lanes4 cosine = load4(shifter.cosine);
    const Lanes4 stepSine = load4(shifter.stepSine);
    const Lanes4 stepCosine = load4(shifter.stepCosine);
    Lanes4 previousU = load4(shifter.previousU);
    Lanes4 previousV = load4(shifter.previousV);
    Lanes4 crossRe = load4(shifter.crossRe);
    Lanes4 crossIm = load4(shifter.crossIm);
    const Lanes4 decay = Lanes4 {} + shifter.trackingDecay;

    for (int32 i = 0; i < n; ++i)
    {
        Lanes8 x = join(Lanes4 {} + re[i], Lanes4 {} + im[i]);
        for (int32 s = 0; s < numSections; ++s)
        {
            const Lanes8 w = (x - a2[s] * w2[s]) - a1[s] * w1[s];
            x = w - w2[s];
            w2[s] = w1[s];
            w1[s] = w;
        }
        const Lanes4 u = lowHalf(x) * scale;
        const Lanes4 v = highHalf(x) * scale;
        Lanes4 sum = load4(laneSum + 4 * i);
        sum += mix * (u * cosine + v * sine);
        store4(laneSum + 4 * i, sum);
        crossRe = crossRe * decay + (u * previousU + v * previousV);
        crossIm = crossIm * decay + (u * previousV - v * previousU);
        previousU = u;
        previousV = v;
        const Lanes4 nextSine = sine * stepCosine + cosine * stepSine;
        cosine = cosine * stepCosine - sine * stepSine;
        sine = nextSine;
    }

    for (int32 s = 0; s < numSections; ++s)
    {
        store4(realSections[s].w1, lowHalf(w1[s]));
        store4(imagSections[s].w1, highHalf(w1[s]));
        store4(realSections[s].w2, lowHalf(w2[s]));
        store4(imagSections[s].w2, highHalf(w2[s]));
    }
    store4(shifter.sine, sine);
    store4(shifter.cosine, cosine);
    store4(shifter.previousU, previousU);
    store4(shifter.previousV, previousV);
    store4(shifter.crossRe, crossRe);
    store4(shifter.crossIm, crossIm);
    shifter.pending += n;
}

void runGroupsPortable(FilterBank& realBank, FilterBank& imagBank, FrequencyShifter* const* shifters,
                       const float* gains, const float* re, const float* im, float* laneSum, int32 n) noexcept
{
    for (int32 g = 0; g < realBank.getNumGroups(); ++g)
        runGroup(realBank.getSections(g), imagBank.getSections(g), realBank.getNumSections(), *shifters[g],
                 gains + 4 * g, re, im, laneSum, n);
}

__attribute__((target("avx2,fma"))) void runGroupsWide(FilterBank& realBank, FilterBank& imagBank,
                                                        FrequencyShifter* const* shifters, const float* gains,
                                                        const float* re, const float* im, float* laneSum,
                                                        int32 n) noexcept
{
    for (int32 g = 0; g < realBank.getNumGroups(); ++g)
        runGroup(realBank.getSections(g), imagBank.getSections(g), realBank.getNumSections(), *shifters[g],
                 gains + 4 * g, re, im, laneSum, n);
}
} // namespace

RollersPitchShifter::RollersPitchShifter(float r, int32 numBands, int32 numSections, float minimumBandwidth,
                                         float fs)
    : bands(numBands - numBands % 4),
      groups(numBands / 4),
      ratio(r),
      sampleRate(fs),
      realBank(3.0f / std::min(1.0f, r), 11757.0f / std::max(1.0f, r), numBands,
               std::min(numSections, maximumSections), minimumBandwidth, fs),
      imaginaryBank(3.0f / std::min(1.0f, r), 11757.0f / std::max(1.0f, r), numBands,
                    std::min(numSections, maximumSections), minimumBandwidth, fs)
{
    useWideVectors = wideVectorsAllowed && __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
    bandGains = allocateAligned<float>(static_cast<std::size_t>(std::max(bands, 4)));
    bandLevels = allocateAligned<float>(static_cast<std::size_t>(std::max(bands, 4)));
    for (int32 g = 0; g < groups; ++g)
    {
        float centres[4], lows[4], highs[4];
        for (int32 lane = 0; lane < 4; ++lane)
        {
            centres[lane] = realBank.getCentre(4 * g + lane);
            lows[lane] = realBank.getLowEdge(4 * g + lane);
            highs[lane] = realBank.getHighEdge(4 * g + lane);
        }
        shifters.add(new FrequencyShifter(centres, lows, highs, r, fs, blockSize));
    }
    allocateBuffers(blockSize);
    updateGains();
    reset();
}

RollersPitchShifter::~RollersPitchShifter()
{
    releaseBuffers();
    freeAligned(bandGains);
    freeAligned(bandLevels);
}

void RollersPitchShifter::releaseBuffers() noexcept
{
    freeAligned(realPart);
    freeAligned(imaginaryPart);
    freeAligned(laneSum);
    realPart = imaginaryPart = laneSum = nullptr;
}

void RollersPitchShifter::allocateBuffers(int32 n)
{
    releaseBuffers();
    realPart = allocateAligned<float>(static_cast<std::size_t>(n));
    imaginaryPart = allocateAligned<float>(static_cast<std::size_t>(n));
    laneSum = allocateAligned<float>(static_cast<std::size_t>(4 * n));
}

void RollersPitchShifter::updateGains() noexcept
{
    const float nyquist = 0.5f * sampleRate;
    for (int32 g = 0; g < groups; ++g)
        for (int32 lane = 0; lane < 4; ++lane)
        {
            // A band whose upper edge could be moved past half the sample
            // rate would fold back as an inharmonic alias: it is muted instead.
            const int32 band = 4 * g + lane;
            const bool aliases = realBank.getHighEdge(band) + shifters[g]->getHighestShift(lane) >= nyquist;
            bandGains[band] = aliases ? 0.0f : outputGain;
        }
}

int32 RollersPitchShifter::loudestNear(int32 band) const noexcept
{
    int32 p = band;
    while (true)
    {
        const float here = bandLevels[p];
        const float below = p > 0 ? bandLevels[p - 1] : -1.0f;
        const float above = p + 1 < bands ? bandLevels[p + 1] : -1.0f;
        if (above > here && above >= below)
            ++p;
        else if (below > here)
            --p;
        else
            return p;
    }
}

void RollersPitchShifter::renormaliseOscillators() noexcept
{
    for (int32 g = 0; g < groups; ++g)
        shifters[g]->renormalise();
    for (int32 band = 0; band < bands; ++band)
        bandLevels[band] = shifters[band / 4]->getLevel(band % 4);

    // A band whose levels climb to a louder one carries that band's partial:
    // it runs at the leader's increment, plus a pull that closes half the
    // phase gap by the next renormalisation. No phase ever jumps.
    constexpr double pull = 0.5 / renormalisePeriod;
    const double twoPi = 2.0 * 3.14159265358979323846;
    for (int32 band = 0; band < bands; ++band)
    {
        const int32 leader = loudestNear(band);
        if (leader == band)
            continue;
        const FrequencyShifter& lead = *shifters[leader / 4];
        FrequencyShifter& own = *shifters[band / 4];
        const double gap = std::remainder(lead.getPhase(leader % 4) - own.getPhase(band % 4), twoPi);
        own.steer(band % 4, lead.getIncrement(leader % 4) + pull * gap);
    }
}

void RollersPitchShifter::setRatio(float r) noexcept
{
    ratio = r;
    for (int32 g = 0; g < groups; ++g)
        shifters[g]->setRatio(r);
    updateGains();
}

void RollersPitchShifter::setSampleRate(float fs) noexcept
{
    if (fs == sampleRate)
        return;
    sampleRate = fs;
    realBank.setSampleRate(fs);
    imaginaryBank.setSampleRate(fs);
    for (int32 g = 0; g < groups; ++g)
        shifters[g]->setSampleRate(fs);
    updateGains();
}

void RollersPitchShifter::setMaximumBlockSize(int32 n)
{
    if (n == blockSize || n <= 0)
        return;
    if (n > blockSize)
        allocateBuffers(n);
    blockSize = n;
    for (int32 g = 0; g < groups; ++g)
        shifters[g]->setBlockSize(n);
}

void RollersPitchShifter::reset() noexcept
{
    std::memset(allpassState, 0, sizeof(allpassState));
    realBank.reset();
    imaginaryBank.reset();
    for (int32 g = 0; g < groups; ++g)
        shifters[g]->reset();
    sinceRenormalised = 0;
}

void RollersPitchShifter::runAllpassPair(const float* in, int32 n) noexcept
{
    // State: per section w[t-1], w[t-2]; the real chain's one-sample delay last.
    float* realState = allpassState;
    float* imagState = allpassState + 2 * allpassSections;
    float& delayed = allpassState[4 * allpassSections];
    for (int32 i = 0; i < n; ++i)
    {
        float a = in[i];
        float b = in[i];
        for (int32 s = 0; s < allpassSections; ++s)
        {
            const float ya = -realChain[s] * a + realState[2 * s + 1];
            realState[2 * s + 1] = realState[2 * s];
            realState[2 * s] = a + realChain[s] * ya;
            a = ya;
            const float yb = -imaginaryChain[s] * b + imagState[2 * s + 1];
            imagState[2 * s + 1] = imagState[2 * s];
            imagState[2 * s] = b + imaginaryChain[s] * yb;
            b = yb;
        }
        realPart[i] = delayed;
        delayed = a;
        imaginaryPart[i] = b;
    }
}

void RollersPitchShifter::process(const float* in, float* out, int32 n) noexcept
{
    // Decaying band states must not fall into denormals, which run many
    // times slower: flush them to zero for the duration of the call.
    const unsigned int savedControl = _mm_getcsr();
    _mm_setcsr(savedControl | 0x8040u);
    for (int32 done = 0; done < n;)
    {
        const int32 piece = std::min({ n - done, blockSize, renormalisePeriod - sinceRenormalised });
        processPiece(in + done, out + done, piece);
        done += piece;
        sinceRenormalised += piece;
        if (sinceRenormalised == renormalisePeriod)
        {
            renormaliseOscillators();
            sinceRenormalised = 0;
        }
    }
    _mm_setcsr(savedControl);
}

void RollersPitchShifter::processPiece(const float* in, float* out, int32 n) noexcept
{
    runAllpassPair(in, n);
    std::memset(laneSum, 0, sizeof(float) * 4 * static_cast<std::size_t>(n));
    FrequencyShifter* const* oscillators = shifters.begin();
    if (useWideVectors)
        runGroupsWide(realBank, imaginaryBank, oscillators, bandGains, realPart, imaginaryPart, laneSum, n);
    else
        runGroupsPortable(realBank, imaginaryBank, oscillators, bandGains, realPart, imaginaryPart, laneSum, n);
    for (int32 i = 0; i < n; ++i)
        out[i] = (laneSum[4 * i] + laneSum[4 * i + 1]) + (laneSum[4 * i + 2] + laneSum[4 * i + 3]);
}
} // namespace Corvane
