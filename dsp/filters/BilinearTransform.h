#pragma once

#include <cstdint>

namespace Corvane
{

/** Turns an analog transfer function B(s)/A(s), coefficients in ascending powers of s,
    into the digital one in ascending powers of z^-1 with s = 2·fs·(1 − z^-1)/(1 + z^-1),
    without prewarping. The digital denominator is normalised to a leading 1.

    Capacity is the largest order the stack working arrays hold; every arithmetic step
    stays in T so that single-precision filters behave as they always have. */
template <typename T, int Capacity>
void bilinearTransformWithCapacity(float sampleRate, const T* analogDenominator, const T* analogNumerator,
                                   T* digitalDenominator, T* digitalNumerator, std::int32_t order) noexcept
{
    static_assert(Capacity >= 0 && Capacity <= 16, "the transform works up to order 16");

    // Top coefficients that are zero in both polynomials do not raise the order.
    int n = order;
    while (n > 0 && analogDenominator[n] == T(0) && analogNumerator[n] == T(0))
        --n;

    const T k = static_cast<T>(sampleRate + sampleRate);

    T power[Capacity + 1] = {};
    T den[Capacity + 1] = {};
    T num[Capacity + 1] = {};
    power[0] = T(1);
    den[0] = analogDenominator[0];
    num[0] = analogNumerator[0];

    // Each round multiplies the accumulators by (1 + z^-1) and adds the next coefficient
    // times power, while power is multiplied by −k·(1 − z^-1); descending j keeps it in place.
    for (int m = 1; m <= n; ++m)
    {
        const T am = analogDenominator[m];
        const T bm = analogNumerator[m];
        power[m] = k * power[m - 1];
        den[m] = am * power[m] + den[m - 1];
        num[m] = bm * power[m] + num[m - 1];
        for (int j = m - 1; j >= 1; --j)
        {
            power[j] = k * (power[j - 1] - power[j]);
            den[j] = den[j - 1] + den[j] + am * power[j];
            num[j] = num[j - 1] + num[j] + bm * power[j];
        }
        power[0] = -k * power[0];
        den[0] = den[0] + am * power[0];
        num[0] = num[0] + bm * power[0];
    }

    for (int i = 0; i < (n + 1) / 2; ++i)
    {
        const T d = den[i];
        den[i] = den[n - i];
        den[n - i] = d;
        const T b = num[i];
        num[i] = num[n - i];
        num[n - i] = b;
    }

    const T g = T(1) / den[0];
    for (int i = 0; i <= n; ++i)
    {
        den[i] *= g;
        num[i] *= g;
    }

    for (int i = 0; i <= order; ++i)
    {
        digitalDenominator[i] = den[i];
        digitalNumerator[i] = num[i];
    }
}

/** Fixed-order transform whose working arrays hold exactly N + 1 values. */
template <typename T, int N>
void bilinearTransformFixed(float sampleRate, const T* analogDenominator, const T* analogNumerator,
                            T* digitalDenominator, T* digitalNumerator, std::int32_t order) noexcept
{
    bilinearTransformWithCapacity<T, N>(sampleRate, analogDenominator, analogNumerator,
                                        digitalDenominator, digitalNumerator, order);
}

/** Transform for orders 0 and 7 to 16. */
template <typename T>
void bilinearTransformGeneric(float sampleRate, const T* analogDenominator, const T* analogNumerator,
                              T* digitalDenominator, T* digitalNumerator, std::int32_t order) noexcept
{
    bilinearTransformWithCapacity<T, 16>(sampleRate, analogDenominator, analogNumerator,
                                         digitalDenominator, digitalNumerator, order);
}

/** Dispatches to the smallest working memory for the order (at most 16). */
template <typename T>
void bilinearTransform(float sampleRate, const T* analogDenominator, const T* analogNumerator,
                       T* digitalDenominator, T* digitalNumerator, std::int32_t order) noexcept
{
    switch (order)
    {
        case 1: bilinearTransformFixed<T, 1>(sampleRate, analogDenominator, analogNumerator, digitalDenominator, digitalNumerator, order); break;
        case 2: bilinearTransformFixed<T, 2>(sampleRate, analogDenominator, analogNumerator, digitalDenominator, digitalNumerator, order); break;
        case 3: bilinearTransformFixed<T, 3>(sampleRate, analogDenominator, analogNumerator, digitalDenominator, digitalNumerator, order); break;
        case 4: bilinearTransformFixed<T, 4>(sampleRate, analogDenominator, analogNumerator, digitalDenominator, digitalNumerator, order); break;
        case 5: bilinearTransformFixed<T, 5>(sampleRate, analogDenominator, analogNumerator, digitalDenominator, digitalNumerator, order); break;
        case 6: bilinearTransformFixed<T, 6>(sampleRate, analogDenominator, analogNumerator, digitalDenominator, digitalNumerator, order); break;
        default: bilinearTransformGeneric<T>(sampleRate, analogDenominator, analogNumerator, digitalDenominator, digitalNumerator, order); break;
    }
}

} // namespace Corvane
