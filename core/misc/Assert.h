#pragma once

#include <cassert>

// Checks a caller's contract in debug builds; compiled out in release builds
// so that the audio thread never pays for it.
#define CORVANE_ASSERT(condition) assert(condition)
