#pragma once

#include "core/containers/Array.h"

namespace Corvane
{
// An array that refuses a second element equal to one it holds. Order is the
// order of insertion; replacing an element in place is refused.
template <typename T>
class Set : public Array<T>
{
public:
    explicit Set(int32 initialCapacity = 16) : Array<T>(initialCapacity) {}

    bool set(int32, const T&) override { return false; }

    bool insert(int32 index, const T& value) override
    {
        if (this->indexOf(value) >= 0)
            return false;
        return Array<T>::insert(index, value);
    }

    bool insertAll(int32, const Array<T>&) override { return false; }

    // Appends a value the caller knows is not held, such as a freshly made
    // object, without the scan that would make filling a large set quadratic.
    bool addDistinct(const T& value) { return Array<T>::insert(this->numUsed, value); }

    bool addAll(const Array<T>& other) override
    {
        if (&other == this)
            return other.size() == 0;
        bool allAdded = true;
        for (int32 i = 0; i < other.size(); ++i)
            allAdded = this->push(other[i]) && allAdded;
        return allAdded;
    }
};
} // namespace Corvane
