/*
 * Shifts pitch by moving whole regions of each frame's spectrum, one region around each spectral
 * peak. processSpectrum computes magnitudes, cuts the spectrum at valleys, climbs from each region
 * to a peak, merges neighbouring regions that reach the same one, and refines each peak to a
 * fraction of a bin. synthesise then moves every remaining region by (ratio - 1) times its peak
 * position and turns its phase by one shared rotator. The stages pass results through regionEnds,
 * peakBins and peakPositions, so their order is fixed; the rotators carry phase from frame to
 * frame.
 */
#include "dsp/transposer/PhaseLockedVocoder.h"

#include "core/memory/AlignedMemory.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <immintrin.h>

namespace Corvane
{
template <typename T>
PhaseLockedVocoder<T>::PhaseLockedVocoder(int32 frameLength, int32 hop, int32 transformFactor, float sampleRate)
    : Base(frameLength, hop, transformFactor, sampleRate)
{
    // The base constructor has already set the bin count but does not call sizesChanged, so the
    // first allocation happens here.
    allocate();
}

template <typename T>
PhaseLockedVocoder<T>::~PhaseLockedVocoder()
{
    release();
}

template <typename T>
void PhaseLockedVocoder<T>::release() noexcept
{
    freeAligned(powerStorage);
    freeAligned(magnitudeStorage);
    freeAligned(inverseMagnitude);
    freeAligned(climbResults);
    freeAligned(climbPath);
    freeAligned(peakBins);
    freeAligned(centres);
    freeAligned(regionEnds);
    freeAligned(peakPositions);
    freeAligned(rotatorRe);
    freeAligned(rotatorIm);
    powerStorage = power = nullptr;
    magnitudeStorage = magnitude = inverseMagnitude = nullptr;
    climbResults = climbPath = nullptr;
    peakBins = centres = regionEnds = nullptr;
    peakPositions = rotatorRe = rotatorIm = nullptr;
}

template <typename T>
int32 PhaseLockedVocoder<T>::layOutCentres(int32 bins, int32* out) noexcept
{
    // f = 20 Hz x 1100^((k + 1) / T) on a scale where bin `bins` is 22 kHz.
    const double a = std::log(1100.0) / centreTarget;
    const double b = std::log(20.0 / 22000.0);
    int32 count = 0;
    int32 previous = 0;
    for (int32 k = 0; count < centreTarget; ++k)
    {
        const double e = std::exp((k + 1) * a + b);
        int32 g = static_cast<int32>(bins * e + 0.5);
        // Low centres can round to the same bin, so each is pushed at least one past the last: two
        // that both round to 7 become 7 and 8. The list therefore rises strictly, and it stops
        // before bin `bins`, which may leave fewer centres than the target.
        g = std::max(g, previous + 1);
        if (g >= bins)
            break;
        out[count++] = g;
        previous = g;
    }
    return count;
}

template <typename T>
void PhaseLockedVocoder<T>::allocate()
{
    release();
    const int32 bins = this->getNumBins();
    allocatedBins = bins;
    wide = wideVectorsAllowed && __builtin_cpu_supports("avx");
    powerStorage = allocateAligned<double>(static_cast<std::size_t>(bins + 4));
    // Two spare values on each side let the climb and the parabola read the neighbours of the
    // first and last bin, and let the interpolation read magnitude[-1] and magnitude[bins],
    // without leaving the allocation.
    power = powerStorage + 2;
    magnitudeStorage = allocateAligned<double>(static_cast<std::size_t>(bins + 4));
    magnitude = magnitudeStorage + 2;
    inverseMagnitude = allocateAligned<double>(static_cast<std::size_t>(bins));
    climbResults = allocateAligned<int32>(static_cast<std::size_t>(bins));
    climbPath = allocateAligned<int32>(static_cast<std::size_t>(bins));
    peakBins = allocateAligned<int32>(static_cast<std::size_t>(bins));
    centres = allocateAligned<int32>(centreTarget);
    regionEnds = allocateAligned<int32>(centreTarget);
    peakPositions = allocateAligned<double>(centreTarget);
    rotatorRe = allocateAligned<double>(static_cast<std::size_t>(bins));
    rotatorIm = allocateAligned<double>(static_cast<std::size_t>(bins));
    // A fixed target keeps the layout the same however often the rate changes.
    numCentres = layOutCentres(bins, centres);
    // The phase that a shift of one bin gains per hop: 2 pi x hop / transform size, as overlap is
    // frame length / hop. With transform factor 2 and overlap 4 it is pi / 4.
    phaseStep = 2.0 * 3.14159265358979323846 / (this->getTransformFactor() * this->getOverlap());
    onReset();
}

template <typename T>
void PhaseLockedVocoder<T>::sizesChanged(int32, int32, int32)
{
    allocate();
}

template <typename T>
void PhaseLockedVocoder<T>::onReset()
{
    // A rotator of 1 means no turn yet. The loop uses the allocated length, so it always matches
    // the arrays.
    for (int32 k = 0; k < allocatedBins; ++k)
    {
        rotatorRe[k] = 1.0;
        rotatorIm[k] = 0.0;
    }
    frameCounter = 0;
}

template <typename T>
void PhaseLockedVocoder<T>::setEnds(int32 first, int32 last, int32 value) noexcept
{
    // The last region has no stored end, its limit being passed in by the caller, so writes stop
    // at numCentres - 2.
    for (int32 r = std::max(first, 0); r <= std::min(last, numCentres - 2); ++r)
        regionEnds[r] = value;
}

template <typename T>
void PhaseLockedVocoder<T>::findRegions(int32 bins) noexcept
{
    for (int32 i = 0; i + 1 < numCentres; ++i)
    {
        // The boundary after centre i is searched between the midpoints to its neighbours. Centres
        // 10, 14 and 20 give lo 12 and hi 17, so the pairs (12, 13) to (16, 17) are compared and
        // the upper bin of the quietest becomes the end. The next search starts above 17, which
        // keeps the ends in order.
        const int32 lo = i == 0 ? 1 : (centres[i - 1] + centres[i] + 1) / 2;
        const int32 hi = i == numCentres - 2 ? bins - 2 : (centres[i] + centres[i + 1]) / 2;
        if (lo >= hi)
        {
            // Closely packed centres leave nothing to search: 5, 6 and 7 give lo = hi = 6, so the
            // centre itself is the boundary.
            regionEnds[i] = centres[i];
            continue;
        }
        double smallest = 1e30;
        int32 valley = lo + 1;
        for (int32 k = lo + 1; k <= hi; ++k)
        {
            const double v = power[k - 1] + power[k];
            if (v < smallest)
            {
                smallest = v;
                valley = k;
            }
        }
        regionEnds[i] = valley;
    }
}

template <typename T>
int32 PhaseLockedVocoder<T>::climbFrom(int32 p, int32 bins) noexcept
{
    // Every step goes to a higher or equal neighbour, and a climb from a bin
    // always ends on the same peak, so each bin's result is kept for the
    // frame: the regions that climb the same slope walk it once.
    int32 length = 0;
    int32 result = p;
    while (true)
    {
        if (climbResults[p] >= 0)
        {
            result = climbResults[p];
            break;
        }
        if (length < bins)
            climbPath[length++] = p;
        const double left = power[p - 1];
        const double right = power[p + 1];
        result = p;
        // Stops on a peak, and also wherever both neighbours are equal, since neither side is then
        // preferred. With powers 1, 3, 7, 4 in bins 5 to 8 and less below, a climb from 5 stops at
        // 7.
        if (left == right || (right <= power[p] && left < power[p]))
            break;
        if (left > right)
        {
            if (p == 0)
                break;
            --p;
        }
        else
        {
            if (p == bins - 1)
                break;
            ++p;
        }
        if (length >= bins)
            break;
    }
    // Every bin on the path gets the same answer, so after that climb a later one reaching bin 5,
    // 6 or 7 returns 7 at once.
    for (int32 k = 0; k < length; ++k)
        climbResults[climbPath[k]] = result;
    return result;
}

template <typename T>
void PhaseLockedVocoder<T>::climbToPeaks(int32 bins) noexcept
{
    // Bytes of 0xff make every entry -1, meaning not climbed yet. This is needed each frame
    // because the results depend on that frame's power.
    std::memset(climbResults, 0xff, sizeof(int32) * static_cast<std::size_t>(bins));
    for (int32 i = 0; i < numCentres; ++i)
    {
        const int32 start = regionStart(i);
        const int32 end = regionEnd(i, bins - 1);
        int32 p = (start + end) / 2;
        if (start < end)
        {
            // Starting below zero lets even a silent region pick its first bin. The loudest bin is
            // only a start: at a region's edge the climb can carry on into the next one.
            double largest = -1.0;
            for (int32 k = start; k < end; ++k)
                if (power[k] > largest)
                {
                    largest = power[k];
                    p = k;
                }
        }
        peakBins[i] = climbFrom(p, bins);
    }
}

// Joins regions that climbed to one peak, in two passes. An anchor is a region that holds its own
// peak; the run of regions beside it with the same peak is absorbed, and a region with another
// peak ends the run. Going up, if regions ending at 10, 14 and 20 all climb to bin 8 in the first,
// all three ends become 20: the first now reaches 20 and the others are empty. Empty regions are
// skipped here and in the later stages.
template <typename T>
void PhaseLockedVocoder<T>::mergeRegions(int32 bins) noexcept
{
    const int32 lastEnd = bins - 1;

    int32 anchor = -1;
    bool hasFill = false;
    int32 fill = 0;
    for (int32 i = 0; i < numCentres; ++i)
    {
        const int32 start = regionStart(i);
        const int32 end = regionEnd(i, lastEnd);
        if (end <= start)
            continue;
        const bool inside = peakBins[i] >= start && peakBins[i] < end;
        if (inside)
        {
            if (anchor >= 0 && hasFill)
                setEnds(anchor, i - 1, fill);
            anchor = i;
            hasFill = false;
        }
        else if (anchor >= 0 && peakBins[i] == peakBins[anchor])
        {
            fill = end;
            hasFill = true;
        }
        else
        {
            if (anchor >= 0 && hasFill)
                setEnds(anchor, i - 1, fill);
            anchor = -1;
            hasFill = false;
        }
    }
    if (anchor >= 0 && hasFill)
        setEnds(anchor, numCentres - 2, fill);

    anchor = -1;
    hasFill = false;
    // The downward pass absorbs regions below an anchor. Their ends are pulled down to the start
    // of the lowest one, so that the anchor begins there instead.
    for (int32 i = numCentres - 1; i >= 0; --i)
    {
        const int32 start = regionStart(i);
        const int32 end = regionEnd(i, lastEnd);
        if (end <= start)
            continue;
        const bool inside = peakBins[i] >= start && peakBins[i] < end;
        if (inside)
        {
            if (anchor >= 0 && hasFill)
                setEnds(i, anchor - 1, fill);
            anchor = i;
            hasFill = false;
        }
        else if (anchor >= 0 && peakBins[i] == peakBins[anchor])
        {
            fill = start;
            hasFill = true;
        }
        else
        {
            if (anchor >= 0 && hasFill)
                setEnds(i, anchor - 1, fill);
            anchor = -1;
            hasFill = false;
        }
    }
    if (anchor > 0 && hasFill)
        setEnds(0, anchor - 1, fill);
}

namespace
{
constexpr double twoPi = 2.0 * 3.14159265358979323846;

// Round to the nearest whole number for |x| < 2^51, without a library call:
// adding 1.5 x 2^52 leaves no fraction bits.
inline double nearestWhole(double x) noexcept
{
    constexpr double shifter = 6755399441055744.0;
    return (x + shifter) - shifter;
}

// ln x for x > 0 to about 1e-9: the exponent, then atanh series on the
// mantissa folded into [sqrt(1/2), sqrt(2)).
inline double naturalLog(double x) noexcept
{
    std::uint64_t bits;
    std::memcpy(&bits, &x, sizeof(bits));
    int exponent = static_cast<int>((bits >> 52) & 0x7ff) - 1023;
    bits = (bits & 0x000fffffffffffffull) | 0x3ff0000000000000ull;
    double m;
    std::memcpy(&m, &bits, sizeof(m));
    // Folding keeps s small, so the short series is enough. For x = 3 the mantissa 1.5 becomes
    // 0.75 and the exponent 2; s is -1/7, and 2 x 0.693147 - 0.287682 gives 1.098612.
    if (m > 1.4142135623730951)
    {
        m *= 0.5;
        ++exponent;
    }
    const double s = (m - 1.0) / (m + 1.0);
    const double s2 = s * s;
    const double series = 1.0 + s2 * (1.0 / 3 + s2 * (1.0 / 5 + s2 * (1.0 / 7 + s2 * (1.0 / 9 + s2 * (1.0 / 11)))));
    return exponent * 0.6931471805599453 + 2.0 * s * series;
}

// max(-100, 10 log10 p), in dB.
inline double levelOf(double p) noexcept
{
    // The factor is 10 / ln 10. The floor also keeps zero away from naturalLog, which needs a
    // positive normal number.
    return p < 1e-10 ? -100.0 : 4.342944819032518 * naturalLog(p);
}

// One region's bins: Y[j + d] += X[j] conj(R) |X(j + d - delta)| / |X[j]|, with
// R the region's rotator. The phase turn is conjugated here rather than the
// spectrum twice. Built twice, plain and for AVX, from the same arithmetic,
// so both give the same results lane for lane.
__attribute__((always_inline)) inline void moveRegionBody(const double* __restrict inRe, const double* __restrict inIm,
                                                          const double* __restrict source,
                                                          const double* __restrict inverse, double* __restrict outRe,
                                                          double* __restrict outIm, int32 count, double f, double rRe,
                                                          double rIm, double toUnit) noexcept
{
    for (int32 j = 0; j < count; ++j)
    {
        const double xRe = inRe[j];
        const double xIm = inIm[j];
        const double wanted = source[j] + f * (source[j + 1] - source[j]);
        // Multiplying by the inverse magnitude leaves only the phase of X[j], and toUnit removes
        // any length the rotator has gained, so the result has exactly the interpolated magnitude.
        const double scale = wanted * inverse[j] * toUnit;
        // Adds rather than stores, because regions moved by different amounts can land on the same
        // bins.
        outRe[j] += (xRe * rRe + xIm * rIm) * scale;
        outIm[j] += (xIm * rRe - xRe * rIm) * scale;
    }
}

// Power, magnitude and 1 / magnitude (0 where the power is 0) per bin. Both
// come from one reciprocal square root: a single-precision estimate refined
// twice by Newton's step in double (about 1e-14 relative), instead of a
// square root and a division per bin. The AVX form does the same per lane.
void magnitudesTail(const double* re, const double* im, double* power, double* magnitude, double* inverse, int32 k,
                    int32 bins) noexcept
{
    for (; k < bins; ++k)
    {
        power[k] = re[k] * re[k] + im[k] * im[k];
        magnitude[k] = std::sqrt(power[k]);
        inverse[k] = power[k] > 1e-300 ? 1.0 / magnitude[k] : 0.0;
    }
}

void magnitudesPortable(const double* re, const double* im, double* power, double* magnitude, double* inverse,
                        int32 bins) noexcept
{
    const __m128d half = _mm_set1_pd(0.5);
    const __m128d threeHalves = _mm_set1_pd(1.5);
    const __m128d smallest = _mm_set1_pd(1e-300);
    int32 k = 0;
    for (; k + 2 <= bins; k += 2)
    {
        const __m128d r = _mm_loadu_pd(re + k);
        const __m128d i = _mm_loadu_pd(im + k);
        const __m128d p = _mm_add_pd(_mm_mul_pd(r, r), _mm_mul_pd(i, i));
        _mm_storeu_pd(power + k, p);
        const __m128d usable = _mm_cmpgt_pd(p, smallest);
        // A bin of zero power is computed as if it were 1 and masked to 0 afterwards, which avoids
        // an infinite estimate without a branch.
        const __m128d safe = _mm_or_pd(_mm_and_pd(usable, p), _mm_andnot_pd(usable, _mm_set1_pd(1.0)));
        __m128d y = _mm_cvtps_pd(_mm_rsqrt_ps(_mm_cvtpd_ps(safe)));
        const __m128d halfP = _mm_mul_pd(half, safe);
        // Newton's step for 1 / sqrt(p) is y (1.5 - 0.5 p y y). For p = 4, an estimate of 0.49
        // becomes 0.4997 and then 0.4999997.
        y = _mm_mul_pd(y, _mm_sub_pd(threeHalves, _mm_mul_pd(halfP, _mm_mul_pd(y, y))));
        y = _mm_mul_pd(y, _mm_sub_pd(threeHalves, _mm_mul_pd(halfP, _mm_mul_pd(y, y))));
        y = _mm_and_pd(usable, y);
        _mm_storeu_pd(inverse + k, y);
        _mm_storeu_pd(magnitude + k, _mm_mul_pd(p, y));
    }
    magnitudesTail(re, im, power, magnitude, inverse, k, bins);
}

__attribute__((target("avx"))) void magnitudesAvx(const double* re, const double* im, double* power,
                                                  double* magnitude, double* inverse, int32 bins) noexcept
{
    const __m256d half = _mm256_set1_pd(0.5);
    const __m256d threeHalves = _mm256_set1_pd(1.5);
    const __m256d smallest = _mm256_set1_pd(1e-300);
    const __m256d one = _mm256_set1_pd(1.0);
    int32 k = 0;
    for (; k + 4 <= bins; k += 4)
    {
        const __m256d r = _mm256_loadu_pd(re + k);
        const __m256d i = _mm256_loadu_pd(im + k);
        const __m256d p = _mm256_add_pd(_mm256_mul_pd(r, r), _mm256_mul_pd(i, i));
        // Unaligned access is needed because power and magnitude begin two values into their
        // storage.
        _mm256_storeu_pd(power + k, p);
        const __m256d usable = _mm256_cmp_pd(p, smallest, _CMP_GT_OQ);
        const __m256d safe = _mm256_blendv_pd(one, p, usable);
        __m256d y = _mm256_cvtps_pd(_mm_rsqrt_ps(_mm256_cvtpd_ps(safe)));
        const __m256d halfP = _mm256_mul_pd(half, safe);
        y = _mm256_mul_pd(y, _mm256_sub_pd(threeHalves, _mm256_mul_pd(halfP, _mm256_mul_pd(y, y))));
        y = _mm256_mul_pd(y, _mm256_sub_pd(threeHalves, _mm256_mul_pd(halfP, _mm256_mul_pd(y, y))));
        y = _mm256_and_pd(usable, y);
        _mm256_storeu_pd(inverse + k, y);
        _mm256_storeu_pd(magnitude + k, _mm256_mul_pd(p, y));
    }
    magnitudesTail(re, im, power, magnitude, inverse, k, bins);
}

void moveRegionPortable(const double* inRe, const double* inIm, const double* source, const double* inverse,
                        double* outRe, double* outIm, int32 count, double f, double rRe, double rIm,
                        double toUnit) noexcept
{
    moveRegionBody(inRe, inIm, source, inverse, outRe, outIm, count, f, rRe, rIm, toUnit);
}

__attribute__((target("avx"))) void moveRegionAvx(const double* inRe, const double* inIm, const double* source,
                                                   const double* inverse, double* outRe, double* outIm, int32 count,
                                                   double f, double rRe, double rIm, double toUnit) noexcept
{
    // The body is forced inline so that it is built with this function's AVX target; a real call
    // would run the plain build.
    moveRegionBody(inRe, inIm, source, inverse, outRe, outIm, count, f, rRe, rIm, toUnit);
}
} // namespace

template <typename T>
void PhaseLockedVocoder<T>::refinePeaks(int32 bins) noexcept
{
    for (int32 i = 0; i < numCentres; ++i)
    {
        const int32 p = peakBins[i];
        if (regionEnd(i, bins) <= regionStart(i))
            continue;
        // In decibels a windowed peak is close to a parabola. Levels of -10, -4 and -6 give a
        // curvature of -8 and an offset of 0.5 x -4 / -8 = 0.25, so the peak lies a quarter bin
        // above p.
        const double l = levelOf(power[p - 1]);
        const double c = levelOf(power[p]);
        const double r = levelOf(power[p + 1]);
        // Only a parabola that opens downwards has a vertex worth taking, and
        // then within half a bin of p. A near-flat spectrum (an impulse, a
        // plateau) would otherwise put the vertex anywhere, and the region's
        // shift with it.
        const double curvature = l - 2.0 * c + r;
        const double offset = 0.5 * (l - r) / curvature;
        peakPositions[i] = curvature < 0.0 && std::isfinite(offset) ? p + std::clamp(offset, -0.5, 0.5)
                                                                    : static_cast<double>(p);
    }
}

template <typename T>
void PhaseLockedVocoder<T>::synthesise(const Spectrum& in, Spectrum& out, int32 bins) noexcept
{
    for (int32 k = 0; k < bins; ++k)
    {
        out.re[k] = T(0);
        out.im[k] = T(0);
    }
    const bool renormalise = frameCounter == 0;
    for (int32 i = 0; i < numCentres; ++i)
    {
        const int32 start = regionStart(i);
        const int32 end = regionEnd(i, bins);
        if (end <= start)
            continue;
        const double position = peakPositions[i];
        const double target = ratio * position;
        // Written as a negation so that NaN is dropped too. A dropped region leaves its output
        // silent and its rotators as they were.
        if (!(target > 0.0))
            continue;
        const double delta = target - position;
        // Reduced in double, then turned in single precision: 1e-7 rad per
        // frame is far below anything audible and costs half as much.
        const double angle = -delta * phaseStep;
        const float reduced = static_cast<float>(angle - twoPi * nearestWhole(angle * (1.0 / twoPi)));
        const double turnRe = static_cast<double>(std::cos(reduced));
        const double turnIm = static_cast<double>(std::sin(reduced));
        const int32 peak = peakBins[i];
        // The rotation continues from the one stored at the peak's bin, so a peak that drifts
        // within its old region keeps its phase history.
        double regionRe = rotatorRe[peak] * turnRe - rotatorIm[peak] * turnIm;
        double regionIm = rotatorRe[peak] * turnIm + rotatorIm[peak] * turnRe;
        double regionLength = std::sqrt(regionRe * regionRe + regionIm * regionIm);
        // Repeated products let the length drift by rounding. It is reset every 20 frames, and
        // toUnit cancels what remains in between.
        if (renormalise && regionLength > 0.0)
        {
            regionRe /= regionLength;
            regionIm /= regionLength;
            regionLength = 1.0;
        }

        // Every bin of the region moves by the same whole number of bins, d,
        // and reads its magnitude at the same fraction between two source bins.
        const int32 d = static_cast<int32>(std::floor(delta + 0.5));
        const double g = d - delta;
        const int32 e = g < 0.0 ? -1 : 0;
        const double f = g - e;
        // Trims the source range so that j + d stays within 0 to bins - 1; what would move past
        // either end is dropped.
        const int32 first = std::max(start, -d);
        const int32 last = std::min(end, bins - d);
        // A bin of zero magnitude gives Y = 0 whatever the scale.
        const double toUnit = regionLength > 0.0 ? 1.0 / regionLength : 0.0;
        if (first < last)
            (wide ? moveRegionAvx : moveRegionPortable)(in.re + first, in.im + first, magnitude + e + first, inverseMagnitude + first,
                       out.re + d + first, out.im + d + first, last - first, f, regionRe, regionIm, toUnit);
        // The whole region stores the rotator, including bins trimmed above, so the next frame
        // finds it wherever in the region its peak falls.
        for (int32 j = start; j < end; ++j)
        {
            rotatorRe[j] = regionRe;
            rotatorIm[j] = regionIm;
        }
    }
}

template <typename T>
void PhaseLockedVocoder<T>::processSpectrum(Spectrum& in, Spectrum& out, int32 bins)
{
    (wide ? magnitudesAvx : magnitudesPortable)(in.re, in.im, power, magnitude, inverseMagnitude, bins);
    findRegions(bins);
    climbToPeaks(bins);
    mergeRegions(bins);
    refinePeaks(bins);
    synthesise(in, out, bins);
    // Counts 0 to 19, and synthesise renormalises on 0, so this must advance after it.
    frameCounter = (frameCounter + 1) % 20;
}

template class PhaseLockedVocoder<double>;
} // namespace Corvane
