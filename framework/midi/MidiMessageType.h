#pragma once

namespace Corvane
{
// The kinds of MIDI message a binding can answer to.
struct MidiMessageType
{
    enum Value : int
    {
        CC = 0,
        PC = 1,
        None = 3
    };
};
} // namespace Corvane
