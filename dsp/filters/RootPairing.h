/*
 * Turns the zeros and poles of a transfer function into polynomials for first- and second-order
 * sections. Roots may first be sorted, then one of the two pairing functions fills pairing, where
 * entry i is the index of the pole that zero i goes with, and finally the section functions walk
 * the poles and read that table. The table holds indices, so reordering either root array after
 * pairing makes it stale. Conjugate roots must sit next to each other, because the code takes the
 * neighbour of a complex root as its conjugate. The working flags are fixed arrays, so neither the
 * zeros nor the poles may number more than maximumRoots.
 */
#pragma once

#include "dsp/filters/FixedOrderPolynomial.h"

#include <complex>
#include <cstdint>

namespace Corvane
{

/** Sorts roots by magnitude: sortMode 0 ascending, 1 descending, anything else keeps the
    order. Stable, so the two members of a conjugate pair stay neighbours. */
template <typename T>
void sortRootsByMagnitude(std::complex<T>* roots, int count, std::int32_t sortMode) noexcept
{
    if (sortMode != 0 && sortMode != 1)
        return;
    bool swapped = true;
    while (swapped)
    {
        swapped = false;
        for (int i = 0; i + 1 < count; ++i)
        {
            const T here = std::abs(roots[i]);
            const T next = std::abs(roots[i + 1]);
            // The strict comparisons leave equal magnitudes alone. Swapping on equality would
            // break the stability and, with two equal neighbours, keep the outer loop running for
            // ever.
            if (sortMode == 0 ? next < here : next > here)
            {
                const std::complex<T> t = roots[i];
                roots[i] = roots[i + 1];
                roots[i + 1] = t;
                swapped = true;
            }
        }
    }
}

namespace RootPairingDetail
{
constexpr int maximumRoots = 64;

template <typename T>
bool isComplex(const std::complex<T>& z) noexcept
{
    // An exact test: a real root must carry an imaginary part of exactly 0, as findPolynomialRoots
    // writes it. A tiny rounding residue would make the root count as complex.
    return z.imag() != T(0);
}

// Saves the old table before anything overwrites it, marks the slots from M to N - 1 as having no
// zero, and frees all roots. Slots below M are not cleared; with M no larger than D each of them
// is written by the time takeFirstFreePoles returns.
inline void prepare(std::int32_t* pairing, std::int32_t* previousPairing, int M, int N,
                    bool* zeroTaken, bool* poleTaken) noexcept
{
    for (int k = 0; k < N; ++k)
        previousPairing[k] = pairing[k];
    for (int k = M; k < N; ++k)
        pairing[k] = -1;
    for (int k = 0; k < maximumRoots; ++k)
        zeroTaken[k] = poleTaken[k] = false;
}

// Last pass of both pairing functions: zeros that found no partner under the grouping rules take
// the lowest free poles, whatever their kind. Once the poles run out, the remaining zeros' entries
// stay as they were.
inline void takeFirstFreePoles(std::int32_t* pairing, int M, int D, bool* zeroTaken, bool* poleTaken) noexcept
{
    for (int i = 0; i < M; ++i)
    {
        if (zeroTaken[i])
            continue;
        for (int j = 0; j < D; ++j)
        {
            if (!poleTaken[j])
            {
                pairing[i] = j;
                zeroTaken[i] = poleTaken[j] = true;
                break;
            }
        }
    }
}

template <typename T>
int firstZeroPairedWith(const std::int32_t* pairing, int M, int pole) noexcept
{
    for (int k = 0; k < M; ++k)
        if (pairing[k] == pole)
            return k;
    return -1;
}

template <typename T>
int conjugateZero(const std::complex<T>* zeros, int M, int k) noexcept
{
    // Compares exactly, which works when both members of a pair were written from the same two
    // numbers. With repeated pairs the last match wins, and -1 means there is no match.
    int found = -1;
    for (int c = 0; c < M; ++c)
        if (zeros[c].real() == zeros[k].real() && zeros[c].imag() == -zeros[k].imag())
            found = c;
    return found;
}

// Expands (z - u)(z - v) with the constant term first and keeps only real parts, which is exact
// for a conjugate pair or two real roots. For 0.5 ± 0.5i, c[0] = 0.25 + 0.25 = 0.5 and c[1] = -1,
// giving z² - z + 0.5.
template <typename T>
FixedOrderPolynomial<T, 2> quadratic(const std::complex<T>& u, const std::complex<T>& v) noexcept
{
    FixedOrderPolynomial<T, 2> q;
    q.c[0] = u.real() * v.real() - u.imag() * v.imag();
    q.c[1] = -(u.real() + v.real());
    q.c[2] = T(1);
    return q;
}

template <typename T>
FixedOrderPolynomial<T, 2> linear(const std::complex<T>& u) noexcept
{
    FixedOrderPolynomial<T, 2> l;
    l.c[0] = -u.real();
    l.c[1] = T(1);
    return l;
}

template <typename T>
FixedOrderPolynomial<T, 2> one() noexcept
{
    FixedOrderPolynomial<T, 2> p;
    p.c[0] = T(1);
    return p;
}

/** Groups the poles into sections and gives each its zeros; writes the polynomials when
    the output arrays are given. Returns the number of sections. */
template <typename T>
int formSections(FixedOrderPolynomial<T, 2>* numerators, FixedOrderPolynomial<T, 2>* denominators,
                 const std::complex<T>* zeros, const std::complex<T>* poles, int M, int D,
                 const std::int32_t* pairing) noexcept
{
    bool used[maximumRoots] = {};
    int count = 0;
    const auto emit = [&](const FixedOrderPolynomial<T, 2>& num, const FixedOrderPolynomial<T, 2>& den)
    {
        // A null numerators array means count only. Otherwise denominators is written too, so both
        // arrays must be given together.
        if (numerators != nullptr)
        {
            numerators[count] = num;
            denominators[count] = den;
        }
        ++count;
    };
    // Only a real pole not yet in a section can join another real pole; half of a complex pair
    // would give a denominator with complex coefficients.
    const auto validPartner = [&](int j, int partner)
    { return partner >= 0 && partner < D && partner != j && !used[partner] && !isComplex(poles[partner]); };

    // Each pass that is not skipped emits one section and uses up one or two poles, so there are
    // never more than D sections. A real pole followed by a complex pair, with real zeros, gives
    // two: first order, then second order.
    for (int j = 0; j < D; ++j)
    {
        if (used[j])
            continue;
        const int k = firstZeroPairedWith<T>(pairing, M, j);
        if (isComplex(poles[j]) && j + 1 < D)
        {
            used[j] = used[j + 1] = true;
            const auto den = quadratic(poles[j], poles[j + 1]);
            if (k < 0)
            {
                emit(one<T>(), den);
                continue;
            }
            // The second zero comes from the neighbouring pole. If that pole has none, a complex
            // zero supplies its own conjugate so that the numerator stays real, and a real zero
            // gives a first-degree numerator.
            const int kk = firstZeroPairedWith<T>(pairing, M, j + 1);
            if (kk >= 0)
                emit(quadratic(zeros[k], zeros[kk]), den);
            else if (isComplex(zeros[k]))
                emit(quadratic(zeros[k], std::conj(zeros[k])), den);
            else
                emit(linear(zeros[k]), den);
            continue;
        }

        used[j] = true;
        if (k < 0)
        {
            emit(one<T>(), linear(poles[j]));
        }
        else if (isComplex(zeros[k]))
        {
            // A complex zero needs a second-degree numerator, so this real pole must share its
            // section with another real one. The pole paired with the conjugate zero is preferred;
            // failing that, the next free real pole after j is used.
            const int c = conjugateZero(zeros, M, k);
            int partner = c >= 0 ? pairing[c] : -1;
            if (!validPartner(j, partner))
            {
                partner = -1;
                for (int p = j + 1; p < D && partner < 0; ++p)
                    if (validPartner(j, p))
                        partner = p;
            }
            if (partner < 0)
            {
                emit(one<T>(), linear(poles[j]));
                continue;
            }
            used[partner] = true;
            emit(quadratic(zeros[k], c >= 0 ? zeros[c] : std::conj(zeros[k])), quadratic(poles[j], poles[partner]));
        }
        else
        {
            emit(linear(zeros[k]), linear(poles[j]));
        }
    }
    return count;
}
} // namespace RootPairingDetail

/** Pairs zeros with poles so that real pairs and complex pairs stay grouped: each zero
    pair looks for the first free pole pair, each real zero for a real pole. */
template <typename T>
void pairRootsByGroup(const std::complex<T>* zeros, const std::complex<T>* poles, int M, int D,
                      std::int32_t* pairing, std::int32_t* previousPairing, int N) noexcept
{
    using namespace RootPairingDetail;
    bool zeroTaken[maximumRoots];
    bool poleTaken[maximumRoots];
    prepare(pairing, previousPairing, M, N, zeroTaken, poleTaken);

    int i = 0;
    while (i < M)
    {
        if (isComplex(zeros[i]))
        {
            int found = -1;
            for (int j = 0; j + 1 < D && found < 0; ++j)
            {
                const bool bothFree = !poleTaken[j] && !poleTaken[j + 1];
                const bool bothReal = !isComplex(poles[j]) && !isComplex(poles[j + 1]);
                const bool bothComplex = isComplex(poles[j]) && isComplex(poles[j + 1]);
                // A real pole next to a complex one is refused, since the two could not form one
                // real quadratic.
                if (bothFree && (bothReal || bothComplex))
                    found = j;
            }
            if (found >= 0 && i + 1 < M)
            {
                pairing[i] = found;
                pairing[i + 1] = found + 1;
                zeroTaken[i] = zeroTaken[i + 1] = poleTaken[found] = poleTaken[found + 1] = true;
                i += 2;
            }
            else
            {
                // The zero stays free for takeFirstFreePoles. Its conjugate comes up next and
                // fails the same search, as no pole has been taken in between.
                i += 1;
            }
        }
        else if (i != M - 1)
        {
            int advance = 1;
            for (int j = 0; j < D; ++j)
            {
                if (poleTaken[j])
                    continue;
                if (!isComplex(poles[j]))
                {
                    pairing[i] = j;
                    zeroTaken[i] = poleTaken[j] = true;
                    break;
                }
                // A complex pole pair met before any real pole is taken only if the next zero is
                // real too, so that two real zeros fill the section. With zeros 0.2 and 0.3, a
                // complex pair at poles 0 and 1 and a real pole 2, pairing becomes 0, 1. Were the
                // next zero complex, the scan would go on to pole 2.
                if (j + 1 < D && !isComplex(zeros[i + 1]) && !zeroTaken[i + 1])
                {
                    pairing[i] = j;
                    pairing[i + 1] = j + 1;
                    zeroTaken[i] = zeroTaken[i + 1] = poleTaken[j] = poleTaken[j + 1] = true;
                    advance = 2;
                    break;
                }
            }
            i += advance;
        }
        else
        {
            // The last zero has no successor to share a complex pole pair with, so it looks for a
            // real pole only.
            for (int j = 0; j < D; ++j)
            {
                if (!poleTaken[j] && !isComplex(poles[j]))
                {
                    pairing[i] = j;
                    zeroTaken[i] = poleTaken[j] = true;
                    break;
                }
            }
            i += 1;
        }
    }
    takeFirstFreePoles(pairing, M, D, zeroTaken, poleTaken);
}

/** Pairs each free zero, in order, with the first free pole, keeping conjugate zeros on
    two poles of one section. */
template <typename T>
void pairRootsInOrder(const std::complex<T>* zeros, const std::complex<T>* poles, int M, int D,
                      std::int32_t* pairing, std::int32_t* previousPairing, int N) noexcept
{
    using namespace RootPairingDetail;
    bool zeroTaken[maximumRoots];
    bool poleTaken[maximumRoots];
    prepare(pairing, previousPairing, M, N, zeroTaken, poleTaken);

    // With anyKind set, wantComplex is ignored. An except of -1 excludes nothing, and a result of
    // -1 means no pole fits.
    const auto firstFreePole = [&](bool wantComplex, bool anyKind, int except)
    {
        for (int j = 0; j < D; ++j)
            if (!poleTaken[j] && j != except && (anyKind || isComplex(poles[j]) == wantComplex))
                return j;
        return -1;
    };

    for (int i = 0; i < M; ++i)
    {
        if (zeroTaken[i])
            continue;
        const int j = firstFreePole(false, true, -1);
        if (j < 0)
            continue;
        const bool zeroComplex = isComplex(zeros[i]) && i + 1 < M;
        const bool poleComplex = isComplex(poles[j]) && j + 1 < D;
        if (zeroComplex && poleComplex)
        {
            pairing[i] = j;
            pairing[i + 1] = j + 1;
            zeroTaken[i] = zeroTaken[i + 1] = poleTaken[j] = poleTaken[j + 1] = true;
        }
        else if (zeroComplex)
        {
            // Pole j is real here, or a complex one in last place, so the conjugate zeros need a
            // second pole: first another free real one, which need not be adjacent, then a whole
            // complex pair instead of j.
            const int k = firstFreePole(false, false, j);
            if (k >= 0)
            {
                pairing[i] = j;
                pairing[i + 1] = k;
                zeroTaken[i] = zeroTaken[i + 1] = poleTaken[j] = poleTaken[k] = true;
            }
            else
            {
                const int m = firstFreePole(true, false, -1);
                if (m >= 0 && m + 1 < D)
                {
                    pairing[i] = m;
                    pairing[i + 1] = m + 1;
                    zeroTaken[i] = zeroTaken[i + 1] = poleTaken[m] = poleTaken[m + 1] = true;
                }
            }
        }
        else if (poleComplex)
        {
            // A complex pole pair can hold two real zeros, so another free real zero is sought
            // over the whole list, not just next to i. If there is none, zero i waits for the
            // final pass.
            int k = -1;
            for (int z = 0; z < M && k < 0; ++z)
                if (z != i && !zeroTaken[z] && !isComplex(zeros[z]))
                    k = z;
            if (k >= 0)
            {
                pairing[i] = j;
                pairing[k] = j + 1;
                zeroTaken[i] = zeroTaken[k] = poleTaken[j] = poleTaken[j + 1] = true;
            }
        }
        else
        {
            pairing[i] = j;
            zeroTaken[i] = poleTaken[j] = true;
        }
    }
    takeFirstFreePoles(pairing, M, D, zeroTaken, poleTaken);
}

/** Number of sections buildSectionPolynomials forms for this pairing. */
template <typename T>
std::int32_t countSections(const std::complex<T>* zeros, const std::complex<T>* poles, int M, int D,
                           const std::int32_t* pairing) noexcept
{
    if (D < 1)
        return 0;
    // Runs the same walk as buildSectionPolynomials, so for the same roots and pairing the count
    // matches what that function writes and can be used to size its arrays.
    return RootPairingDetail::formSections<T>(nullptr, nullptr, zeros, poles, M, D, pairing);
}

/** Builds one monic numerator and denominator of degree at most 2 per section, in pole
    order. Returns the number of sections written. */
template <typename T>
std::int32_t buildSectionPolynomials(FixedOrderPolynomial<T, 2>* numerators, FixedOrderPolynomial<T, 2>* denominators,
                                     const std::complex<T>* zeros, const std::complex<T>* poles, int M, int D,
                                     const std::int32_t* pairing) noexcept
{
    if (D < 1)
        return 0;
    return RootPairingDetail::formSections<T>(numerators, denominators, zeros, poles, M, D, pairing);
}

} // namespace Corvane
