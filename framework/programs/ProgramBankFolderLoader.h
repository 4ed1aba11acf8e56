#pragma once

#include "framework/programs/ProgramBankAggregator.h"
#include "framework/programs/ProgramBankPersistenceManager.h"

namespace Corvane
{
// Fills a bank set from the bank files of a folder, in case-insensitive name order,
// each bank remembering its file. Files that fail to load, banks without presets
// and a bank that would take the set past its memory bound are left out; a second
// bank of a name already loaded (or built in, without a file) is shown under its
// file's name. The Result (ok) lists each of them.
class ProgramBankFolderLoader
{
public:
    // The banks loaded take at most maximumBytes together (ProgramBank::memoryFootprint).
    ProgramBankFolderLoader(ProgramBankPersistenceManager& manager, ProgramBackwardCompatibilityHandler* handler,
                            std::size_t maximumBytes = ProgramBank::maximumBankSetBytes);
    virtual ~ProgramBankFolderLoader();

    // The extension is matched exactly, with the dot when it is given with one.
    Result loadFolder(const File& folder, const String& extension, const Program& prototype,
                      ProgramBankAggregator& banks);

    int getNumBanksAdded() const noexcept { return numBanksAdded; }

    // Asked before each file; a loader on a worker thread stops when told to exit.
    virtual bool shouldStop() const { return false; }

private:
    ProgramBankPersistenceManager& manager;
    ProgramBackwardCompatibilityHandler* handler;
    std::size_t maximumBytes;
    int numBanksAdded = 0;
};
} // namespace Corvane
