#pragma once

#include "core/misc/IntTypes.h"

#include <atomic>

namespace Corvane
{
// Base of objects shared by several holders. The count changes atomically, so
// holders on different threads may take and release shares; the last release
// calls onLastRelease and deletes the object.
template <typename T>
class ReferenceCountedObject
{
public:
    void incReferenceCount() const noexcept { count.fetch_add(1, std::memory_order_relaxed); }

    void decReferenceCount() const noexcept
    {
        if (count.fetch_sub(1, std::memory_order_acq_rel) == 1)
        {
            auto* self = const_cast<ReferenceCountedObject*>(this);
            self->onLastRelease();
            delete self;
        }
    }

    int32 getReferenceCount() const noexcept { return count.load(std::memory_order_acquire); }

protected:
    ReferenceCountedObject() = default;
    // A copy is a new object: it starts without holders.
    ReferenceCountedObject(const ReferenceCountedObject&) noexcept {}
    ReferenceCountedObject& operator=(const ReferenceCountedObject&) noexcept { return *this; }
    virtual ~ReferenceCountedObject() = default;

    virtual void onLastRelease() {}

private:
    mutable std::atomic<int32> count { 0 };
};
} // namespace Corvane
