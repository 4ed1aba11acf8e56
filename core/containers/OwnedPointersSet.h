#pragma once

#include "core/containers/PointersSet.h"
#include "core/memory/ObjectAllocator.h"
#include "core/misc/Uncopyable.h"

namespace Corvane
{
// Set of pointers to objects it owns: removing, replacing or clearing deletes
// the object. Shrinking with resize and destroyElements let objects go.
template <typename T, typename Deleter = ObjectAllocator>
class OwnedPointersSet : public PointersSet<T>, private Uncopyable
{
    using Base = Array<T*>;

public:
    explicit OwnedPointersSet(int32 initialCapacity = 16) : PointersSet<T>(initialCapacity) {}

    ~OwnedPointersSet() override { deleteAll(); }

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

    void clear() override { deleteAll(); }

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

private:
    // In one pass: removing from the front one at a time would move the rest each time.
    void deleteAll()
    {
        const int32 n = this->numUsed;
        for (int32 i = 0; i < n; ++i)
            Deleter::destroy(this->data()[i]);
        this->zeroSlots(0, n);
        this->numUsed = 0;
    }
};
} // namespace Corvane
