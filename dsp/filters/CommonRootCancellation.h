#pragma once

#include <algorithm>
#include <cmath>
#include <complex>
#include <limits>

namespace Corvane
{

namespace CommonRootCancellationDetail
{
template <typename T>
bool sameRoot(const std::complex<T>& a, const std::complex<T>& b) noexcept
{
    if (a == b)
        return true;
    // Identical factors of B and A come out of separate root searches a few ulps apart.
    const T scale = std::max(std::abs(a), std::abs(b));
    return std::abs(a - b) <= T(64) * std::numeric_limits<T>::epsilon() * scale;
}

template <typename T>
void removeAt(std::complex<T>* roots, int& count, int index, int width) noexcept
{
    for (int i = index; i + width < count; ++i)
        roots[i] = roots[i + width];
    for (int i = count - width; i < count; ++i)
        roots[i] = std::complex<T>(T(0), T(0));
    count -= width;
}
} // namespace CommonRootCancellationDetail

/** Removes every zero that has an identical pole, together with that pole: a filter
    whose numerator and denominator share a factor (a pole and zero both at s = 0, say)
    would otherwise build a section of 0/0 gain. Conjugate pairs go as pairs. Returns the
    number of cancelled zeros. */
template <typename T>
int cancelCommonRoots(std::complex<T>* zeros, int& M, std::complex<T>* poles, int& D) noexcept
{
    using namespace CommonRootCancellationDetail;
    int cancelled = 0;
    int k = 0;
    while (k < M)
    {
        const bool complexPair = zeros[k].imag() != T(0) && k + 1 < M;
        int match = -1;
        for (int j = 0; j < D && match < 0; ++j)
        {
            if (!complexPair)
            {
                if (poles[j].imag() == T(0) && sameRoot(zeros[k], poles[j]))
                    match = j;
            }
            else if (j + 1 < D && poles[j].imag() != T(0)
                     && (sameRoot(zeros[k], poles[j]) || sameRoot(zeros[k], std::conj(poles[j]))))
            {
                match = j;
            }
        }
        if (match < 0)
        {
            k += complexPair ? 2 : 1;
            continue;
        }
        const int width = complexPair ? 2 : 1;
        removeAt(zeros, M, k, width);
        removeAt(poles, D, match, width);
        cancelled += width;
    }
    return cancelled;
}

} // namespace Corvane
