/*
 * Turns the bytes of an update answer into a JSON object and reads members from it, giving void or
 * empty values for what it refuses.
 */
#include "views/update/UpdateAnswer.h"

#include "framework/juce_ext/BoundedJSON.h"

#include <climits>

namespace UpdateAnswer
{
juce::var parseObject(const void* body, size_t size)
{
    const auto* text = static_cast<const char*>(body);
    // The INT_MAX limit keeps the casts to int from overflowing, and the UTF-8 check must precede
    // fromUTF8.
    if (text == nullptr || size == 0 || size > static_cast<size_t>(INT_MAX)
        || ! juce::CharPointer_UTF8::isValidString(text, static_cast<int>(size)))
        return {};
    juce::var parsed;
    if (Corvane::juce_ext::BoundedJSON::parse(juce::String::fromUTF8(text, static_cast<int>(size)), parsed).failed()
        || parsed.getDynamicObject() == nullptr)
        return {};
    return parsed;
}

bool readVersion(const juce::var& object, juce::String& version)
{
    // Cleared first, so a refusal leaves no old version behind. "1.2.3" is accepted, "1.2b"
    // refused.
    version = {};
    if (! object.isObject())
        return false;
    const juce::var value = object.getProperty("version", juce::var());
    if (value.isVoid())
        return true;
    // A number is refused too: its text form would not be what was sent.
    if (! value.isString())
        return false;
    const juce::String text = value.toString();
    if (text.length() > maxVersionLength || ! text.containsOnly("0123456789."))
        return false;
    version = text;
    return true;
}

juce::String textOf(const juce::var& value)
{
    // Numbers and booleans pass this test and come back in their text form.
    if (value.isVoid() || value.isUndefined() || value.isObject() || value.isArray())
        return {};
    return value.toString();
}
} // namespace UpdateAnswer
