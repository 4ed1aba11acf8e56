#pragma once

namespace Corvane
{
// Deletion policy of the owning pointer containers: delete, through the
// element's virtual destructor where it has one; null is skipped.
struct ObjectAllocator
{
    template <typename T>
    static void destroy(T* object) noexcept
    {
        if (object != nullptr)
            delete object;
    }
};
} // namespace Corvane
