#pragma once

namespace Corvane
{
// Ordering and equality of two values, used by the arrays' sort. Concrete
// comparators are process-wide singletons.
template <typename T>
class AbstractComparator
{
public:
    virtual ~AbstractComparator() = default;
    // Negative when a sorts before b, zero when they rank equal, positive after.
    virtual int compare(const T& a, const T& b) const = 0;
    virtual bool equals(const T& a, const T& b) const = 0;
};
} // namespace Corvane
