#pragma once

#include "core/containers/Array.h"
#include "core/misc/IntTypes.h"

namespace Corvane
{

/** A polynomial in z^-1 (coefficients in ascending powers), for building a
    stage's transfer function out of its all-pass factors. */
template <typename T>
class Polynomial
{
public:
    /** The constant polynomial c. */
    explicit Polynomial(T c = T(1)) { coefficients.add(c); }

    /** From degree + 1 coefficients in ascending powers. */
    Polynomial(const T* values, int32 degree)
    {
        for (int32 i = 0; i <= degree; ++i)
            coefficients.add(values[i]);
    }

    virtual ~Polynomial() = default;
    Polynomial(const Polynomial&) = default;
    Polynomial& operator=(const Polynomial&) = default;

    /** The constant 1 that every product starts from. */
    static const Polynomial& one()
    {
        static const Polynomial unit(T(1));
        return unit;
    }

    int32 getDegree() const noexcept { return coefficients.size() - 1; }
    T operator[](int32 i) const noexcept { return coefficients[i]; }
    const T* data() const noexcept { return coefficients.begin(); }

    /** Full convolution with the other polynomial. */
    Polynomial& multiply(const Polynomial& other)
    {
        *this = *this * other;
        return *this;
    }

    friend Polynomial operator*(const Polynomial& a, const Polynomial& b)
    {
        const int32 degree = a.getDegree() + b.getDegree();
        Polynomial product;
        product.coefficients.resize(degree + 1);
        for (int32 i = 0; i <= degree; ++i)
            product.coefficients[i] = T(0);
        for (int32 i = 0; i <= a.getDegree(); ++i)
            for (int32 j = 0; j <= b.getDegree(); ++j)
                product.coefficients[i + j] += a.coefficients[i] * b.coefficients[j];
        return product;
    }

    friend Polynomial operator+(const Polynomial& a, const Polynomial& b)
    {
        const bool aLonger = a.getDegree() >= b.getDegree();
        Polynomial sum = aLonger ? a : b;
        const Polynomial& shorter = aLonger ? b : a;
        for (int32 i = 0; i <= shorter.getDegree(); ++i)
            sum.coefficients[i] += shorter.coefficients[i];
        return sum;
    }

private:
    Array<T> coefficients;
};

} // namespace Corvane
