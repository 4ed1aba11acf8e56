#pragma once

#include "core/containers/HashMap.h"
#include "core/containers/Set.h"
#include "framework/midi/MidiBinding.h"

namespace Corvane
{
// The bindings of one scope and message type, by message number.
using MidiBindingMap = HashMap<uint8, Set<MidiBinding>>;
} // namespace Corvane
