/*
 * Provides matrix storage and fills square matrices with Hadamard patterns of +1 and -1,
 * optionally scaled to be orthonormal. The caller asks hadamardOrder for the size, builds the
 * matrix with it, then has it filled.
 */
#include "effects/reverb/Matrix.h"

#include "core/misc/Assert.h"

#include <cmath>

namespace Corvane
{
Matrix::Matrix(int rowCount, int columnCount)
    : rows(rowCount), columns(columnCount),
      data(allocateAligned<double>(static_cast<std::size_t>(rowCount) * static_cast<std::size_t>(columnCount)))
{
}

Matrix::~Matrix()
{
    freeAligned(data);
}

// 12 stays 12, 5 becomes 8, 11 becomes 16, and anything up to 1 gives 1.
int Matrix::hadamardOrder(int n) noexcept
{
    if (n == 12)
        return 12;
    int order = 1;
    while (order < n)
        order *= 2;
    return order;
}

void Matrix::hadamard(Matrix& result, int n, bool normalise)
{
    const int order = hadamardOrder(n);
    CORVANE_ASSERT(result.rows == order && result.columns == order);
    if (order == 12)
    {
        // Paley: chi(a) is +1 for the quadratic residues modulo 11.
        const bool residue[11] = {false, true, false, true, true, true, false, false, false, true, false};
        for (int i = 0; i < 12; ++i)
            for (int j = 0; j < 12; ++j)
            {
                double v;
                // The border is all ones. Inside, j - i is wrapped into 0 to 10, as % may give a
                // negative: i = 5, j = 2 gives 8, a non-residue, so -1.
                if (i == 0 || j == 0)
                    v = 1.0;
                else if (i == j)
                    v = -1.0;
                else
                    v = residue[((j - i) % 11 + 11) % 11] ? 1.0 : -1.0;
                result.at(i, j) = v;
            }
    }
    else
    {
        // Each pass copies the finished top-left block right and down, and negated to the
        // diagonal. It writes only outside that block, so it works in place.
        result.at(0, 0) = 1.0;
        for (int size = 1; size < order; size *= 2)
            for (int i = 0; i < size; ++i)
                for (int j = 0; j < size; ++j)
                {
                    const double v = result.at(i, j);
                    result.at(i, j + size) = v;
                    result.at(i + size, j) = v;
                    result.at(i + size, j + size) = -v;
                }
    }
    if (normalise)
    {
        const double scale = 1.0 / std::sqrt(static_cast<double>(order));
        for (int k = 0; k < order * order; ++k)
            result.data[k] *= scale;
    }
}
} // namespace Corvane
