#pragma once

#include <cstddef>

// The looper's stored button icons, drawn by the artwork tool and compiled in.
namespace VorloIconData
{
enum class Icon
{
    metronome,
    rewind,
    play,
    record,
    loop,
    snap,
    scissors,
    zoomIn,
    zoomOut,
    menu,
    close
};

// The icon's path in JUCE's path-data format.
const void* getData(Icon icon, size_t& size);
} // namespace VorloIconData
