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
template <int32 fixedSections>
__attribute__((always_inline)) inline void runGroup(BandPassSection* realSections, BandPassSection* imagSections,
                                                    int32 sectionCount, FrequencyShifter& shifter,
                                                    const float* gains, const float* lanes, float* laneSum,
                                                    int32 n) noexcept
{
    // The transposer's four sections get a fully unrolled cascade.
    const int32 numSections = fixedSections > 0 ? fixedSections : sectionCount;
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
        Lanes8 x;
        std::memcpy(&x, lanes + 8 * i, sizeof(x));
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

__attribute__((always_inline)) inline void runAllGroups(FilterBank& realBank, FilterBank& imagBank,
                                                        FrequencyShifter* const* shifters, const float* gains,
                                                        const float* lanes, float* laneSum, int32 n) noexcept
{
    const int32 sections = realBank.getNumSections();
    for (int32 g = 0; g < realBank.getNumGroups(); ++g)
    {
        if (sections == 4)
            runGroup<4>(realBank.getSections(g), imagBank.getSections(g), 4, *shifters[g], gains + 4 * g, lanes,
                        laneSum, n);
        else
            runGroup<0>(realBank.getSections(g), imagBank.getSections(g), sections, *shifters[g], gains + 4 * g,
                        lanes, laneSum, n);
    }
}

void runGroupsPortable(FilterBank& realBank, FilterBank& imagBank, FrequencyShifter* const* shifters,
                       const float* gains, const float* lanes, float* laneSum, int32 n) noexcept
{
    runAllGroups(realBank, imagBank, shifters, gains, lanes, laneSum, n);
}

__attribute__((target("avx2,fma"))) void runGroupsWide(FilterBank& realBank, FilterBank& imagBank,
                                                        FrequencyShifter* const* shifters, const float* gains,
                                                        const float* lanes, float* laneSum, int32 n) noexcept
{
    runAllGroups(realBank, imagBank, shifters, gains, lanes, laneSum, n);
}

typedef float Lanes16 __attribute__((vector_size(64)));

/** Two groups at once in sixteen lanes (real bank of both, then imaginary
    bank of both), for processors with 32 vector registers: every state and
    coefficient of the four-section cascades stays in a register. */
__attribute__((target("avx512f,avx512vl,avx2,fma"))) inline void runGroupPair(
    BandPassSection* realA, BandPassSection* imagA, BandPassSection* realB, BandPassSection* imagB,
    FrequencyShifter& shifterA, FrequencyShifter& shifterB, const float* gains, const float* lanes, float* laneSum,
    int32 n) noexcept
{
    constexpr int32 sections = 4;
    auto join16 = [](const float* a, const float* b, const float* c, const float* d) {
        Lanes16 v;
        std::memcpy(reinterpret_cast<float*>(&v), a, 16);
        std::memcpy(reinterpret_cast<float*>(&v) + 4, b, 16);
        std::memcpy(reinterpret_cast<float*>(&v) + 8, c, 16);
        std::memcpy(reinterpret_cast<float*>(&v) + 12, d, 16);
        return v;
    };
    auto join8 = [](const float* a, const float* b) {
        Lanes8 v;
        std::memcpy(reinterpret_cast<float*>(&v), a, 16);
        std::memcpy(reinterpret_cast<float*>(&v) + 4, b, 16);
        return v;
    };
    auto split8 = [](Lanes8 v, float* a, float* b) {
        std::memcpy(a, reinterpret_cast<const float*>(&v), 16);
        std::memcpy(b, reinterpret_cast<const float*>(&v) + 4, 16);
    };
    Lanes16 a1[sections], a2[sections], w1[sections], w2[sections];
    Lanes8 scale = Lanes8 {} + 1.0f;
    for (int32 s = 0; s < sections; ++s)
    {
        a1[s] = join16(realA[s].a1, realB[s].a1, imagA[s].a1, imagB[s].a1);
        a2[s] = join16(realA[s].a2, realB[s].a2, imagA[s].a2, imagB[s].a2);
        w1[s] = join16(realA[s].w1, realB[s].w1, imagA[s].w1, imagB[s].w1);
        w2[s] = join16(realA[s].w2, realB[s].w2, imagA[s].w2, imagB[s].w2);
        scale *= join8(realA[s].b0, realB[s].b0);
    }
    Lanes8 mix;
    std::memcpy(&mix, gains, sizeof(mix));
    Lanes8 sine = join8(shifterA.sine, shifterB.sine);
    Lanes8 cosine = join8(shifterA.cosine, shifterB.cosine);
    const Lanes8 stepSine = join8(shifterA.stepSine, shifterB.stepSine);
    const Lanes8 stepCosine = join8(shifterA.stepCosine, shifterB.stepCosine);
    Lanes8 previousU = join8(shifterA.previousU, shifterB.previousU);
    Lanes8 previousV = join8(shifterA.previousV, shifterB.previousV);
    Lanes8 crossRe = join8(shifterA.crossRe, shifterB.crossRe);
    Lanes8 crossIm = join8(shifterA.crossIm, shifterB.crossIm);
    const Lanes8 decay = Lanes8 {} + shifterA.trackingDecay;

    for (int32 i = 0; i < n; ++i)
    {
        Lanes16 x;
        std::memcpy(&x, lanes + 16 * i, sizeof(x));
        for (int32 s = 0; s < sections; ++s)
        {
            const Lanes16 w = (x - a2[s] * w2[s]) - a1[s] * w1[s];
            x = w - w2[s];
            w2[s] = w1[s];
            w1[s] = w;
        }
        const Lanes8 u = Lanes8 { x[0], x[1], x[2], x[3], x[4], x[5], x[6], x[7] } * scale;
        const Lanes8 v = Lanes8 { x[8], x[9], x[10], x[11], x[12], x[13], x[14], x[15] } * scale;
        Lanes8 sum;
        std::memcpy(&sum, laneSum + 8 * i, sizeof(sum));
        sum += mix * (u * cosine + v * sine);
        std::memcpy(laneSum + 8 * i, &sum, sizeof(sum));
        crossRe = crossRe * decay + (u * previousU + v * previousV);
        crossIm = crossIm * decay + (u * previousV - v * previousU);
        previousU = u;
        previousV = v;
        const Lanes8 nextSine = sine * stepCosine + cosine * stepSine;
        cosine = cosine * stepCosine - sine * stepSine;
        sine = nextSine;
    }

    for (int32 s = 0; s < sections; ++s)
    {
        const float* wa = reinterpret_cast<const float*>(&w1[s]);
        std::memcpy(realA[s].w1, wa, 16);
        std::memcpy(realB[s].w1, wa + 4, 16);
        std::memcpy(imagA[s].w1, wa + 8, 16);
        std::memcpy(imagB[s].w1, wa + 12, 16);
        const float* wb = reinterpret_cast<const float*>(&w2[s]);
        std::memcpy(realA[s].w2, wb, 16);
        std::memcpy(realB[s].w2, wb + 4, 16);
        std::memcpy(imagA[s].w2, wb + 8, 16);
        std::memcpy(imagB[s].w2, wb + 12, 16);
    }
    split8(sine, shifterA.sine, shifterB.sine);
    split8(cosine, shifterA.cosine, shifterB.cosine);
    split8(previousU, shifterA.previousU, shifterB.previousU);
    split8(previousV, shifterA.previousV, shifterB.previousV);
    split8(crossRe, shifterA.crossRe, shifterB.crossRe);
    split8(crossIm, shifterA.crossIm, shifterB.crossIm);
    shifterA.pending += n;
    shifterB.pending += n;
}

/** Pairs of groups in sixteen lanes; an odd last group in eight. */
__attribute__((target("avx512f,avx512vl,avx2,fma"))) void runGroupsWide32(
    FilterBank& realBank, FilterBank& imagBank, FrequencyShifter* const* shifters, const float* gains,
    const float* lanes8, const float* lanes16, float* laneSum4, float* laneSum8, int32 n) noexcept
{
    const int32 groups = realBank.getNumGroups();
    int32 g = 0;
    for (; g + 1 < groups; g += 2)
        runGroupPair(realBank.getSections(g), imagBank.getSections(g), realBank.getSections(g + 1),
                     imagBank.getSections(g + 1), *shifters[g], *shifters[g + 1], gains + 4 * g, lanes16, laneSum8, n);
    for (; g < groups; ++g)
        runGroup<4>(realBank.getSections(g), imagBank.getSections(g), 4, *shifters[g], gains + 4 * g, lanes8,
                    laneSum4, n);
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
    useMoreRegisters = useWideVectors && sixteenLanesAllowed && __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512vl") &&
                       realBank.getNumSections() == 4;
    bandGains = allocateAligned<float>(static_cast<std::size_t>(std::max(bands, 4)));
    bandLevels = allocateAligned<float>(static_cast<std::size_t>(std::max(bands, 4)));
    leaders = allocateAligned<int32>(static_cast<std::size_t>(std::max(bands, 4)));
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
    freeAligned(leaders);
}

void RollersPitchShifter::releaseBuffers() noexcept
{
    freeAligned(realPart);
    freeAligned(imaginaryPart);
    freeAligned(laneSum);
    freeAligned(pairLanes);
    freeAligned(wideLanes);
    freeAligned(wideSum);
    realPart = imaginaryPart = laneSum = pairLanes = wideLanes = wideSum = nullptr;
}

void RollersPitchShifter::allocateBuffers(int32 n)
{
    releaseBuffers();
    realPart = allocateAligned<float>(static_cast<std::size_t>(n));
    imaginaryPart = allocateAligned<float>(static_cast<std::size_t>(n));
    laneSum = allocateAligned<float>(static_cast<std::size_t>(4 * n));
    pairLanes = allocateAligned<float>(static_cast<std::size_t>(8 * n), 32);
    wideLanes = allocateAligned<float>(static_cast<std::size_t>(16 * n), 64);
    wideSum = allocateAligned<float>(static_cast<std::size_t>(8 * n), 32);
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

int32 RollersPitchShifter::loudestNear(int32 band) noexcept
{
    // Climbs to the louder neighbour until none is louder; every band on
    // the way shares the result, so each slope is walked once.
    int32 p = band;
    while (leaders[p] < 0)
    {
        const float here = bandLevels[p];
        const float below = p > 0 ? bandLevels[p - 1] : -1.0f;
        const float above = p + 1 < bands ? bandLevels[p + 1] : -1.0f;
        if (above > here && above >= below)
            ++p;
        else if (below > here)
            --p;
        else
        {
            leaders[p] = p;
            break;
        }
    }
    const int32 leader = leaders[p];
    for (int32 q = band; q != p; q += q < p ? 1 : -1)
        leaders[q] = leader;
    return leader;
}

void RollersPitchShifter::renormaliseOscillators() noexcept
{
    for (int32 g = 0; g < groups; ++g)
        shifters[g]->renormalise();
    for (int32 band = 0; band < bands; ++band)
    {
        bandLevels[band] = shifters[band / 4]->getLevel(band % 4);
        leaders[band] = -1;
    }

    // A band whose levels climb to a louder one carries that band's partial:
    // it runs at the leader's increment, plus a pull that closes half the
    // phase gap by the next renormalisation. No phase ever jumps. A climb
    // only ever moves to a strictly louder band, so it ends.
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
    // The analytic pair spread over lanes per sample: four real then four
    // imaginary, and for pairs of groups eight and eight.
    for (int32 i = 0; i < n; ++i)
        for (int32 lane = 0; lane < 4; ++lane)
        {
            pairLanes[8 * i + lane] = realPart[i];
            pairLanes[8 * i + 4 + lane] = imaginaryPart[i];
        }
    if (useMoreRegisters)
    {
        std::memset(wideSum, 0, sizeof(float) * 8 * static_cast<std::size_t>(n));
        for (int32 i = 0; i < n; ++i)
            for (int32 lane = 0; lane < 8; ++lane)
            {
                wideLanes[16 * i + lane] = realPart[i];
                wideLanes[16 * i + 8 + lane] = imaginaryPart[i];
            }
        runGroupsWide32(realBank, imaginaryBank, oscillators, bandGains, pairLanes, wideLanes, laneSum, wideSum, n);
        for (int32 i = 0; i < n; ++i)
            for (int32 lane = 0; lane < 4; ++lane)
                laneSum[4 * i + lane] += wideSum[8 * i + lane] + wideSum[8 * i + 4 + lane];
    }
    else if (useWideVectors)
        runGroupsWide(realBank, imaginaryBank, oscillators, bandGains, pairLanes, laneSum, n);
    else
        runGroupsPortable(realBank, imaginaryBank, oscillators, bandGains, pairLanes, laneSum, n);
    for (int32 i = 0; i < n; ++i)
        out[i] = (laneSum[4 * i] + laneSum[4 * i + 1]) + (laneSum[4 * i + 2] + laneSum[4 * i + 3]);
}
} // namespace Corvane
