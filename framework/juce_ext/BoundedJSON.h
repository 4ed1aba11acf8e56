#pragma once

#include <juce_core/juce_core.h>

namespace Corvane::juce_ext
{
/** Reads JSON text from outside (an update service's answer, a looper project
    file) into juce::var, as juce::JSON::parse reads what JUCE writes, but with
    its nesting and its member names bounded.

    JUCE's own parser recurses once a level without limit and takes strings in
    single quotes too, so no bracket count made beforehand can be sure to
    follow it; this reader counts as it reads. Beyond standard JSON it takes
    what JUCE's writer makes (the \a escape) and what JUCE's parser forgave
    (a comma before a closing bracket, any escaped character as itself, text
    after the root), so files written before still read. It refuses strings
    in single quotes. */
class BoundedJSON
{
public:
    /** Arrays and objects nested deeper, the root counting as the first level, are refused. */
    static constexpr int maximumNesting = 256;
    /** Different member names in one document; each becomes a pooled juce::Identifier. */
    static constexpr int maximumMemberNames = 4096;

    /** The root must be an object or an array; empty text reads as void.
        Use result only when the Result is ok. */
    static juce::Result parse(const juce::String& text, juce::var& result, int nestingLimit = maximumNesting);

    BoundedJSON() = delete;
};
} // namespace Corvane::juce_ext
