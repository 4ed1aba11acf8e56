#pragma once

#include "core/memory/AlignedMemory.h"
#include "core/misc/IntTypes.h"

#include <new>

namespace Corvane
{

/** State of a transposed-direct-form-II filter of order N: the N delay values, and the
    values a reset returns them to. */
template <typename T>
class TDFII
{
public:
    explicit TDFII(int32 filterOrder) : order(filterOrder)
    {
        if (order > 0)
        {
            state = allocateAligned<T>(static_cast<std::size_t>(order));
            initialState = allocateAligned<T>(static_cast<std::size_t>(order));
            if (state == nullptr || initialState == nullptr)
            {
                freeAligned(state);
                freeAligned(initialState);
                throw std::bad_alloc();
            }
        }
    }

    virtual ~TDFII()
    {
        freeAligned(state);
        freeAligned(initialState);
    }

    TDFII(const TDFII&) = delete;
    TDFII& operator=(const TDFII&) = delete;

    int32 order;
    T* state = nullptr;
    T* initialState = nullptr;
};

} // namespace Corvane
