#pragma once

#include "core/misc/IntTypes.h"

#include <type_traits>

namespace Corvane
{
class String;

// The hash of each key type of the hash maps.
struct DefaultHashGenerator
{
    // h = 31 * h + byte over the UTF-8 bytes taken as signed, wrapping.
    static int32 generateHash(const String& key) noexcept;

    // The absolute value; the most negative value stays as it is.
    static int32 generateHash(int32 key) noexcept
    {
        return key < 0 && key != INT32_MIN ? -key : key;
    }

    static int32 generateHash(uint8 key) noexcept { return key; }

    template <typename E>
        requires std::is_enum_v<E>
    static int32 generateHash(E key) noexcept
    {
        return generateHash(static_cast<int32>(key));
    }

    template <typename T>
    static int64 generateHash(T* key) noexcept
    {
        return static_cast<int64>(reinterpret_cast<std::intptr_t>(key));
    }
};
} // namespace Corvane
