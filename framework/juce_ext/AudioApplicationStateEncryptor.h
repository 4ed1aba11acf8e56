#pragma once

#include "core/Result.h"

#include <juce_core/juce_core.h>

namespace Corvane::juce_ext
{
// Turns the plain state chunk into the bytes a host stores, and back.
class AudioApplicationStateEncryptor
{
public:
    virtual ~AudioApplicationStateEncryptor() = default;
    // A failed Result means out is not usable.
    virtual Result encrypt(const juce::MemoryBlock& in, juce::MemoryBlock& out) = 0;
    // The plain text it yields ends with one NUL byte.
    virtual Result decrypt(const juce::MemoryBlock& in, juce::MemoryBlock& out) = 0;
};
} // namespace Corvane::juce_ext
