#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>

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
    in single quotes.

    JUCE's writer writes a surrogate as an escape of its own, so the reader
    reads one as its escape, whether it comes escaped or encoded in UTF-8:
    a high and a low half side by side are the character they make, a lone
    half is U+FFFD. What is read writes and reads back as itself.

    What it builds is bounded too: each value's memory (its var, its place in
    an array or object with the slack of growing one, a string's bytes with
    the copy made while reading it, a member name's pooled text) is reckoned
    before it is made, and the document is refused once that would pass
    maximumValueBytes (64 MB, the largest project file the looper reads). The
    reader's peak memory beyond the text stays within that bound whatever the
    text holds: a hostile file of the largest size costs about its own size
    again. */
class BoundedJSON
{
public:
    /** Arrays and objects nested deeper, the root counting as the first level, are refused. */
    static constexpr int maximumNesting = 256;
    /** Different member names in one document; each becomes a pooled juce::Identifier. */
    static constexpr int maximumMemberNames = 4096;

    /** The most memory the values of one document may take, as the reader reckons it. */
    static constexpr std::size_t maximumValueBytes = std::size_t(64) << 20;

    /** The root must be an object or an array; empty text reads as void.
        Use result only when the Result is ok. */
    static juce::Result parse(const juce::String& text, juce::var& result, int nestingLimit = maximumNesting,
                              std::size_t maximumBytes = maximumValueBytes);

    /** JSON text as juce::JSON::toString writes it, but with every double
        written so that it reads back as the same double: JUCE writes 15
        significant digits, which loses the last ones of many doubles and puts
        DBL_MAX out of range. Numbers whose JUCE text reads back exactly are
        written as JUCE writes them, so files stay as they were. */
    static juce::String toString(const juce::var& value, bool allOnOneLine = false);

    BoundedJSON() = delete;
};
} // namespace Corvane::juce_ext
