/*
 * Brings programs and banks to the version number read from the plugin properties at construction.
 * Any other number triggers the change, a higher one included, and both updates report success in
 * every case.
 */
#include "framework/programs/PraxelBackwardCompatibilityHandler.h"

#include "framework/descriptors/PluginProperties.h"
#include "framework/programs/ProgramBank.h"

using Corvane::Program;
using Corvane::ProgramBank;
using Corvane::Result;

PraxelBackwardCompatibilityHandler::PraxelBackwardCompatibilityHandler()
    : ProgramBackwardCompatibilityHandler(PluginProperties::getInstance().getVersionNumber())
{
}

Result PraxelBackwardCompatibilityHandler::updateProgramToLatestVersion(Program& program)
{
    if (program.getVersion() != getLatestVersion())
    {
        const bool wasReadOnly = program.isReadOnly();
        // markAsSaved does nothing on a read-only program, so the flag must be lifted first and
        // put back last.
        program.setReadOnly(false);
        program.markAsSaved();
        program.setBank(program.getBank(), getLatestVersion());
        program.setReadOnly(wasReadOnly);
    }
    return Result(true, "OK");
}

Result PraxelBackwardCompatibilityHandler::updateBankToLatestVersion(ProgramBank& bank)
{
    if (bank.getVersion() != getLatestVersion())
    {
        const bool wasReadOnly = bank.isReadOnly();
        bank.setReadOnly(false);
        // Each program checks its own version and restores its own flag. A bank already at the
        // latest version is skipped without looking at its programs.
        for (int i = 0; i < bank.getNumPrograms(); ++i)
            updateProgramToLatestVersion(bank.getProgram(i));
        bank.setVersion(getLatestVersion());
        bank.setReadOnly(wasReadOnly);
    }
    return Result(true, "OK");
}
