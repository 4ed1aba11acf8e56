/*
 * Defines the storage interface that ProgramBankFolderLoader drives: it asks canLoad first and
 * calls load only when that returned ok, and a failure of either puts its message in the folder's
 * notes.
 */
#pragma once

#include "core/files/File.h"
#include "framework/programs/ProgramBank.h"

namespace Corvane
{
// Stores banks one per file.
class ProgramBankPersistenceManager
{
public:
    virtual ~ProgramBankPersistenceManager() = default;

    // Asked before each load.
    virtual Result canLoad(const File& file, const Program& prototype, ProgramBackwardCompatibilityHandler* handler)
    {
        return Result(true, "OK");
    }

    virtual Result load(const File& file, ProgramBank& bank, ProgramBackwardCompatibilityHandler* handler) = 0;
    virtual Result save(const File& file, const ProgramBank& bank) = 0;
};
} // namespace Corvane
