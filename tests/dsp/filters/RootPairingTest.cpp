/*
 * Checks how a filter's poles and zeros are split into sections of at most second order. Roots go
 * through a pairing call, which fills an index table, and then through the builder, which turns
 * the table into numerator and denominator polynomials. One test compares those coefficients with
 * hand-worked triples, and another multiplies the sections back together and compares the result
 * with the filter computed straight from its roots. Sorting by magnitude is tested on its own, on
 * a plain array of roots.
 */
#include "dsp/filters/RootPairing.h"

#include <gtest/gtest.h>

#include <complex>
#include <vector>

using namespace Corvane;
using C = std::complex<double>;

namespace
{
// The vectors keep all eight slots that build() allocates; only the first count entries are
// sections, so loops must stop at count and not at size().
struct Sections
{
    int count;
    std::vector<FixedOrderPolynomial<double, 2>> numerators, denominators;
};

Sections build(const std::vector<C>& zeros, const std::vector<C>& poles, int pairingMode)
{
    // Eight slots are enough for the root sets used here, the largest of which holds six poles or
    // six zeros. A longer set needs a larger N, since it sizes the index tables and the section
    // vectors alike.
    constexpr int N = 8;
    std::int32_t pairing[N], previous[N];
    // Every slot starts at -1, so an entry the pairing call leaves alone holds a known value
    // instead of an indeterminate one.
    for (int k = 0; k < N; ++k)
        pairing[k] = previous[k] = -1;
    const int M = static_cast<int>(zeros.size()), D = static_cast<int>(poles.size());
    if (pairingMode == 0)
        pairRootsByGroup(zeros.data(), poles.data(), M, D, pairing, previous, N);
    else
        pairRootsInOrder(zeros.data(), poles.data(), M, D, pairing, previous, N);
    Sections s;
    s.numerators.resize(N);
    s.denominators.resize(N);
    // The builder writes through raw pointers, so both vectors must already have their N elements.
    s.count = buildSectionPolynomials(s.numerators.data(), s.denominators.data(), zeros.data(), poles.data(), M, D, pairing);
    // The count derived from the pairing table alone has to agree with the number of sections
    // really built.
    EXPECT_EQ(countSections(zeros.data(), poles.data(), M, D, pairing), s.count);
    return s;
}

std::vector<double> coefficients(const FixedOrderPolynomial<double, 2>& p)
{
    // Lowest power first: the pair -1 ± 2i gives x² + 2x + 5, which reads { 5, 2, 1 }.
    return { p.c[0], p.c[1], p.c[2] };
}
} // namespace

TEST(RootPairing, SortingByMagnitudeKeepsConjugatePairsTogether)
{
    std::vector<C> roots { { -3.0, 4.0 }, { -3.0, -4.0 }, -1.0, -7.0, { 0.0, 2.0 }, { 0.0, -2.0 } };
    // The magnitudes are 5, 5, 1, 7, 2, 2. Mode 0 sorts them upwards, and the members of a pair,
    // being equal, must stay adjacent and in their given order.
    sortRootsByMagnitude(roots.data(), 6, 0);
    EXPECT_EQ(roots, (std::vector<C> { -1.0, { 0.0, 2.0 }, { 0.0, -2.0 }, { -3.0, 4.0 }, { -3.0, -4.0 }, -7.0 }));
    sortRootsByMagnitude(roots.data(), 6, 1);
    EXPECT_EQ(roots, (std::vector<C> { -7.0, { -3.0, 4.0 }, { -3.0, -4.0 }, { 0.0, 2.0 }, { 0.0, -2.0 }, -1.0 }));
    const auto before = roots;
    // Any mode other than 0 and 1, here 5, has to leave the order untouched.
    sortRootsByMagnitude(roots.data(), 6, 5);
    EXPECT_EQ(roots, before);
}

// Each case: zeros, poles, pairing mode, and the expected sections as (numerator,
// denominator) coefficient triples in pole order.
TEST(RootPairing, SectionsOfEachGrouping)
{
    struct Case
    {
        const char* name;
        std::vector<C> zeros, poles;
        int mode;
        std::vector<std::vector<double>> numerators, denominators;
    };
    // The roots are chosen so that the products are exact in double, which is why coefficients are
    // compared with ==. A real pole next to a conjugate pair stays alone in a first-order section,
    // and a section without zeros has numerator 1.
    const std::vector<Case> cases {
        { "complex zeros over real poles, in order", { { -1.0, 2.0 }, { -1.0, -2.0 } }, { -3.0, -4.0 }, 1,
          { { 5.0, 2.0, 1.0 } }, { { 12.0, 7.0, 1.0 } } },
        { "real zeros over complex poles, by group", { -1.0, -2.0 }, { { -1.0, 3.0 }, { -1.0, -3.0 } }, 0,
          { { 2.0, 3.0, 1.0 } }, { { 10.0, 2.0, 1.0 } } },
        { "no zeros: real, pair, real", {}, { -1.0, { -2.0, 1.0 }, { -2.0, -1.0 }, -9.0 }, 1,
          { { 1.0, 0.0, 0.0 }, { 1.0, 0.0, 0.0 }, { 1.0, 0.0, 0.0 } },
          { { 1.0, 1.0, 0.0 }, { 5.0, 4.0, 1.0 }, { 9.0, 1.0, 0.0 } } },
        { "real zero with each real pole, in order", { -5.0, -6.0 }, { -1.0, -2.0 }, 1,
          { { 5.0, 1.0, 0.0 }, { 6.0, 1.0, 0.0 } }, { { 1.0, 1.0, 0.0 }, { 2.0, 1.0, 0.0 } } },
        { "one zero over a pole pair", { -0.5 }, { { -2.0, 2.0 }, { -2.0, -2.0 } }, 1,
          { { 0.5, 1.0, 0.0 } }, { { 8.0, 4.0, 1.0 } } },
    };
    for (const Case& c : cases)
    {
        const Sections s = build(c.zeros, c.poles, c.mode);
        // A fatal check, because the loop below indexes the expected triples by s.count.
        ASSERT_EQ(s.count, static_cast<int>(c.denominators.size())) << c.name;
        for (int k = 0; k < s.count; ++k)
        {
            EXPECT_EQ(coefficients(s.numerators[static_cast<size_t>(k)]), c.numerators[static_cast<size_t>(k)]) << c.name << " " << k;
            EXPECT_EQ(coefficients(s.denominators[static_cast<size_t>(k)]), c.denominators[static_cast<size_t>(k)]) << c.name << " " << k;
        }
    }
}

// Whatever the mix of roots, every pole and every zero ends in exactly one section: the
// product of the sections is the whole filter.
TEST(RootPairing, EveryRootEndsInExactlyOneSection)
{
    const std::vector<std::vector<C>> poleSets {
        { -1.0, { -2.0, 1.0 }, { -2.0, -1.0 }, -9.0, { -0.5, 3.0 }, { -0.5, -3.0 } },
        { { -1.0, 1.0 }, { -1.0, -1.0 }, -4.0, -5.0, -6.0, -7.0 },
    };
    const std::vector<std::vector<C>> zeroSets {
        {}, { -3.0 }, { { -1.0, 5.0 }, { -1.0, -5.0 } }, { -1.5, -2.5, { -4.0, 1.0 }, { -4.0, -1.0 } },
        { { 0.0, 2.0 }, { 0.0, -2.0 }, -8.0, -0.1, { -3.0, 3.0 }, { -3.0, -3.0 } },
    };
    for (int mode : { 0, 1 })
        for (const auto& poles : poleSets)
            for (const auto& zeros : zeroSets)
            {
                const Sections s = build(zeros, poles, mode);
                // None of these points is a root of any set, so neither side divides by zero.
                for (double x : { 0.3, -1.7, 2.9 })
                {
                    C product = 1.0, full = 1.0;
                    for (int k = 0; k < s.count; ++k)
                    {
                        const auto& n = s.numerators[static_cast<size_t>(k)];
                        const auto& d = s.denominators[static_cast<size_t>(k)];
                        product *= (n.c[0] + n.c[1] * x + n.c[2] * x * x) / (d.c[0] + d.c[1] * x + d.c[2] * x * x);
                        // No section may have a numerator of higher degree than its denominator,
                        // whose degree is taken as at least 1.
                        EXPECT_LE(n.c[2] != 0.0 ? 2 : (n.c[1] != 0.0 ? 1 : 0), d.c[2] != 0.0 ? 2 : 1);
                    }
                    // The reference has no gain factor, so the ratio is 1 only if the sections are
                    // monic too and no root is lost or used twice.
                    for (const C& z : zeros)
                        full *= C(x) - z;
                    for (const C& p : poles)
                        full /= C(x) - p;
                    EXPECT_NEAR(std::abs(product / full - 1.0), 0.0, 1e-12) << "mode " << mode << " zeros " << zeros.size();
                }
            }
}
