/*
 * Defines load through the product's alias, so the class named here is the framework's JSON
 * manager itself.
 */
#include "app/presets/PraxelPresetPersistanceManager.h"

Corvane::Result PraxelPresetPersistanceManager::load(const Corvane::File& file, Corvane::ProgramBank& bank,
                                                    Corvane::ProgramBackwardCompatibilityHandler* handler)
{
    return Corvane::JSONProgramBankPersistenceManager::load(file, bank, handler);
}
