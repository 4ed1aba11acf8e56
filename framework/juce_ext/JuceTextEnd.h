#pragma once

#include <juce_core/juce_core.h>

namespace Corvane::juce_ext
{
// Where JUCE's own reading of the text ends: at the first character that
// decodes to zero. getNumBytesAsUTF8 counts each character in its shortest
// form, which falls short of the bytes where one is encoded longer.
inline const char* endOfJuceText(const juce::String& text) noexcept
{
    juce::CharPointer_UTF8 p = text.getCharPointer();
    for (;;)
    {
        const char* at = p.getAddress();
        if (p.getAndAdvance() == 0)
            return at;
    }
}
} // namespace Corvane::juce_ext
