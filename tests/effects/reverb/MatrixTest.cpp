/*
 * Checks normalised Hadamard matrices of six orders for equal magnitudes and orthonormal rows,
 * then a few signs of an unnormalised matrix of order 12 and the choice of a usable order.
 */
#include "effects/reverb/Matrix.h"

#include <gtest/gtest.h>

#include <cmath>

namespace Corvane
{
namespace
{
TEST(Matrix, NormalisedHadamardMatricesAreOrthogonalWithEqualMagnitudes)
{
    for (int n : {1, 2, 4, 8, 12, 16})
    {
        Matrix h(n, n);
        Matrix::hadamard(h, n, true);
        const double magnitude = 1.0 / std::sqrt(static_cast<double>(n));
        for (int i = 0; i < n; ++i)
        {
            for (int j = 0; j < n; ++j)
            {
                ASSERT_NEAR(std::abs(h.at(i, j)), magnitude, 1e-15) << n;
                // Each row has n entries of size 1 / sqrt(n), so its product with itself is n *
                // 1/n = 1.
                double dot = 0.0;
                for (int k = 0; k < n; ++k)
                    dot += h.at(i, k) * h.at(j, k);
                ASSERT_NEAR(dot, i == j ? 1.0 : 0.0, 1e-12) << n << " rows " << i << " " << j;
            }
        }
        EXPECT_GT(h.at(0, 0), 0.0);
    }
    Matrix paley(12, 12);
    Matrix::hadamard(paley, 12, false);
    EXPECT_EQ(paley.at(3, 3), -1.0);
    EXPECT_EQ(paley.at(1, 2), 1.0);  // 1 is a residue modulo 11
    EXPECT_EQ(paley.at(1, 3), -1.0); // 2 is not
    EXPECT_EQ(Matrix::hadamardOrder(6), 8);
}
} // namespace
} // namespace Corvane
