#pragma once

#include <juce_core/juce_core.h>

/** What the update service's answer holds, read from its body's bytes. The
    body comes from outside: it is taken only as UTF-8 text of a JSON object,
    read by the bounded reader, never by JUCE's parser. */
namespace UpdateAnswer
{
// A longer text is no version this product ever had.
constexpr int maxVersionLength = 32;

/** The body's JSON object, or void when the body is empty, not UTF-8, not
    JSON within the reader's bounds, or not an object. */
juce::var parseObject(const void* body, size_t size);

/** The "version" member as text: empty when it is missing; false when it is
    not a text of digits and full stops of at most maxVersionLength. */
bool readVersion(const juce::var& object, juce::String& version);

/** A member's text; members that are objects or arrays have none worth showing. */
juce::String textOf(const juce::var& value);
} // namespace UpdateAnswer
