#pragma once

namespace Corvane
{

/** Polynomial of degree at most N, coefficients c[0..N] in ascending powers. */
template <typename T, int N>
class FixedOrderPolynomial
{
public:
    virtual ~FixedOrderPolynomial() = default;

    static constexpr int maximumDegree = N;

    T c[N + 1] = {};
};

} // namespace Corvane
