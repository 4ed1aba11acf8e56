#pragma once

#include "app/modules/PraxelModule.h"

// One factory per model: the model's editor and its two processors tied into a
// new instance (slot -1, editor bound to both processors), owned by the caller.
// When any part cannot be made, whatever was made is destroyed and the failure
// propagates; no partial instance is returned. Message thread only.
namespace PraxelModelFactories
{
// The factory of a model; null for a value that names none.
PraxelModule::Factory getFactory(Praxel::Model::Value model);
} // namespace PraxelModelFactories
