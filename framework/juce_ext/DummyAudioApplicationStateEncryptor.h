/*
 * Implements both directions of the state encryptor with one copying helper, which replaces the
 * output's contents and reports success.
 */
#pragma once

#include "framework/juce_ext/AudioApplicationStateEncryptor.h"

namespace Corvane::juce_ext
{
// Passes the state bytes through unchanged.
class DummyAudioApplicationStateEncryptor : public AudioApplicationStateEncryptor
{
public:
    Result encrypt(const juce::MemoryBlock& in, juce::MemoryBlock& out) override { return copy(in, out); }
    Result decrypt(const juce::MemoryBlock& in, juce::MemoryBlock& out) override { return copy(in, out); }

private:
    static Result copy(const juce::MemoryBlock& in, juce::MemoryBlock& out)
    {
        // copyFrom writes only within the block's current size, so out is sized first; an empty
        // input leaves it empty.
        out.setSize(in.getSize(), true);
        if (in.getSize() > 0)
            out.copyFrom(in.getData(), 0, in.getSize());
        return Result(true, "OK", 0);
    }
};
} // namespace Corvane::juce_ext
