#pragma once

#include "framework/programs/ProgramBackwardCompatibilityHandler.h"

// The product's upgrade: a program or bank stamped with another release takes the
// product's version number and accepts its loaded values as its saved state, keeping
// its bank name; a read-only flag is lifted only for the change.
class PraxelBackwardCompatibilityHandler : public Corvane::ProgramBackwardCompatibilityHandler
{
public:
    // Needs the product descriptor, which it creates on first use.
    PraxelBackwardCompatibilityHandler();

    Corvane::Result updateProgramToLatestVersion(Corvane::Program& program) override;
    Corvane::Result updateBankToLatestVersion(Corvane::ProgramBank& bank) override;
};
