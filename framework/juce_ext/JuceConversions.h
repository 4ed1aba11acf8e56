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
} // namespace Corvane::juce_ext
