#pragma once

#include "core/containers/Set.h"

namespace Corvane
{
// Set of pointers to objects it does not own; pointers compare by identity.
template <typename T>
class PointersSet : public Set<T*>
{
public:
    explicit PointersSet(int32 initialCapacity = 16) : Set<T*>(initialCapacity) {}
};
} // namespace Corvane
