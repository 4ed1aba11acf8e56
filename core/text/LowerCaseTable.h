#pragma once

#include "core/misc/IntTypes.h"

namespace Corvane
{
// The fixed one-to-one lower-case mapping used for every case-insensitive
// comparison (bank, preset and file names). It is deliberately frozen rather
// than taken from the C library, so that names match the same way on every
// machine and in every locale.
namespace LowerCaseTable
{
// The lower-case form of a code point; unchanged when the table lacks it.
uint32 toLower(uint32 codePoint) noexcept;

// Number of entries of the table.
int32 size() noexcept;
} // namespace LowerCaseTable
} // namespace Corvane
