#pragma once

#include "core/containers/PointersArray.h"
#include "core/memory/ObjectAllocator.h"
#include "core/misc/Uncopyable.h"

namespace Corvane
{
// Array of pointers to objects it owns: an object that leaves the array is
// deleted, except through destroyElements, which lets every object go.
// Each object must be held once.
template <typename T, typename Deleter = ObjectAllocator>
class OwnedPointersArray : public PointersArray<T>, private Uncopyable
{
    using Base = Array<T*>;

public:
    explicit OwnedPointersArray(int32 initialCapacity = 16) : PointersArray<T>(initialCapacity) {}

    ~OwnedPointersArray() override { deleteTail(0); }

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

    void clear() override { deleteTail(0); }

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

    // Shrinking deletes the dropped objects; growing is setSize's job.
    void resize(int32 newCount) override
    {
        if (newCount >= this->numUsed)
            return;
        deleteTail(newCount);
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
            deleteTail(n);
        this->numUsed = n;
    }

private:
    void deleteTail(int32 newCount)
    {
        for (int32 i = newCount; i < this->numUsed; ++i)
            Deleter::destroy(this->data()[i]);
        this->zeroSlots(newCount, this->numUsed - newCount);
        this->numUsed = newCount;
    }
};
} // namespace Corvane
