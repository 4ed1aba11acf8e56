#pragma once

#include "core/misc/IntTypes.h"

#include <string>

namespace Corvane
{
// UTF-16 for UTF-16 text and file encodings.
namespace Utf16
{
// Decodes up to the first 0 unit. A high surrogate takes the next unit as its
// low half whatever it is; one cut short by the terminator stands alone.
std::u32string toCodePoints(const char16_t* text);

// Encodes code points up to the first 0; values from U+10000 become pairs.
std::u16string fromCodePoints(const std::u32string& codePoints);
} // namespace Utf16
} // namespace Corvane
