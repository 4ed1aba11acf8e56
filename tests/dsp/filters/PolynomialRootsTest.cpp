/*
 * Checks the polynomial root finder by building coefficients from known roots and comparing what
 * comes back. Coefficients run from the constant term upwards, and the return value is the degree
 * actually solved, or -1 when the search gives up. The search takes its random numbers from a
 * generator that the caller passes in. Besides accuracy, the tests fix the output order, the
 * handling of zero coefficients and the repeatability of the generator.
 */
#include "dsp/filters/FilterReference.h"
#include "dsp/filters/PolynomialRoots.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

using namespace Corvane;
using FilterReference::Complex;

namespace
{
// The finder gets a private copy of the coefficients and a new generator, so no solve affects
// another.
std::vector<Complex> solve(std::vector<double> c, int* result = nullptr)
{
    // The filler 99 + 99i makes a root that was counted but never written stand out.
    std::vector<Complex> roots(c.size(), Complex(99.0, 99.0));
    RootSearchRandom random;
    const int n = findPolynomialRoots<double>(c.data(), static_cast<int>(c.size()) - 1, roots.data(), random);
    if (result != nullptr)
        *result = n;
    // Cuts the result to the roots reported. A return of -1 becomes an empty list, as a negative
    // size cannot be used.
    roots.resize(static_cast<size_t>(std::max(n, 0)));
    return roots;
}
} // namespace

TEST(PolynomialRoots, KnownRootsAreFoundToRelativePrecision)
{
    struct Case
    {
        const char* name;
        std::vector<Complex> roots;
        double lead;
        double tolerance;
    };
    const Complex i(0.0, 1.0);
    // A double root is only determined to about sqrt(eps) by its coefficients; a triple to
    // about eps^(1/3). Those cases carry the tolerance the conditioning allows.
    const std::vector<Case> cases {
        { "real, spread over decades", { -3.0, -700.0, -25000.0, -1.2e5 }, 2.5, 1e-9 },
        { "complex pairs", { -1.0 + 2.0 * i, -1.0 - 2.0 * i, -300.0 + 4000.0 * i, -300.0 - 4000.0 * i, -50.0 }, 1.0, 1e-9 },
        { "clustered", { -1000.0, -1100.0, -1250.0, -900.0, -1020.0 }, 1.0, 1e-9 },
        { "loudspeaker-like tenth order",
          { -62.0 + 380.0 * i, -62.0 - 380.0 * i, -2.1e3, -9.5e3 + 1.2e4 * i, -9.5e3 - 1.2e4 * i, -40.0,
            -6.0e4, -150.0 + 20.0 * i, -150.0 - 20.0 * i, -3.3e5 },
          1e-30, 1e-9 },
        { "right half plane and zero", { 0.0, 2.0, 5.0 + 1.0 * i, 5.0 - 1.0 * i }, -4.0, 1e-9 },
        { "double root", { -2.0, -2.0, -7.0 }, 1.0, 1e-7 },
        { "triple root", { -1.0, -1.0, -1.0, -10.0 }, 1.0, 1e-4 },
    };
    for (const Case& c : cases)
    {
        const auto coefficients = FilterReference::polynomialFromRoots(c.roots, c.lead);
        int degree = 0;
        const auto found = solve(coefficients, &degree);
        // The count has to match before the two root lists are compared.
        ASSERT_EQ(degree, static_cast<int>(c.roots.size())) << c.name;
        EXPECT_LE(FilterReference::worstRootError(c.roots, found), c.tolerance) << c.name;
    }
}

TEST(PolynomialRoots, OutputOrderOfClosedFormsAndZeroRoots)
{
    // The closed forms have a fixed order: of two real roots 2 comes before 1, and of a complex
    // pair the one with negative imaginary part comes first. Roots at zero precede all others.
    EXPECT_EQ(solve({ 2.0, -3.0, 1.0 }), (std::vector<Complex> { 2.0, 1.0 }));
    EXPECT_EQ(solve({ 5.0, 2.0, 1.0 }), (std::vector<Complex> { { -1.0, -2.0 }, { -1.0, 2.0 } }));
    EXPECT_EQ(solve({ 0.0, 0.0, 6.0, 1.0 }), (std::vector<Complex> { 0.0, 0.0, -6.0 }));

    int degree = -5;
    // Zero coefficients at the high end do not count. Six coefficients suggest degree 5, but the
    // last two are zero, so the degree is 3 and the roots are those of the case above.
    const auto trailing = solve({ 0.0, 0.0, 6.0, 1.0, 0.0, 0.0 }, &degree);
    EXPECT_EQ(degree, 3);
    EXPECT_EQ(trailing, (std::vector<Complex> { 0.0, 0.0, -6.0 }));

    // A constant has degree 0 and no roots, which is a valid result and not a failure.
    EXPECT_EQ(solve({ 7.0, 0.0, 0.0 }, &degree).size(), 0u);
    EXPECT_EQ(degree, 0);
}

TEST(PolynomialRoots, ComplexPairComesOutAsNeighboursAndLeadIsKept)
{
    const Complex i(0.0, 1.0);
    auto c = FilterReference::polynomialFromRoots({ -4.0 + 3.0 * i, -4.0 - 3.0 * i, -0.5 }, 3.0);
    std::vector<Complex> roots(3);
    RootSearchRandom random;
    ASSERT_EQ(findPolynomialRoots<double>(c.data(), 3, roots.data(), random), 3);
    // The finder takes a writable buffer, so the leading coefficient is checked afterwards.
    EXPECT_EQ(c[3], 3.0);
    int pairAt = -1;
    // Finds the first root that is not real. The real root must have an imaginary part of exactly
    // zero, or it would be taken for half of the pair.
    for (int k = 0; k < 3; ++k)
        if (roots[static_cast<size_t>(k)].imag() != 0.0)
        {
            pairAt = k;
            break;
        }
    ASSERT_GE(pairAt, 0);
    // Keeps pairAt + 1 inside the three roots before it is used as an index.
    ASSERT_LT(pairAt, 2);
    EXPECT_EQ(roots[static_cast<size_t>(pairAt + 1)], std::conj(roots[static_cast<size_t>(pairAt)]));
}

TEST(PolynomialRoots, GivesUpOnAPolynomialThatNeverConverges)
{
    // Comparisons with NaN are false, so no convergence test can succeed. The search must end with
    // -1 instead of running on.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    int degree = 0;
    solve({ 1.0, nan, 2.0, 1.0 }, &degree);
    EXPECT_EQ(degree, -1);
}

TEST(PolynomialRoots, FloatInstanceFindsWellConditionedRoots)
{
    const Complex i(0.0, 1.0);
    const std::vector<Complex> expected { -1.0, -3.0 + 2.0 * i, -3.0 - 2.0 * i, -8.0 };
    const auto c = FilterReference::polynomialFromRoots(expected);
    // The coefficients 104, 165, 75, 15 and 1 are integers that float holds exactly, so the error
    // measured comes from the search itself.
    std::vector<float> cf(c.begin(), c.end());
    std::vector<std::complex<float>> roots(4);
    RootSearchRandom random;
    ASSERT_EQ(findPolynomialRoots<float>(cf.data(), 4, roots.data(), random), 4);
    std::vector<Complex> found(roots.begin(), roots.end());
    EXPECT_LE(FilterReference::worstRootError(expected, found), 1e-4);
}

TEST(PolynomialRoots, RandomSequenceIsFifteenBitsAndDeterministic)
{
    RootSearchRandom a(7), b(7);
    // The range checks alone would accept a generator that never leaves the lower half.
    bool sawHighHalf = false;
    for (int k = 0; k < 10000; ++k)
    {
        const int v = a.next();
        ASSERT_EQ(v, b.next());
        ASSERT_GE(v, 0);
        ASSERT_LE(v, RootSearchRandom::maximum);
        sawHighHalf = sawHighHalf || v > RootSearchRandom::maximum / 2;
    }
    EXPECT_TRUE(sawHighHalf);
}
