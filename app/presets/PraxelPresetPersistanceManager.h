#pragma once

#include "framework/programs/JSONProgramBankPersistenceManager.h"

// The product's bank files: one JSON bank a file, read and written as the
// framework's JSON form. Loading answers with the base's Result unchanged.
class PraxelPresetPersistanceManager : public Corvane::JSONProgramBankPersistenceManager
{
public:
    Corvane::Result load(const Corvane::File& file, Corvane::ProgramBank& bank,
                         Corvane::ProgramBackwardCompatibilityHandler* handler) override;
};
