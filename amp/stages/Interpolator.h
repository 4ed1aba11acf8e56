#pragma once

#include <memory>

namespace Corvane
{
/** Owner of a table of knots (x[i], y[i]) that an interpolating curve runs through. */
template <typename T>
class Interpolator
{
public:
    /** Takes over both arrays; the caller's handles are left empty. */
    Interpolator(std::unique_ptr<T[]>&& xs, std::unique_ptr<T[]>&& ys) noexcept : x(std::move(xs)), y(std::move(ys)) {}
    virtual ~Interpolator() = default;

protected:
    std::unique_ptr<T[]> x;
    std::unique_ptr<T[]> y;
};
} // namespace Corvane
