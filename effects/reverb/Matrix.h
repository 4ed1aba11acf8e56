#pragma once

#include "core/memory/AlignedMemory.h"
#include "core/misc/Uncopyable.h"

namespace Corvane
{
/** A dense row-major matrix of doubles; entry (i, j) is data[i x columns + j]. */
class Matrix : private Uncopyable
{
public:
    Matrix(int rowCount, int columnCount);
    ~Matrix();

    double& at(int i, int j) noexcept { return data[i * columns + j]; }
    double at(int i, int j) const noexcept { return data[i * columns + j]; }

    /** The Hadamard matrix of order n: Sylvester's for powers of two, Paley's
        for 12, the next power of two otherwise. With normalise every entry is
        divided by the square root of the order, which makes it orthogonal. */
    static void hadamard(Matrix& result, int n, bool normalise);

    /** The order that hadamard builds for n. */
    static int hadamardOrder(int n) noexcept;

    int rows;
    int columns;
    double* data;
};
} // namespace Corvane
