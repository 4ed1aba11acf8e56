#pragma once

#include "framework/programs/ProgramBankPersistenceManager.h"

namespace Corvane
{
// Stores each bank as one JSON document in the bank format. A failed load names the
// file and changes nothing on disk; a failed save leaves the old file whole.
class JSONProgramBankPersistenceManager : public ProgramBankPersistenceManager
{
public:
    Result load(const File& file, ProgramBank& bank, ProgramBackwardCompatibilityHandler* handler) override;
    Result save(const File& file, const ProgramBank& bank) override;

    // Bank files larger than this are refused instead of read into memory.
    static constexpr int64 maximumFileSize = 64 * 1024 * 1024;
};
} // namespace Corvane
