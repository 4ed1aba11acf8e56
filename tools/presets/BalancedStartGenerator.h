#pragma once

#include "core/Result.h"
#include "core/text/String.h"

// Builds the factory program "Balanced Start" from the product's own declaration
// and module factories and the reviewed value table, as the JSON text the
// product embeds. Fails, writing nothing, when the table names a parameter or a
// value that the declaration or a module does not accept.
Corvane::Result generateBalancedStart(Corvane::String& text);
