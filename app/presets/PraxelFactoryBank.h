#pragma once

#include "core/files/File.h"
#include "framework/programs/ProgramBank.h"

namespace Corvane::juce_ext
{
class AudioApplication;
}

/** The factory bank: the factory program "Balanced Start" (the prototype read
    from the embedded declaration), read-only and built in rather than read
    from a file, so that nothing a user saves, renames or deletes takes it away.
    It bears the default bank's name, which the application selects when its
    banks are loaded: every new instance opens "Balanced Start". */
namespace PraxelFactoryBank
{
// "Varrowen"
const char* getName() noexcept;

// The bank of one read-only program, a copy of the factory program.
Corvane::ProgramBank create(const Corvane::Program& factoryProgram, const Corvane::ApplicationDescriptor* descriptor);

/** Puts the factory bank in first, then loads the bank files of the folder
    (".bank") behind it and selects the factory bank. A user's file whose bank
    bears the factory bank's name stays as it is and is shown under another
    name. Bank files copied by hand then get identities of their own
    (PraxelPresetManager::giveCopiesIdentitiesOfTheirOwn). */
void loadBanks(Corvane::juce_ext::AudioApplication& application, const Corvane::File& folder,
               const Corvane::Program& factoryProgram);
} // namespace PraxelFactoryBank
