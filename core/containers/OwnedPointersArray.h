#pragma once

#include "core/containers/OwnedPointers.h"
#include "core/containers/PointersArray.h"

namespace Corvane
{
// Array of pointers to objects it owns: an object that leaves the array is
// deleted, except through destroyElements, which lets every object go.
// Each object must be held once.
template <typename T, typename Deleter = ObjectAllocator>
class OwnedPointersArray : public OwnedPointers<PointersArray<T>, T, Deleter>
{
    using Owning = OwnedPointers<PointersArray<T>, T, Deleter>;
    using Base = typename Owning::Base;

public:
    explicit OwnedPointersArray(int32 initialCapacity = 16) : Owning(initialCapacity) {}

    // Shrinking deletes the dropped objects; growing is setSize's job.
    void resize(int32 newCount) override
    {
        if (newCount >= this->numUsed)
            return;
        this->deleteFrom(newCount);
    }

    bool addAll(const Base& other) override
    {
        if (&other == this)
            return true;
        for (int32 i = 0; i < other.size(); ++i)
            this->push(other[i]);
        return true;
    }

    void setSize(int32 n) override
    {
        if (n == this->numUsed)
            return;
        this->ensureCapacity(n);
        if (n < this->numUsed)
            this->deleteFrom(n);
        this->numUsed = n;
    }
};
} // namespace Corvane
