#pragma once

#include "core/containers/OwnedPointers.h"
#include "core/containers/PointersSet.h"

namespace Corvane
{
// Set of pointers to objects it owns: removing, replacing or clearing deletes
// the object. Shrinking with resize and destroyElements let objects go.
template <typename T, typename Deleter = ObjectAllocator>
class OwnedPointersSet : public OwnedPointers<PointersSet<T>, T, Deleter>
{
public:
    explicit OwnedPointersSet(int32 initialCapacity = 16) : OwnedPointers<PointersSet<T>, T, Deleter>(initialCapacity)
    {
    }
};
} // namespace Corvane
