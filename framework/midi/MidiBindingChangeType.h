#pragma once

namespace Corvane
{
// What happened to a binding, as its listeners are told.
struct MidiBindingChangeType
{
    enum Value : int
    {
        Added = 0,
        MinimumChanged = 1,
        MaximumChanged = 2,
        Removed = 4
    };
};
} // namespace Corvane
