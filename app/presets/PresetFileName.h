#pragma once

#include "core/Result.h"
#include "core/files/File.h"

// Names typed by the user that become file names (block presets, banks): one
// file name directly in its folder, never a path that leads elsewhere.
namespace PresetFileName
{
constexpr Corvane::int64 maximumBytes = 200;

// "OK", or a failed Result saying why the name cannot be a file name: empty
// or blank, a separator, a control character, "." or "..", or too long.
Corvane::Result check(const Corvane::String& name);

// The file of name + extension in folder, after the check above and a check
// that the resolved file lies directly in the folder.
Corvane::Result resolve(const Corvane::File& folder, const Corvane::String& name, const Corvane::String& extension,
                        Corvane::File& file);
} // namespace PresetFileName
