#pragma once

#include "framework/programs/JSONProgramBankPersistenceManager.h"

// The product's bank files are the framework's JSON bank files, read and
// written unchanged. Only the name is the product's: the application installs
// it, and a test and a benchmark build it; no file or host depends on it.
using PraxelPresetPersistanceManager = Corvane::JSONProgramBankPersistenceManager;
