#pragma once

#include "core/containers/Array.h"

namespace Corvane
{
// Array of pointers to objects it does not own. Null entries are holes that a
// move can fill (the module slots use this to reorder without closing gaps).
template <typename T>
class PointersArray : public Array<T*>
{
public:
    explicit PointersArray(int32 initialCapacity = 16) : Array<T*>(initialCapacity) {}

    using Array<T*>::move;

    // With useHoles, the first null slot from `to` toward `from` (from
    // excluded) absorbs the shift and the moving pointer leaves a null behind.
    virtual void move(int32 from, int32 to, bool useHoles)
    {
        if (from == to)
            return;
        if (useHoles)
        {
            const int32 step = from < to ? -1 : 1;
            for (int32 k = to; k != from; k += step)
            {
                if (this->data()[k] != nullptr)
                    continue;
                T* moving = this->data()[from];
                if (k < to)
                    this->moveBytes(k, k + 1, to - k);
                else
                    this->moveBytes(to + 1, to, k - to);
                this->data()[to] = moving;
                this->data()[from] = nullptr;
                return;
            }
        }
        Array<T*>::move(from, to);
    }

    // Sets the count without touching any object: dropped slots are nulled,
    // added slots are null.
    virtual void setSize(int32 n)
    {
        this->ensureCapacity(n);
        if (n < this->numUsed)
            this->zeroSlots(n, this->numUsed - n);
        this->numUsed = n;
    }
};
} // namespace Corvane
