/*
 * Upgrades a bank by passing each program through a virtual hook, which here changes nothing, then
 * restamping the bank with the latest version; a bank already at that version is left alone.
 */
#include "framework/programs/ProgramBackwardCompatibilityHandler.h"

#include "framework/programs/ProgramBank.h"

namespace Corvane
{
ProgramBackwardCompatibilityHandler::ProgramBackwardCompatibilityHandler(int32 latest) : latestVersion(latest) {}

ProgramBackwardCompatibilityHandler::~ProgramBackwardCompatibilityHandler() = default;

Result ProgramBackwardCompatibilityHandler::updateProgramToLatestVersion(Program&)
{
    return Result(true, "OK");
}

Result ProgramBackwardCompatibilityHandler::updateBankToLatestVersion(ProgramBank& bank)
{
    if (bank.getVersion() == latestVersion)
        return Result(true, "OK");

    const bool wasReadOnly = bank.isReadOnly();
    // setVersion returns without effect on a read-only bank, so the flag is lifted for the update
    // and put back afterwards.
    bank.setReadOnly(false);
    for (int i = 0; i < bank.getNumPrograms(); ++i)
        updateProgramToLatestVersion(bank.getProgram(i));
    bank.setVersion(latestVersion);
    bank.setReadOnly(wasReadOnly);
    return Result(true, "OK");
}
} // namespace Corvane
