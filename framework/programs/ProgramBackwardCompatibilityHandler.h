#pragma once

#include "core/Result.h"
#include "framework/components/ParametricComponent.h"

namespace Corvane
{
class Program;
class ProgramBank;

// Brings programs and banks stamped with an older application version to the latest one,
// and is told about parameters and metadata a program file names but the program lacks.
class ProgramBackwardCompatibilityHandler
{
public:
    explicit ProgramBackwardCompatibilityHandler(int32 latestVersion);
    virtual ~ProgramBackwardCompatibilityHandler();

    virtual Result updateProgramToLatestVersion(Program& program);
    // Restamps every program even of a read-only bank.
    virtual Result updateBankToLatestVersion(ProgramBank& bank);
    virtual void handleUndeclaredParameter(Program& program, const ParametricComponent::Parameter& parameter) {}
    virtual void handleUndeclaredMetadata(Program& program, const ParametricComponent::Metadata& metadata) {}

    int32 getLatestVersion() const noexcept { return latestVersion; }

private:
    int32 latestVersion;
};
} // namespace Corvane
