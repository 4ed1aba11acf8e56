#pragma once

#include "core/misc/IntTypes.h"

#include <string>

namespace Corvane
{
// Numbers to text and back in the C locale whatever the process locale, so a
// decimal point is always a full stop in presets and JSON files.
namespace NumberText
{
// What the C library's formatted printing makes of the arguments.
std::string format(const char* format, ...) __attribute__((format(printf, 1, 2)));

// The longest valid prefix after leading white space, read by a string
// stream; 0 when the text does not begin with a number.
int32 readInt(const char* text);
double readDouble(const char* text);

// True when a double is read and the end of the text is reached.
bool isCompleteNumber(const char* text);
} // namespace NumberText
} // namespace Corvane
