#pragma once

#include "framework/programs/JSONProgramBankPersistenceManager.h"

// The product's bank files: one JSON bank a file, read and written as the
// framework's JSON form, whose Results it answers with unchanged.
class PraxelPresetPersistanceManager : public Corvane::JSONProgramBankPersistenceManager
{
};
