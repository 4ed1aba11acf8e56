#pragma once

#include "app/modules/PraxelModule.h"

// One factory per model: the model's editor and its two processors tied into a
// new instance (slot -1, editor bound to both processors), owned by the caller.
// When any part cannot be made, whatever was made is destroyed and the failure
// propagates; no partial instance is returned. Message thread only.
namespace PraxelModelFactories
{
PraxelModule::Instance* createZuzaInstance(const Corvane::String& name);
PraxelModule::Instance* createCompInstance(const Corvane::String& name);
PraxelModule::Instance* createScreamInstance(const Corvane::String& name);
PraxelModule::Instance* createRattusInstance(const Corvane::String& name);
PraxelModule::Instance* createAmplifierInstance(const Corvane::String& name);
PraxelModule::Instance* createDualDelayInstance(const Corvane::String& name);
PraxelModule::Instance* createReverbInstance(const Corvane::String& name);
PraxelModule::Instance* createChorusInstance(const Corvane::String& name);

// The factory of a model; null for a value that names none.
PraxelModule::Factory getFactory(Praxel::Model::Value model);
} // namespace PraxelModelFactories
