#pragma once

#include "core/containers/Array.h"
#include "core/memory/ObjectAllocator.h"
#include "core/misc/Uncopyable.h"

namespace Corvane
{
// The owning body that OwnedPointersArray and OwnedPointersSet share, over a
// container of pointers (PointersArray or PointersSet): an object that is
// removed, replaced or cleared away is deleted, and so is every object left
// at destruction; destroyElements lets every object go instead.
template <typename Container, typename T, typename Deleter>
class OwnedPointers : public Container, private Uncopyable
{
protected:
    using Base = Array<T*>;

public:
    explicit OwnedPointers(int32 initialCapacity) : Container(initialCapacity) {}

    ~OwnedPointers() override { deleteFrom(0); }

    bool set(int32 index, T* const& value) override
    {
        T* old = this->data()[index];
        if (old == value)
            return false;
        this->data()[index] = value;
        Deleter::destroy(old);
        return true;
    }

    void removeAll(const Base& other) override
    {
        for (int32 i = 0; i < other.size(); ++i)
        {
            const int32 index = this->indexOf(other[i]);
            if (index >= 0)
                remove(index);
        }
    }

    void retainAll(const Base& other) override
    {
        int32 i = 0;
        while (i < this->numUsed)
        {
            if (other.indexOf(this->data()[i]) < 0)
                remove(i);
            else
                ++i;
        }
    }

    void clear() override { deleteFrom(0); }

    void destroyElements() override { this->zeroSlots(0, this->numUsed); }

    T* remove(int32 index) override
    {
        T* object = this->data()[index];
        this->removeSlots(index, index + 1);
        Deleter::destroy(object);
        return nullptr;
    }

    void removeRange(int32 from, int32 to, bool inclusive) override
    {
        const int32 end = inclusive ? to + 1 : to;
        for (int32 i = from; i < end; ++i)
            Deleter::destroy(this->data()[i]);
        this->removeSlots(from, end);
    }

protected:
    // In one pass: removing from the front one at a time would move the rest each time.
    void deleteFrom(int32 newCount)
    {
        for (int32 i = newCount; i < this->numUsed; ++i)
            Deleter::destroy(this->data()[i]);
        this->zeroSlots(newCount, this->numUsed - newCount);
        this->numUsed = newCount;
    }
};
} // namespace Corvane
