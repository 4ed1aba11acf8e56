#pragma once

#include "core/values/Variant.h"

namespace Corvane::juce_ext
{
class AudioApplication;
}

// The per-instance settings saved with the plug-in state, outside the presets:
// 16 keys with their defaults, in the order they are declared.
class PraxelSessionMetadata
{
public:
    static constexpr int numKeys = 16;

    PraxelSessionMetadata() = delete;

    // Null outside 0..15.
    static const char* getKey(int index) noexcept;
    // Null outside 0..15.
    static Corvane::Variant getDefault(int index);

    // Enters every key with its default into the application's session metadata.
    static void declare(Corvane::juce_ext::AudioApplication& application);
};
