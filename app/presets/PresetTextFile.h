#pragma once

#include "core/Result.h"
#include "core/files/File.h"
#include "core/text/String.h"

// The small JSON files of the presets machinery (model defaults, block presets,
// favourites): read whole, written through the core's replacing stream.
namespace PresetTextFile
{
// Far above any real file of these kinds; a larger one is refused unread.
constexpr Corvane::int64 maximumBytes = 16 * 1024 * 1024;

// The whole text of the file, or a failed Result (missing, too large, unreadable).
Corvane::Result read(const Corvane::File& file, Corvane::String& text);

// Replaces the file with the text, making its missing folders first, or leaves
// the old file whole and returns the failure.
Corvane::Result write(const Corvane::File& file, const Corvane::String& text);
} // namespace PresetTextFile
