/*
 * Hashes a string's bytes with multiplier 31 in unsigned arithmetic, where overflow wraps: "ab"
 * gives 31 * 97 + 98 = 3105.
 */
#include "core/containers/DefaultHashGenerator.h"

#include "core/text/String.h"

namespace Corvane
{
int32 DefaultHashGenerator::generateHash(const String& key) noexcept
{
    uint32 h = 0;
    const char* text = key.toUTF8();
    if (text == nullptr)
        return 0;
    for (; *text != 0; ++text)
        h = 31u * h + static_cast<uint32>(static_cast<int32>(static_cast<int8>(*text)));
    return static_cast<int32>(h);
}
} // namespace Corvane
