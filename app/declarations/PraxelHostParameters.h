#pragma once

#include "core/text/String.h"
#include "ui/catalogue/PraxelNumbers.h"

namespace Corvane
{
class Program;
class ParameterBinder;
} // namespace Corvane

// The product's 992 host parameters: host parameter i is parameter i of every
// program. Names, order and declared defaults are fixed, because hosts save
// automation and projects by them.
class PraxelHostParameters : public Praxel::HostParameterIndices
{
public:
    // The indices themselves are Praxel::HostParameterIndices, which the
    // layers below the application read too.
    PraxelHostParameters() = delete;

    // The name of host parameter index, as the host shows it and saves it; null outside 0..991.
    static Corvane::String getName(int index);
    // The default the declaration gives; the factory program overrides it.
    static float getDeclaredDefault(int index);

    // Declares all 992 parameters in the program, over 0..1 with the default range.
    static void declare(Corvane::Program& program);

    // Whether a change of the parameter made off the message thread (host
    // automation, MIDI) may run its handler there: only where it is one plain
    // store. The others write the gates, the top processor or a module, which
    // the message thread writes too, and some of them lock or allocate.
    static bool isHandledOnAnyThread(int index) noexcept;
    // Marks the others as handled on the message thread.
    static void flagMessageThreadHandlers(Corvane::Program& program);

    // The host index that carries module parameter moduleParameter of the module in
    // a slot (a Praxel::Slot value); -1 for the cabinet slot, an invalid slot or a
    // parameter beyond the slot's room.
    static int getSlotParameterIndex(int slot, int moduleParameter) noexcept;

    // Routes the cabinet, equaliser and section switch parameters to the top
    // processor's own parameters (61 pairs; its parameters 8 and 28 stay unbound).
    static void bindTopProcessorParameters(Corvane::ParameterBinder& binder);
};
