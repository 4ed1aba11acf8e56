/*
 * Filters a block through a real and an imaginary band-pass bank, shifts each band in frequency
 * and adds the results into per-lane sums. The entry points differ in instruction set and vector
 * width: two run one group at a time in eight lanes, the third runs pairs in sixteen. Each call
 * loads filter, oscillator and tracking states into local vectors, loops over the samples and
 * writes the states back, so consecutive blocks join up. The sums are added to and not cleared
 * here, so the caller must prepare them.
 */
#include "dsp/transposer/FilterBankKernels.h"

#include <cstring>

// The eight-lane helpers are always inlined into their callers, so no
// vector crosses a call boundary whatever the caller's instruction set.
#pragma GCC diagnostic ignored "-Wpsabi"

namespace Corvane
{
namespace FilterBankKernels
{
namespace
{
typedef float Lanes4 __attribute__((vector_size(16)));
typedef float Lanes8 __attribute__((vector_size(32)));

__attribute__((always_inline)) inline Lanes4 load4(const float* p) noexcept
{
    Lanes4 v;
    // Copying through memcpy asks for no vector alignment of p and avoids aliasing trouble;
    // compilers turn it into a plain load.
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
    // The arrays have a fixed size, so the section count must not exceed maximumSections.
    Lanes8 a1[maximumSections], a2[maximumSections], w1[maximumSections], w2[maximumSections];
    // Adding a scalar to a zero vector spreads it over the lanes, giving a product that starts at
    // 1.
    Lanes4 scale = Lanes4 {} + 1.0f;
    for (int32 s = 0; s < numSections; ++s)
    {
        a1[s] = join(load4(realSections[s].a1), load4(imagSections[s].a1));
        a2[s] = join(load4(realSections[s].a2), load4(imagSections[s].a2));
        w1[s] = join(load4(realSections[s].w1), load4(imagSections[s].w1));
        w2[s] = join(load4(realSections[s].w2), load4(imagSections[s].w2));
        // Only the real bank's b0 is read and later applied to both halves, so the two banks must
        // have equal gains in matching sections. As the filters are linear, one multiplication
        // after the cascade replaces one per section.
        scale *= load4(realSections[s].b0);
    }
    const Lanes4 mix = load4(gains);
    Lanes4 sine = load4(shifter.sine);
    Lanes4 cosine = load4(shifter.cosine);
    // The step and the gains are read once per call, so a change to them takes effect with the
    // next block.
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
        // Eight floats per sample: the first four feed the real bank, the last four the imaginary
        // one. Each group reads the same input.
        std::memcpy(&x, lanes + 8 * i, sizeof(x));
        for (int32 s = 0; s < numSections; ++s)
        {
            // Direct form II without b0: w is the new state, and w - w2 is the section's output
            // and the next section's input. w2 must take the old w1 before w1 takes w.
            const Lanes8 w = (x - a2[s] * w2[s]) - a1[s] * w1[s];
            x = w - w2[s];
            w2[s] = w1[s];
            w1[s] = w;
        }
        const Lanes4 u = lowHalf(x) * scale;
        const Lanes4 v = highHalf(x) * scale;
        Lanes4 sum = load4(laneSum + 4 * i);
        // Rotates the pair by the oscillator's angle. For u = cos(p) and v = -sin(p) the sum is
        // cos(p + angle), so a growing angle raises the frequency.
        sum += mix * (u * cosine + v * sine);
        store4(laneSum + 4 * i, sum);
        // Leaky sums of the product of this pair with the previous one; the angle of (crossRe,
        // crossIm) is the average phase advance per sample. Going from (1, 0) to (0, -1) adds 0 to
        // crossRe and 1 to crossIm, a quarter turn.
        crossRe = crossRe * decay + (u * previousU + v * previousV);
        crossIm = crossIm * decay + (u * previousV - v * previousU);
        previousU = u;
        previousV = v;
        // Angle addition advances the oscillator without calling sin or cos. The new sine waits in
        // nextSine because the cosine update still needs the old one.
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
    // Counts the samples added to the cross sums by this call; the count accumulates over calls.
    shifter.pending += n;
}

__attribute__((always_inline)) inline void runAllGroups(FilterBank& realBank, FilterBank& imagBank,
                                                        FrequencyShifter* const* shifters, const float* gains,
                                                        const float* lanes, float* laneSum, int32 n) noexcept
{
    // Group and section counts come from the real bank alone, so the imaginary bank must have the
    // same layout, with one shifter per group and four gains per group.
    const int32 sections = realBank.getNumSections();
    for (int32 g = 0; g < realBank.getNumGroups(); ++g)
    {
        // The template argument makes the count a compile-time constant for four sections; 0
        // selects the count passed at run time.
        if (sections == 4)
            runGroup<4>(realBank.getSections(g), imagBank.getSections(g), 4, *shifters[g], gains + 4 * g, lanes,
                        laneSum, n);
        else
            runGroup<0>(realBank.getSections(g), imagBank.getSections(g), sections, *shifters[g], gains + 4 * g,
                        lanes, laneSum, n);
    }
}

} // namespace

void runGroupsPortable(FilterBank& realBank, FilterBank& imagBank, FrequencyShifter* const* shifters,
                       const float* gains, const float* lanes, float* laneSum, int32 n) noexcept
{
    runAllGroups(realBank, imagBank, shifters, gains, lanes, laneSum, n);
}

// The same body as the portable version, inlined here and so compiled for AVX2 and FMA. The caller
// must make sure that the processor has both.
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
__attribute__((target("avx512f,avx512vl,avx2,fma"))) static inline void runGroupPair(
    BandPassSection* realA, BandPassSection* imagA, BandPassSection* realB, BandPassSection* imagB,
    FrequencyShifter& shifterA, FrequencyShifter& shifterB, const float* gains, const float* lanes, float* laneSum,
    int32 n) noexcept
{
    // The count is fixed and not taken from the banks, so this path may only be used with cascades
    // of four sections.
    constexpr int32 sections = 4;
    // Vectors leave the helpers through references: a lambda does not take
    // the enclosing function's target, so it must not return them by value.
    auto join16 = [](Lanes16& v, const float* a, const float* b, const float* c, const float* d) {
        // Each copy moves 16 bytes, four floats, so the four sources land in lanes 0-3, 4-7, 8-11
        // and 12-15.
        std::memcpy(reinterpret_cast<float*>(&v), a, 16);
        std::memcpy(reinterpret_cast<float*>(&v) + 4, b, 16);
        std::memcpy(reinterpret_cast<float*>(&v) + 8, c, 16);
        std::memcpy(reinterpret_cast<float*>(&v) + 12, d, 16);
    };
    auto join8 = [](Lanes8& v, const float* a, const float* b) {
        std::memcpy(reinterpret_cast<float*>(&v), a, 16);
        std::memcpy(reinterpret_cast<float*>(&v) + 4, b, 16);
    };
    auto split8 = [](const Lanes8& v, float* a, float* b) {
        std::memcpy(a, reinterpret_cast<const float*>(&v), 16);
        std::memcpy(b, reinterpret_cast<const float*>(&v) + 4, 16);
    };
    Lanes16 a1[sections], a2[sections], w1[sections], w2[sections];
    Lanes8 scale = Lanes8 {} + 1.0f;
    for (int32 s = 0; s < sections; ++s)
    {
        // The order real A, real B, imaginary A, imaginary B puts both real halves side by side,
        // so u and v can later be taken as the lower and upper eight lanes.
        join16(a1[s], realA[s].a1, realB[s].a1, imagA[s].a1, imagB[s].a1);
        join16(a2[s], realA[s].a2, realB[s].a2, imagA[s].a2, imagB[s].a2);
        join16(w1[s], realA[s].w1, realB[s].w1, imagA[s].w1, imagB[s].w1);
        join16(w2[s], realA[s].w2, realB[s].w2, imagA[s].w2, imagB[s].w2);
        Lanes8 b0;
        join8(b0, realA[s].b0, realB[s].b0);
        scale *= b0;
    }
    Lanes8 mix;
    // Reads eight gains at once: four for group A, followed by four for group B.
    std::memcpy(&mix, gains, sizeof(mix));
    Lanes8 sine, cosine, stepSine, stepCosine, previousU, previousV, crossRe, crossIm;
    join8(sine, shifterA.sine, shifterB.sine);
    join8(cosine, shifterA.cosine, shifterB.cosine);
    join8(stepSine, shifterA.stepSine, shifterB.stepSine);
    join8(stepCosine, shifterA.stepCosine, shifterB.stepCosine);
    join8(previousU, shifterA.previousU, shifterB.previousU);
    join8(previousV, shifterA.previousV, shifterB.previousV);
    join8(crossRe, shifterA.crossRe, shifterB.crossRe);
    join8(crossIm, shifterA.crossIm, shifterB.crossIm);
    // Group A's decay serves both groups, so the two shifters must use the same value.
    const Lanes8 decay = Lanes8 {} + shifterA.trackingDecay;

    for (int32 i = 0; i < n; ++i)
    {
        Lanes16 x;
        // Sixteen floats per sample here: eight for the real banks, then eight for the imaginary
        // ones.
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
        // Eight sums per sample, the lower four for group A and the upper four for group B, unlike
        // the four per sample of runGroup().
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
        // The states go back in the lane order in which they were loaded; a different order would
        // swap bands or banks in the next block.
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
    // With 5 groups, the pairs 0-1 and 2-3 go through sixteen lanes and group 4 through eight. The
    // two paths read separately laid out inputs and add to separate buffers, so the full result is
    // laneSum8 and laneSum4 together.
    const int32 groups = realBank.getNumGroups();
    int32 g = 0;
    for (; g + 1 < groups; g += 2)
        runGroupPair(realBank.getSections(g), imagBank.getSections(g), realBank.getSections(g + 1),
                     imagBank.getSections(g + 1), *shifters[g], *shifters[g + 1], gains + 4 * g, lanes16, laneSum8, n);
    // Continues from the g the pair loop left, so it runs once for an odd group count and not at
    // all for an even one.
    for (; g < groups; ++g)
        runGroup<4>(realBank.getSections(g), imagBank.getSections(g), 4, *shifters[g], gains + 4 * g, lanes8,
                    laneSum4, n);
}
} // namespace FilterBankKernels
} // namespace Corvane
