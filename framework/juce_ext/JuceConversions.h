#pragma once

#include "core/files/File.h"
#include "core/text/String.h"

#include <juce_core/juce_core.h>

namespace Corvane::juce_ext
{
// Text and paths cross between the framework and JUCE as UTF-8; a null String
// becomes JUCE's empty one.
juce::String toJuce(const String& text);
String fromJuce(const juce::String& text);
juce::File toJuce(const File& file);
File fromJuce(const juce::File& file);

// Where JUCE's own reading of the text ends: at the first character that
// decodes to zero. getNumBytesAsUTF8 counts each character in its shortest
// form, which falls short of the bytes where one is encoded longer.
const char* endOfJuceText(const juce::String& text) noexcept;
} // namespace Corvane::juce_ext
