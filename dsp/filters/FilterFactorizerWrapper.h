/*
 * Keeps two cascades of sections, one active and one standby, as pointers into pools owned by the
 * wrapper. Each processing call first looks for a newly published coefficient set; rebuild turns
 * it into sections in the standby array and then flips the index, so the previous cascade becomes
 * the standby that a fade reads from. Processing takes no set while a fade runs, because building
 * would overwrite the sections still fading out. A cascade without sections is run as a single
 * gain section.
 */
#pragma once

#include "core/misc/Assert.h"
#include "core/threads/ConcurrentObject.h"
#include "dsp/filters/BilinearTransform.h"
#include "dsp/filters/CascadeStateHandOver.h"
#include "dsp/filters/CommonRootCancellation.h"
#include "dsp/filters/FixedOrderPolynomial.h"
#include "dsp/filters/PolynomialRoots.h"
#include "dsp/filters/RootPairing.h"
#include "dsp/filters/RootSearchRandom.h"
#include "dsp/filters/SectionWavefront.h"
#include "dsp/filters/TBilinearFilterExtended.h"
#include "dsp/filters/TBiquadraticFilter.h"
#include "dsp/filters/TZeroOrderFilter.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <complex>
#include <memory>

namespace Corvane
{

/** Runs a high-order filter of the IIR family as a cascade of first- and second-order
    sections, which stays accurate where one direct-form structure of order N would not.

    The wrapped filter designs its analog transfer function on the parameter thread;
    publishCoefficients hands the whole set over without locks. At the start of its next
    processing call the audio thread finds the roots, groups them into sections, spreads
    the gain and switches to the new cascade: at once with the signal state carried over,
    or crossfading from the old cascade when the roots moved far or were regrouped. All
    sections come from pools built in advance, so a rebuild never allocates. */
template <typename T, typename Filter, int N>
class FilterFactorizerWrapper
{
    static_assert(N >= 1 && N <= 16, "cascades are built up to order 16");

public:
    // none swaps at once however far the roots moved, linear uses the fade position itself as the
    // weight, and fast bends it in crossfadeSample.
    struct CrossfadeMode
    {
        enum Value : int32 { none = 0, linear = 1, fast = 2 };
    };

    // Takes ownership of the filter and builds its first cascade without a fade. A stateHandling
    // of 1 starts new sections from their reset state, other values carry state over, and 2 also
    // resets the new cascade at the first sample of a fade.
    FilterFactorizerWrapper(Filter* filterToOwn, int32 pairing, int32 sorting, int32 stateHandling,
                            int32 crossfading, T threshold)
        : filter(filterToOwn),
          handOver(currentSet()),
          pairingMode(pairing),
          sortMode(sorting),
          stateMode(stateHandling),
          crossfadeMode(crossfading),
          crossfadeThreshold(threshold)
    {
        CORVANE_ASSERT(filterToOwn != nullptr);
        // Unity gain and an empty active cascade pass the input through unchanged until a rebuild
        // succeeds, even if the first one fails.
        gainSection.getDigitalNumerator()[0] = T(1);
        for (int k = 0; k < N; ++k)
            pairingOfZeros[k] = previousPairing[k] = -1;
        sampleRate = filter->getSampleRate();
        // Ten milliseconds rounded up to whole samples: 44100 Hz gives 441, 22050 Hz gives 221.
        crossfadeLength.store(static_cast<int32>(std::ceil(static_cast<double>(sampleRate) * 10.0 / 1000.0)));
        // Slot 0 needs a target even with no sections, since getSection(0) dereferences it.
        cascade(0)[0] = &gainSection;
        cascade(1)[0] = &gainSection;
        rebuild(handOver.get(), false);
    }

    virtual ~FilterFactorizerWrapper() = default;

    // The cascades point into this object's own pools, so a member-wise copy would run the
    // source's sections.
    FilterFactorizerWrapper(const FilterFactorizerWrapper&) = delete;
    FilterFactorizerWrapper& operator=(const FilterFactorizerWrapper&) = delete;

    Filter& getFilter() noexcept { return *filter; }
    const Filter& getFilter() const noexcept { return *filter; }

    /** Parameter side: hands the filter's current analog design to the audio thread. */
    void publishCoefficients() { handOver.publish(currentSet()); }

    /** Parameter side: redesigns at fs and keeps the crossfade's duration. */
    void setSampleRate(float fs)
    {
        // The filter goes first because the set published below reads its rate and coefficients
        // from it.
        filter->setSampleRate(fs);
        // Needs the old rate, so sampleRate is replaced only afterwards: 480 samples at 48 kHz
        // become 960 at 96 kHz.
        const double length = std::ceil(static_cast<double>(crossfadeLength.load()) * 1000.0
                                        / static_cast<double>(sampleRate) * static_cast<double>(fs) / 1000.0);
        crossfadeLength.store(static_cast<int32>(length));
        sampleRate = fs;
        publishCoefficients();
    }

    /** Clears the history of both cascades and ends a running crossfade; a design
        published meanwhile is taken at once, without a fade, as at construction. */
    void reset() noexcept
    {
        // This may overwrite sections that are still fading out, which is acceptable only because
        // the fade is dropped right below.
        if (handOver.take())
            rebuild(handOver.get(), false);
        crossfading = false;
        crossfadePosition = T(0);
        for (int k = 0; k < activeCount; ++k)
            activeCascade()[k]->reset();
        for (int k = 0; k < standbyCount; ++k)
            standbyCascade()[k]->reset();
    }

    void processBlock(const T* src, T* dst, int32 n) noexcept
    {
        // Must come before crossfading is read, as taking a set can start a fade or change the
        // number of sections.
        takePublishedSet();
        if (!crossfading)
        {
            if (activeCount == 0)
            {
                gainSection.processBlock(src, dst, n);
                return;
            }
            // A true result means the whole block is done. Otherwise the first section runs from
            // src into dst and the rest in place on dst.
            if (SectionWavefront::process<T>(activeCascade(), activeCount, src, dst, n))
                return;
            activeCascade()[0]->processBlock(src, dst, n);
            for (int k = 1; k < activeCount; ++k)
                activeCascade()[k]->processBlock(dst, dst, n);
            return;
        }

        beginCrossfadeIfStarting();
        // The fade may finish inside the block. The position then stays at 1, so the old cascade
        // has weight zero for the remaining samples and is dropped after the loop.
        for (int32 i = 0; i < n; ++i)
            dst[i] = crossfadeSample(src[i]);
        if (crossfadePosition >= T(1))
            endCrossfade();
    }

    /** This wrapper on channel a and other on channel b in one pass where their cascades
        have one shape and neither is crossfading; otherwise one after the other. Either way
        each channel gets what its own processBlock gives. */
    void processBlockPair(FilterFactorizerWrapper& other, const T* srcA, T* dstA, const T* srcB, T* dstB,
                          int32 n) noexcept
    {
        // Both sides take their sets before the comparison, so it sees the cascades that are about
        // to run.
        takePublishedSet();
        other.takePublishedSet();
        if (!crossfading && !other.crossfading && activeCount == other.activeCount
            && SectionWavefront::processPairOf<T>(activeCascade(), other.activeCascade(), activeCount, srcA, dstA, srcB,
                                                  dstB, n))
            return;
        processBlock(srcA, dstA, n);
        other.processBlock(srcB, dstB, n);
    }

    T processSample(T x) noexcept
    {
        takePublishedSet();
        if (!crossfading)
            return runOrGain(activeCascade(), activeCount, x);

        beginCrossfadeIfStarting();
        const T y = crossfadeSample(x);
        if (crossfadePosition >= T(1))
            endCrossfade();
        return y;
    }

    void setCrossfadeLength(int32 samples) noexcept { crossfadeLength.store(samples); }
    int32 getCrossfadeLength() const noexcept { return crossfadeLength.load(); }
    // During a fade, 0 makes the next sample come from the old cascade alone, and 1 ends the fade
    // with the next processing call.
    void setCrossfadePosition(T position) noexcept { crossfadePosition = position; }
    void setStateMode(int32 mode) noexcept { stateMode = mode; }
    void setCrossfadeMode(int32 mode) noexcept { crossfadeMode = mode; }
    void setCrossfadeThreshold(T threshold) noexcept { crossfadeThreshold = threshold; }

    bool isCrossfading() const noexcept { return crossfading; }
    int32 getNumSections() const noexcept { return activeCount; }
    // index must be below getNumSections(), or 0 for an empty cascade, where it gives the gain
    // section.
    const TBaseFilter<T>& getSection(int32 index) const noexcept { return *cascades[activeIndex][index]; }

private:
    // One complete design in ascending powers of s. The rate travels with it, so sections are
    // never designed with the rate of another set.
    struct CoefficientSet
    {
        T numerator[N + 1];
        T denominator[N + 1];
        float sampleRate;
    };

    using Complex = std::complex<T>;
    using Section = TBaseFilter<T>;

    CoefficientSet currentSet() const
    {
        CoefficientSet set {};
        for (int k = 0; k <= N; ++k)
        {
            set.numerator[k] = filter->getAnalogNumerator()[k];
            set.denominator[k] = filter->getAnalogDenominator()[k];
        }
        set.sampleRate = filter->getSampleRate();
        return set;
    }

    Section** cascade(int index) noexcept { return cascades[index]; }
    Section** activeCascade() noexcept { return cascades[activeIndex]; }
    Section** standbyCascade() noexcept { return cascades[1 - activeIndex]; }

    void takePublishedSet() noexcept
    {
        // A set published during a crossfade waits for its end; the latest one wins.
        if (!crossfading && handOver.take())
            rebuild(handOver.get(), true);
    }

    static T run(Section* const* sections, int count, T x) noexcept
    {
        for (int k = 0; k < count; ++k)
            x = sections[k]->processSample(x);
        return x;
    }

    // An empty cascade still has a gain to apply, so x goes through gainSection instead of being
    // returned as it is.
    T runOrGain(Section* const* sections, int count, T x) noexcept
    {
        return count == 0 ? gainSection.processSample(x) : run(sections, count, x);
    }

    // Called throughout a fade but acts only while the position is exactly 0, before the first
    // faded sample. In stateMode 2 this discards the state that rebuild handed over.
    void beginCrossfadeIfStarting() noexcept
    {
        if (crossfadePosition == T(0) && stateMode == 2)
            for (int k = 0; k < activeCount; ++k)
                activeCascade()[k]->reset();
    }

    // Runs both cascades on the same input and mixes them by the position held before this sample.
    // With a length of 4 the linear weights of the new cascade are 0, 0.25, 0.5, 0.75 and then 1.
    T crossfadeSample(T x) noexcept
    {
        const T fresh = runOrGain(activeCascade(), activeCount, x);
        const T old = runOrGain(standbyCascade(), standbyCount, x);
        T f = crossfadePosition;
        // Keeps the end points 0 and 1 but stays low for long: 0.5 gives 0.5 / 5 = 0.1, and 0.9
        // gives 0.9 / 1.8 = 0.5.
        if (crossfadeMode == CrossfadeMode::fast)
            f = f / (T(9) - T(8) * f);
        // Relaxed order is enough for a lone number that guards no other data. A length of zero or
        // less completes the fade after one sample.
        const int32 length = crossfadeLength.load(std::memory_order_relaxed);
        const T step = length > 0 ? T(1) / static_cast<T>(length) : T(1);
        crossfadePosition = std::min(T(1), crossfadePosition + step);
        return fresh * f + old * (T(1) - f);
    }

    // The position must return to 0, since beginCrossfadeIfStarting recognises a new fade by it.
    void endCrossfade() noexcept
    {
        crossfading = false;
        crossfadePosition = T(0);
    }

    static bool allFinite(const T* values, int count) noexcept
    {
        for (int k = 0; k < count; ++k)
            if (!std::isfinite(values[k]))
                return false;
        return true;
    }

    // Index of the highest coefficient that is not exactly zero: {4, 0, 3, 0} gives 2. A constant
    // and an all-zero polynomial both give 0.
    static int degreeOf(const T* c) noexcept
    {
        for (int k = N; k >= 1; --k)
            if (c[k] != T(0))
                return k;
        return 0;
    }

    static T leadingCoefficient(const T* c) noexcept { return c[degreeOf(c)]; }

    /** Builds the cascade of the set into the standby cascade and swaps it in. When the
        root search fails or the result is not finite, the running cascade stays. */
    void rebuild(const CoefficientSet& set, bool mayCrossfade) noexcept
    {
        // Returning this early leaves the polynomials, root magnitudes and pairings of the last
        // design as they were.
        if (!allFinite(set.numerator, N + 1) || !allFinite(set.denominator, N + 1))
            return;
        for (int k = 0; k <= N; ++k)
        {
            // distributeGain reads these members for the overall gain, so they must hold the same
            // set as the sections.
            numerator.c[k] = set.numerator[k];
            denominator.c[k] = set.denominator[k];
        }

        int M = degreeOf(numerator.c);
        int D = degreeOf(denominator.c);
        // Saved before cancellation lowers D, because the gain of an empty cascade depends on
        // whether the denominator was constant from the start.
        const int analogDegree = D;
        Complex zeros[N];
        Complex poles[N];
        // Slots beyond M and D stay zero, so the finiteness scan can cover all N entries.
        for (int k = 0; k < N; ++k)
            zeros[k] = poles[k] = Complex(T(0), T(0));
        if (M >= 1 && findPolynomialRoots<T>(numerator.c, M, zeros, random) < 0)
            return;
        if (D >= 1 && findPolynomialRoots<T>(denominator.c, D, poles, random) < 0)
            return;
        for (int k = 0; k < N; ++k)
            if (!std::isfinite(zeros[k].real()) || !std::isfinite(zeros[k].imag())
                || !std::isfinite(poles[k].real()) || !std::isfinite(poles[k].imag()))
                return;

        sortRootsByMagnitude(zeros, M, sortMode);
        sortRootsByMagnitude(poles, D, sortMode);
        // Removal only closes gaps, so the remaining roots stay in sorted order; M and D shrink to
        // match.
        cancelCommonRoots(zeros, M, poles, D);

        bool startCrossfade = false;
        // Movement is the difference in magnitude between roots at the same position: a pole going
        // from 1000 to 1300 counts as 300, one that only turns at constant radius as nothing.
        T largestZeroChange = T(0);
        T largestPoleChange = T(0);
        for (int k = 0; k < M; ++k)
        {
            const T m = std::abs(zeros[k]);
            largestZeroChange = std::max(largestZeroChange, std::abs(rootMagnitudes[k] - m));
            rootMagnitudes[k] = m;
        }
        for (int k = 0; k < D; ++k)
        {
            const T m = std::abs(poles[k]);
            largestPoleChange = std::max(largestPoleChange, std::abs(rootMagnitudes[N + k] - m));
            rootMagnitudes[N + k] = m;
        }
        // The comparison is inclusive, so with a threshold of 0 each rebuild that may fade does
        // so, even if no root moved.
        if (mayCrossfade && crossfadeMode != CrossfadeMode::none)
            startCrossfade = largestZeroChange >= crossfadeThreshold || largestPoleChange >= crossfadeThreshold;

        if (pairingMode == 0)
            pairRootsByGroup(zeros, poles, M, D, pairingOfZeros, previousPairing, N);
        else if (pairingMode == 1)
            pairRootsInOrder(zeros, poles, M, D, pairingOfZeros, previousPairing, N);
        // A changed pairing gives the sections a different mix of roots, so it starts a fade
        // however little the roots moved.
        if (mayCrossfade && crossfadeMode != CrossfadeMode::none)
            for (int k = 0; k < N; ++k)
                if (pairingOfZeros[k] != previousPairing[k])
                    startCrossfade = true;

        FixedOrderPolynomial<T, 2> sectionNumerators[N];
        FixedOrderPolynomial<T, 2> sectionDenominators[N];
        const int S = buildSectionPolynomials(sectionNumerators, sectionDenominators, zeros, poles, M, D, pairingOfZeros);

        // Sections come before the gain, since distributeGain rewrites their analog coefficients
        // and derives the digital ones from them.
        allocateSections(sectionNumerators, sectionDenominators, S);
        const T gain = distributeGain(S, set.sampleRate);
        // Giving up is still possible here: only the standby array was written, while the active
        // cascade, its count and the gain section are untouched.
        for (int s = 0; s < S; ++s)
        {
            const int order = standbyCascade()[s]->getOrder();
            if (!allFinite(standbyCascade()[s]->getDigitalNumerator(), order + 1)
                || !allFinite(standbyCascade()[s]->getDigitalDenominator(), order + 1))
                return;
        }
        if (S == 0)
        {
            // If everything cancelled, as in 2s / s, the ratio of the constants would be 0 / 0;
            // the gain from the leading coefficients gives 2 / 1 = 2.
            const T b0 = analogDegree == 0 ? set.numerator[0] / set.denominator[0] : gain;
            if (!std::isfinite(b0))
                return;
            gainSection.getDigitalNumerator()[0] = b0;
        }

        // Has to run before the swap, while active still names the old cascade and standby the new
        // one.
        if (mayCrossfade && stateMode != 1)
            CascadeStateHandOver<T, N>::handOver(activeCascade(), activeCount, standbyCascade(), S);

        // The old count is saved before it is replaced, and the index flips before slot 0 is set,
        // because activeCascade() follows the index.
        standbyCount = activeCount;
        activeCount = S;
        activeIndex = 1 - activeIndex;
        if (S == 0)
            activeCascade()[0] = &gainSection;
        crossfading = startCrossfade;
    }

    bool isActive(const Section* section) noexcept
    {
        for (int k = 0; k < activeCount; ++k)
            if (activeCascade()[k] == section)
                return true;
        return false;
    }

    // Finds a section used neither by the running cascade nor by the first alreadyPlaced entries
    // of the new one. Sections left from an earlier standby cascade count as free. Returns null
    // when the pool is exhausted.
    template <typename Pool>
    Section* takeFromPool(Pool* pool, int poolSize, int alreadyPlaced) noexcept
    {
        for (int i = 0; i < poolSize; ++i)
        {
            Section* candidate = &pool[i];
            if (isActive(candidate))
                continue;
            bool placed = false;
            for (int s = 0; s < alreadyPlaced && !placed; ++s)
                placed = standbyCascade()[s] == candidate;
            if (!placed)
                return candidate;
        }
        return nullptr;
    }

    // Counts up to the highest non-zero coefficient, at least 1: {5, 0, 0} gives 1 and {0, 0, 2}
    // gives 3.
    static int usedCoefficients(const FixedOrderPolynomial<T, 2>& p) noexcept
    {
        return p.c[2] != T(0) ? 3 : (p.c[1] != T(0) ? 2 : 1);
    }

    void allocateSections(const FixedOrderPolynomial<T, 2>* nums, const FixedOrderPolynomial<T, 2>* dens, int S) noexcept
    {
        for (int s = 0; s < S; ++s)
        {
            Section* section = dens[s].c[2] != T(0) ? takeFromPool(biquadPool, N, s)
                                                    : takeFromPool(firstOrderPool, 2 * N, s);
            CORVANE_ASSERT(section != nullptr);
            // The loops below write only the used coefficients, so whatever an earlier design left
            // above them has to be cleared first.
            section->clearCoefficients();
            section->reset();
            for (int k = 0; k < usedCoefficients(nums[s]); ++k)
                section->getAnalogNumerator()[k] = nums[s].c[k];
            for (int k = 0; k < usedCoefficients(dens[s]); ++k)
                section->getAnalogDenominator()[k] = dens[s].c[k];
            standbyCascade()[s] = section;
        }
    }

    // Searches down from the section's order because the numerator may have a lower degree than
    // the denominator; it ends at b[0] even if that is zero.
    static T topNumeratorCoefficient(const Section& s) noexcept
    {
        const T* b = s.getAnalogNumerator();
        for (int k = s.getOrder(); k >= 0; --k)
            if (b[k] != T(0) || k == 0)
                return b[k];
        return T(0);
    }

    /** Normalises each section to its peak gain, then gives every section an equal share
        per order of the overall gain K, the sign in the first. Returns K. */
    T distributeGain(int S, float rate) noexcept
    {
        T Pb = T(1);
        T Pa = T(1);
        int totalOrder = 0;
        for (int s = 0; s < S; ++s)
        {
            Section& section = *standbyCascade()[s];
            T g = section.getPeakGain();
            // An estimate that is zero or not finite would poison the whole cascade.
            if (!std::isfinite(g) || g == T(0))
                g = T(1);
            const T inverse = T(1) / g;
            for (int k = 0; k <= section.getOrder(); ++k)
                section.getAnalogNumerator()[k] *= inverse;
            // Taken after normalising, so that K also makes up for the peak gains divided out.
            Pb *= topNumeratorCoefficient(section);
            Pa *= section.getAnalogDenominator()[section.getOrder()];
            totalOrder += section.getOrder();
        }

        // The factor the normalised sections still lack. Leading coefficients 6 and 2 with section
        // products 0.5 and 1 give K = (6 / 0.5) / (2 / 1) = 6.
        const T K = (leadingCoefficient(numerator.c) / Pb) / (leadingCoefficient(denominator.c) / Pa);
        // K = -8 over orders 2 and 1 gives 2 per order, so the sections get -4 and 2. The absolute
        // value is needed because a fractional power of a negative number is NaN.
        const T perOrder = totalOrder > 0 ? std::pow(std::abs(K), T(1) / static_cast<T>(totalOrder)) : T(1);
        for (int s = 0; s < S; ++s)
        {
            Section& section = *standbyCascade()[s];
            T gs = std::pow(perOrder, static_cast<T>(section.getOrder()));
            if (s == 0 && K < T(0))
                gs = -gs;
            for (int k = 0; k <= section.getOrder(); ++k)
                section.getAnalogNumerator()[k] *= gs;
            // Comes last because the digital coefficients must include both the normalisation and
            // the gain share.
            bilinearTransform<T>(rate, section.getAnalogDenominator(), section.getAnalogNumerator(),
                                 section.getDigitalDenominator(), section.getDigitalNumerator(), section.getOrder());
        }
        return K;
    }

    // Must stay declared before handOver, whose initial value is read from the filter; members are
    // constructed in this order.
    std::unique_ptr<Filter> filter;
    ConcurrentObject<CoefficientSet, 4> handOver;
    TZeroOrderFilter<T> gainSection;
    // The old and new cascades hold sections at the same time. Up to N first-order sections each
    // need 2 * N; biquads use two poles each, so N / 2 per cascade and N in all are enough.
    TBilinearFilterExtended<T> firstOrderPool[2 * N];
    TBiquadraticFilter<T> biquadPool[N];
    int activeCount = 0;
    int standbyCount = 0;
    int activeIndex = 0;
    // Non-owning pointers into the pools or to gainSection; row activeIndex is the running
    // cascade, the other the standby.
    Section* cascades[2][N] = {};
    FixedOrderPolynomial<T, N> numerator;
    FixedOrderPolynomial<T, N> denominator;
    int32 pairingOfZeros[N];
    int32 previousPairing[N];
    // Zeros occupy 0 to N - 1 and poles N to 2N - 1. Slots beyond the current M or D keep older
    // values.
    T rootMagnitudes[2 * N] = {};
    bool crossfading = false;
    int32 pairingMode;
    int32 sortMode;
    int32 stateMode;
    int32 crossfadeMode;
    std::atomic<int32> crossfadeLength { 0 };
    float sampleRate = 0.0f;
    T crossfadeThreshold;
    T crossfadePosition = T(0);
    RootSearchRandom random;
};

} // namespace Corvane
