/*
 * Builds a read-only bank from the factory program and sets up the application's banks in a fixed
 * order: this bank, then the folder's files, then the identities of copied files.
 */
#include "app/presets/PraxelFactoryBank.h"

#include "app/presets/PraxelPresetManager.h"
#include "framework/juce_ext/AudioApplication.h"
#include "framework/programs/ProgramBankAggregator.h"

namespace PraxelFactoryBank
{
const char* getName() noexcept
{
    return "Varrowen";
}

Corvane::ProgramBank create(const Corvane::Program& factoryProgram, const Corvane::ApplicationDescriptor* descriptor)
{
    Corvane::ProgramBank bank(getName(), factoryProgram, descriptor);
    for (int i = 0; i < bank.getNumPrograms(); ++i)
    {
        Corvane::Program& program = bank.getProgram(i);
        // PraxelPresetManager refuses favourites for a temporary preset and changes to a read-only
        // one, so these flags let the factory preset be a favourite but not be overwritten.
        program.setTemporary(false);
        program.markAsSaved();
        program.setReadOnly(true);
    }
    bank.setCurrentProgramIndex(0);
    bank.setReadOnly(true);
    return bank;
}

void loadBanks(Corvane::juce_ext::AudioApplication& application, const Corvane::File& folder,
               const Corvane::Program& factoryProgram)
{
    Corvane::ProgramBankAggregator& banks = application.getProgramBankAggregator();
    banks.addBank(create(factoryProgram, banks.getApplicationDescriptor()), true);
    application.loadProgramBanks(folder, ".bank", getName(), factoryProgram, true);
    // Has to follow the loading, as it works on the banks already read; without a persistence
    // manager it is left out.
    if (Corvane::ProgramBankPersistenceManager* persistence = application.getProgramBankPersistenceManager())
        PraxelPresetManager::giveCopiesIdentitiesOfTheirOwn(banks, *persistence,
                                                            application.getBackwardCompatibilityHandler());
}
} // namespace PraxelFactoryBank
