/*
 * Converts text and absolute paths between the framework's types and JUCE's, the file overloads
 * going through the text ones.
 */
#include "framework/juce_ext/JuceConversions.h"

namespace Corvane::juce_ext
{
juce::String toJuce(const String& text)
{
    // The null test comes first, so neither the bytes nor the size of a null String is asked for.
    return text.isNull() ? juce::String() : juce::String::fromUTF8(text.toUTF8(), static_cast<int>(text.getSizeInBytes(false)));
}

String fromJuce(const juce::String& text)
{
    return String(text.toRawUTF8());
}

juce::File toJuce(const File& file)
{
    // JUCE refuses relative paths; those stay the empty File.
    return file.isAbsolutePath() ? juce::File(toJuce(file.getFullPathName())) : juce::File();
}

File fromJuce(const juce::File& file)
{
    return File(fromJuce(file.getFullPathName()));
}
} // namespace Corvane::juce_ext
